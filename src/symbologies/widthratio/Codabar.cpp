#include <array>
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

using widthratio::CharacterPattern;

// The Codabar characters, seven elements each (four bars, three spaces): the digits,
// - and $ have two wide elements (9 modules), : / . + and the start and stop
// characters A to D three (10 modules).
inline constexpr std::array<CharacterPattern, 20> characters = {{
    {'0', "0000011"},
    {'1', "0000110"},
    {'2', "0001001"},
    {'3', "1100000"},
    {'4', "0010010"},
    {'5', "1000010"},
    {'6', "0100001"},
    {'7', "0100100"},
    {'8', "0110000"},
    {'9', "1001000"},
    {'-', "0001100"},
    {'$', "0011000"},
    {':', "1000101"},
    {'/', "1010001"},
    {'.', "1010100"},
    {'+', "0010101"},
    {'A', "0011010"},
    {'B', "0101001"},
    {'C', "0001011"},
    {'D', "0001110"},
}};

// The start and stop characters of a text that does not carry its own.
inline constexpr char defaultStart = 'A';
inline constexpr char defaultStop = 'B';

// What a byte that is no data character is drawn and printed as, start and stop
// characters inside the data included.
inline constexpr char filler = '0';

inline constexpr std::int32_t gapModules = 1;

constexpr char upperStartStop(char c) noexcept { return c >= 'a' && c <= 'd' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr char dataCharacter(char c) noexcept {
    return isCodabarStartStop(c) || widthratio::patternOf(characters, c).empty() ? filler : c;
}

// The characters of the symbol: start, data, stop.
std::string symbolCharacters(std::string_view text) {
    const bool ownStartStop = carriesCodabarStartStop(text);
    const std::string_view data = ownStartStop ? text.substr(1, text.size() - 2) : text;
    std::string symbol;
    symbol.reserve(data.size() + 2);
    symbol.push_back(ownStartStop ? upperStartStop(text.front()) : defaultStart);
    for (const char c : data) {
        symbol.push_back(dataCharacter(c));
    }
    symbol.push_back(ownStartStop ? upperStartStop(text.back()) : defaultStop);
    return symbol;
}

}  // namespace

// Readers report the start and stop characters with the data, and every character is
// printed, start and stop included.
EncodedSymbol encodeCodabar(std::string_view text) {
    EncodedSymbol encoded;
    encoded.writtenBackText = text;
    const std::string symbol = symbolCharacters(text);
    widthratio::ElementWriter writer(
        encoded, symbologyRecord(Symbology::Symbology9).drawingModules.modulesFor(text.size()), symbol.size());
    for (const char c : symbol) {
        if (writer.modulesSoFar() > 0) {
            writer.append(false, gapModules);
        }
        const std::int64_t start = writer.modulesSoFar();
        writer.appendPattern(widthratio::patternOf(characters, c));
        writer.printCentred(c, start, widthratio::code39StyleFontModules);
    }
    encoded.data = encoded.printed;
    return encoded;
}

// A text's drawing takes the modules its record gives for the text's length.
PaintFit paintCodabar(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                      const PaintStyle& style) {
    return widthratio::drawWidthRatio(surface, barColor, area, symbologyRecord(Symbology::Symbology9), symbol.writtenBackText.size(),
                               symbol, widthratio::code39StyleLayout, style);
}

void BarcodeRenderer::drawSymbology9() { paintCodabar(*surface, area, settings.barColor, encodeCodabar(settings.text)); }

}  // namespace barcode
