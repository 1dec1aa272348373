/*
 * Encodes and draws UPC-E, the short form of a UPC-A number with its zeros left out. The number is
 * expanded to eleven digits only to compute the check digit; the bars come from the six short
 * digits. The check digit and number system in turn select the parity row that picks a number set
 * for each digit.
 */
#include "symbologies/eanupc/UpcE.h"

#include "renderer/BarcodeRenderer.h"
#include "symbologies/Encoders.h"
#include "symbologies/eanupc/EanUpcPatterns.h"

namespace barcode {

std::string eanupc::expandUpcE(std::string_view d) {
    // d[0] is the number system, d[1]..d[6] the encoded digits.
    std::string expanded;
    expanded.reserve(11);
    expanded += d[0];
    // Needs at least seven characters; each branch yields eleven. For "0123453" the last digit 3
    // keeps "123", adds five zeros and then "45", giving "01230000045".
    switch (d[6]) {
        case '0':
        case '1':
        case '2':
            expanded.append(d.substr(1, 2)).append(1, d[6]).append("0000").append(d.substr(3, 3));
            break;
        case '3': expanded.append(d.substr(1, 3)).append("00000").append(d.substr(4, 2)); break;
        case '4': expanded.append(d.substr(1, 4)).append("00000").append(1, d[5]); break;
        default: expanded.append(d.substr(1, 5)).append("0000").append(1, d[6]); break;
    }
    return expanded;
}

char eanupc::upcECheckDigit(std::string_view sevenDigits) noexcept {
    return gs1CheckDigit(expandUpcE(sevenDigits));
}

// Selectors 6 to 15 are 6 plus the number system, with the check digit as digit, and return a row
// of 'e' and 'o' instead of modules. Number system 1 with check digit 4 asks for selector 7 and
// gets "oeooee", so assembleUpcE takes the first digit from set A. Here selector 1 is the even set
// B.
void BarcodeRenderer::upcEPattern(std::int32_t selector, std::int32_t digit, std::string& out) {
    switch (selector) {
        case 1: eanupc::assignDigitPiece(eanupc::numberSetB, digit, out); break;
        case 2: eanupc::assignDigitPiece(eanupc::numberSetA, digit, out); break;
        case 3: out.assign(eanupc::normalGuard); break;
        case 4: out.assign(eanupc::specialGuard); break;
        case 6: eanupc::assignDigitPiece(eanupc::upcEParitySystem0, digit, out); break;
        case 7: eanupc::assignDigitPiece(eanupc::upcEParitySystem1, digit, out); break;
        // Number systems 2 to 9 have no standard parity rows; they take those of
        // number system 0, so the symbol is still well formed.
        case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15:
            eanupc::assignDigitPiece(eanupc::upcEParitySystem0, digit, out);
            break;
        default: out.clear(); break;
    }
}

EncodedSymbol encodeUpcE(std::string_view text) {
    return eanupc::encodeEanUpc(eanupc::upcE, text, [](std::string_view code) {
        return eanupc::assembleUpcE(code, BarcodeRenderer::upcEPattern);
    });
}

PaintFit paintUpcE(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                   const PaintStyle& style) {
    return eanupc::paintEanUpc(eanupc::upcE, surface, area, barColor, symbol, style);
}

void BarcodeRenderer::drawUpcE() {
    eanupc::drawEanUpc(eanupc::upcE, settings.text, area, surface, settings.barColor, encodeUpcE);
}

}  // namespace barcode
