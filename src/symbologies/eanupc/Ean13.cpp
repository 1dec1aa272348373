/*
 * Turns text into an EAN-13 symbol and paints it, supplying the EAN-13 pieces to the shared
 * EAN/UPC routines. Encoding cleans the text, appends the check digit and has assembleEan13 join
 * the pieces; painting takes the finished symbol. drawEan13 does both in turn and leaves the
 * cleaned text in the settings.
 */
#include "symbologies/eanupc/Ean13.h"

#include "renderer/BarcodeRenderer.h"
#include "symbologies/Encoders.h"
#include "symbologies/eanupc/EanUpcPatterns.h"

namespace barcode {

// Selector 7 gives letters, not modules: assembleEan13 reads the k-th letter for the k-th
// left-half digit, 'A' leading to selector 1 and anything else to selector 2.
void eanupc::assignEan13Piece(std::int32_t selector, std::int32_t digit, std::string& out) {
    switch (selector) {
        case 1: assignDigitPiece(numberSetA, digit, out); break;
        case 2: assignDigitPiece(numberSetB, digit, out); break;
        case 3: assignDigitPiece(numberSetC, digit, out); break;
        case 4: out.assign(centreGuard); break;
        case 5:
        case 6: out.assign(normalGuard); break;
        case 7: assignDigitPiece(ean13Parity, digit, out); break;
        default: out.clear(); break;
    }
}

void BarcodeRenderer::ean13Pattern(std::int32_t selector, std::int32_t digit, std::string& out) {
    eanupc::assignEan13Piece(selector, digit, out);
}

EncodedSymbol encodeEan13(std::string_view text) {
    return eanupc::encodeEanUpc(eanupc::ean13, text, [](std::string_view code) {
        return eanupc::assembleEan13(code, BarcodeRenderer::ean13Pattern);
    });
}

PaintFit paintEan13(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                    const PaintStyle& style) {
    return eanupc::paintEanUpc(eanupc::ean13, surface, area, barColor, symbol, style);
}

void BarcodeRenderer::drawEan13() {
    eanupc::drawEanUpc(eanupc::ean13, settings.text, area, surface, settings.barColor, encodeEan13);
}

}  // namespace barcode
