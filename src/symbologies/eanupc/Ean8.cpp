/*
 * Encodes text as an EAN-8 symbol and paints it through the shared EAN/UPC routines, with
 * ean8Pattern supplying the pieces that assembleEan8 joins.
 */
#include "symbologies/eanupc/Ean8.h"

#include "renderer/BarcodeRenderer.h"
#include "symbologies/Encoders.h"
#include "symbologies/eanupc/EanUpcPatterns.h"

namespace barcode {

// The numbering is EAN-8's own: the right half is selector 2 here but 3 in EAN-13, so it must
// match the HalvesSelectors in assembleEan8. The pieces add up to 3 + 28 + 5 + 28 + 3 = 67
// modules, which puts the centre guard at 31 to 35.
void BarcodeRenderer::ean8Pattern(std::int32_t selector, std::int32_t digit, std::string& out) {
    switch (selector) {
        case 1: eanupc::assignDigitPiece(eanupc::numberSetA, digit, out); break;
        case 2: eanupc::assignDigitPiece(eanupc::numberSetC, digit, out); break;
        case 3: out.assign(eanupc::centreGuard); break;
        case 4:
        case 5: out.assign(eanupc::normalGuard); break;
        default: out.clear(); break;
    }
}

EncodedSymbol encodeEan8(std::string_view text) {
    return eanupc::encodeEanUpc(eanupc::ean8, text, [](std::string_view code) {
        return eanupc::assembleEan8(code, BarcodeRenderer::ean8Pattern);
    });
}

PaintFit paintEan8(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                   const PaintStyle& style) {
    return eanupc::paintEanUpc(eanupc::ean8, surface, area, barColor, symbol, style);
}

void BarcodeRenderer::drawEan8() {
    eanupc::drawEanUpc(eanupc::ean8, settings.text, area, surface, settings.barColor, encodeEan8);
}

}  // namespace barcode
