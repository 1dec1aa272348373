#include "renderer/BarcodeRenderer.h"
#include "renderer/TextConstants.h"
#include "symbologies/eanupc/Ean13.h"

namespace barcode {

void BarcodeRenderer::prefixedEan13Pattern(std::int32_t selector, std::int32_t digit, std::string& out) const {
    eanupc::assignEan13Piece(selector, digit, out);
}

// An EAN-13 whose data always begins with ean13Prefix: a text that does not start
// with it gets it in front, so a stored text is a fixed point.
void BarcodeRenderer::drawPrefixedEan13() {
    if (!settings.text.starts_with(ean13Prefix)) {
        settings.text.insert(0, ean13Prefix);
    }
    eanupc::drawEanUpc(eanupc::ean13, settings.text, area, surface, settings.barColor, [this](std::string_view code) {
        return eanupc::assembleEan13(
            code, [this](std::int32_t s, std::int32_t d, std::string& out) { prefixedEan13Pattern(s, d, out); });
    });
}

}  // namespace barcode
