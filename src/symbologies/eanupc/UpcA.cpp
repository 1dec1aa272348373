/*
 * Supplies the UPC-A bar patterns and binds them, with the UPC-A symbol description, to the shared
 * EAN/UPC encoding, painting and drawing functions.
 */
#include "symbologies/eanupc/UpcA.h"

#include "renderer/BarcodeRenderer.h"
#include "symbologies/Encoders.h"
#include "symbologies/eanupc/EanUpcPatterns.h"

namespace barcode {

// Selectors 1 and 2 look up a digit in set A or C, while 3 to 5 are guards and ignore digit. The
// numbers must agree with the HalvesSelectors in assembleUpcA; an unknown selector gives an empty
// piece, which adds no modules.
void BarcodeRenderer::upcAPattern(std::int32_t selector, std::int32_t digit, std::string& out) {
    switch (selector) {
        case 1: eanupc::assignDigitPiece(eanupc::numberSetA, digit, out); break;
        case 2: eanupc::assignDigitPiece(eanupc::numberSetC, digit, out); break;
        case 3:
        case 4: out.assign(eanupc::normalGuard); break;
        case 5: out.assign(eanupc::centreGuard); break;
        default: out.clear(); break;
    }
}

EncodedSymbol encodeUpcA(std::string_view text) {
    return eanupc::encodeEanUpc(eanupc::upcA, text, [](std::string_view code) {
        return eanupc::assembleUpcA(code, BarcodeRenderer::upcAPattern);
    });
}

PaintFit paintUpcA(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                   const PaintStyle& style) {
    return eanupc::paintEanUpc(eanupc::upcA, surface, area, barColor, symbol, style);
}

void BarcodeRenderer::drawUpcA() {
    eanupc::drawEanUpc(eanupc::upcA, settings.text, area, surface, settings.barColor, encodeUpcA);
}

}  // namespace barcode
