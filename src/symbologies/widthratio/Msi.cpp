#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/Characters.h"
#include "catalogue/SymbologyRecord.h"
#include "renderer/BarcodeRenderer.h"
#include "symbologies/Encoders.h"
#include "symbologies/widthratio/WidthRatioSymbol.h"

namespace barcode {
namespace {

// Each digit is its four bits, the most significant first, every bit a bar and a
// space: a 1 a wide bar and a narrow space, a 0 a narrow bar and a wide space. Every
// digit is 12 modules.
inline constexpr std::array<std::string_view, 10> digitPatterns = {
    "01010101",  // 0  0000
    "01010110",  // 1  0001
    "01011001",  // 2  0010
    "01011010",  // 3  0011
    "01100101",  // 4  0100
    "01100110",  // 5  0101
    "01101001",  // 6  0110
    "01101010",  // 7  0111
    "10010101",  // 8  1000
    "10010110",  // 9  1001
};
inline constexpr std::string_view startPattern = "10";  // a 1 bit: 3 modules
inline constexpr std::string_view stopPattern = "010";  // 4 modules

// Modulo 10 with the weights 2 and 1 from the rightmost digit, which weighs 2; the
// digits of each product are added.
char modulo10CheckDigit(std::string_view digits) noexcept {
    int sum = 0;
    int weight = 2;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const int product = digitValue(*it) * weight;
        sum += product / 10 + product % 10;
        weight = 3 - weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace

// Non-digits are drawn and printed as digitFiller. The check digit follows the data,
// in the symbol and under it; an empty text has nothing to check and draws start and
// stop alone.
EncodedSymbol encodeMsi(std::string_view text) {
    EncodedSymbol encoded;
    encoded.writtenBackText = text;
    encoded.data = paddedDigits(text, {}, text.size());
    if (!encoded.data.empty()) {
        encoded.data.push_back(modulo10CheckDigit(encoded.data));
    }
    widthratio::ElementWriter writer(
        encoded, symbologyRecord(Symbology::Symbology10).drawingModules.modulesFor(text.size()), encoded.data.size());
    writer.appendPattern(startPattern);
    for (const char digit : encoded.data) {
        const std::int64_t start = writer.modulesSoFar();
        writer.appendPattern(digitPatterns[static_cast<std::size_t>(digitValue(digit))]);
        writer.printCentred(digit, start, widthratio::code39StyleFontModules);
    }
    writer.appendPattern(stopPattern);
    return encoded;
}

// A text's drawing takes the modules its record gives for the text's length.
PaintFit paintMsi(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                  const PaintStyle& style) {
    return widthratio::drawWidthRatio(surface, barColor, area, symbologyRecord(Symbology::Symbology10), symbol.writtenBackText.size(),
                               symbol, widthratio::code39StyleLayout, style);
}

void BarcodeRenderer::drawSymbology10() { paintMsi(*surface, area, settings.barColor, encodeMsi(settings.text)); }

}  // namespace barcode
