#include <array>
#include <cstdint>
#include <string_view>

#include "catalogue/SymbologyRecord.h"
#include "renderer/BarcodeRenderer.h"
#include "symbologies/Encoders.h"
#include "symbologies/widthratio/WidthRatioSymbol.h"

namespace barcode {
namespace {

using widthratio::CharacterPattern;

// The Code 11 characters, five elements each (bar, space, bar, space, bar), one or two
// of them wide: a character is 6 or 7 modules.
inline constexpr std::array<CharacterPattern, 11> characters = {{
    {'0', "00001"},
    {'1', "10001"},
    {'2', "01001"},
    {'3', "11000"},
    {'4', "00101"},
    {'5', "10100"},
    {'6', "01100"},
    {'7', "00011"},
    {'8', "10010"},
    {'9', "10000"},
    {'-', "00100"},
}};
inline constexpr std::string_view startStop = "00110";

// What a byte outside the character set is drawn and printed as.
inline constexpr char filler = '0';

inline constexpr std::int32_t gapModules = 1;

}  // namespace

// No check character: the symbol is the start character, the text's characters and
// the stop character. Only the text's characters are printed.
EncodedSymbol encodeCode11(std::string_view text) {
    EncodedSymbol encoded;
    encoded.writtenBackText = text;
    widthratio::ElementWriter writer(
        encoded, symbologyRecord(Symbology::Symbology8).drawingModules.modulesFor(text.size()), text.size());
    writer.appendPattern(startStop);
    for (const char given : text) {
        const char c = widthratio::patternOf(characters, given).empty() ? filler : given;
        writer.append(false, gapModules);
        const std::int64_t start = writer.modulesSoFar();
        writer.appendPattern(widthratio::patternOf(characters, c));
        writer.printCentred(c, start, widthratio::code39StyleFontModules);
    }
    writer.append(false, gapModules);
    writer.appendPattern(startStop);
    encoded.data = encoded.printed;
    return encoded;
}

// A text's drawing takes the modules its record gives for the text's length.
PaintFit paintCode11(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                     const PaintStyle& style) {
    return widthratio::drawWidthRatio(surface, barColor, area, symbologyRecord(Symbology::Symbology8), symbol.writtenBackText.size(),
                               symbol, widthratio::code39StyleLayout, style);
}

void BarcodeRenderer::drawSymbology8() { paintCode11(*surface, area, settings.barColor, encodeCode11(settings.text)); }

}  // namespace barcode
