/*
 * Completes a text with the fixed prefix from the symbology record and turns it into an EAN-13
 * symbol. Encoding adds the prefix first, then builds the modules from the EAN-13 pieces. Painting
 * and drawing go through the shared EAN/UPC functions with the same record.
 */
#include "renderer/BarcodeRenderer.h"
#include "symbologies/Encoders.h"
#include "symbologies/eanupc/Ean13.h"

namespace barcode {
namespace {

// A text that does not start with the prefix gets it in front, so a stored text is a
// fixed point.
std::string withPrefix(std::string_view text) {
    const std::string_view prefix = eanupc::prefixedEan13.record.fixedPrefix;
    std::string prefixed(text);
    if (!text.starts_with(prefix)) {
        prefixed.insert(0, prefix);
    }
    return prefixed;
}

}  // namespace

void BarcodeRenderer::prefixedEan13Pattern(std::int32_t selector, std::int32_t digit, std::string& out) {
    eanupc::assignEan13Piece(selector, digit, out);
}

EncodedSymbol encodePrefixedEan13(std::string_view text) {
    return eanupc::encodeEanUpc(eanupc::prefixedEan13, withPrefix(text), [](std::string_view code) {
        return eanupc::assembleEan13(code, BarcodeRenderer::prefixedEan13Pattern);
    });
}

PaintFit paintPrefixedEan13(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                            const PaintStyle& style) {
    return eanupc::paintEanUpc(eanupc::prefixedEan13, surface, area, barColor, symbol, style);
}

void BarcodeRenderer::drawPrefixedEan13() {
    // The completed text is stored back in the settings before drawing, so they hold the prefix
    // afterwards; the encoder's own withPrefix call then leaves it unchanged.
    settings.text = withPrefix(settings.text);
    eanupc::drawEanUpc(eanupc::prefixedEan13, settings.text, area, surface, settings.barColor, encodePrefixedEan13);
}

}  // namespace barcode
