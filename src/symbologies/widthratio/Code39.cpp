#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/Characters.h"
#include "catalogue/SymbologyRecord.h"
#include "renderer/BarcodeRenderer.h"
#include "symbologies/Encoders.h"
#include "symbologies/widthratio/Code39Patterns.h"
#include "symbologies/widthratio/WidthRatioSymbol.h"

namespace barcode {
namespace {

constexpr char toUpperAscii(char c) noexcept { return isLowerLetter(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// Each character is printed 2 modules right of its first bar.
constexpr std::int64_t printedOffsetModules = 2;

// The start and stop characters are printed, or left out as many labels do.
widthratio::PrintedRange shownCharacters(const PaintStyle& style) noexcept {
    // Skipping affects the printed characters alone; the bars of both ends are drawn either way.
    const std::size_t ends = style.startStopText ? 0 : 1;
    return {ends, ends};
}

}  // namespace

// An index outside 1 to 44 leaves out empty.
void BarcodeRenderer::code39Pattern(std::int32_t index, std::string& out) {
    out.clear();
    if (index >= code39::firstIndex && index <= code39::lastIndex) {
        out.assign(code39::elementPatterns[static_cast<std::size_t>(index)]);
    }
}

EncodedSymbol encodeCode39(std::string_view text) {
    EncodedSymbol encoded;
    encoded.writtenBackText = text;
    std::string symbolText;
    symbolText.reserve(text.size() + 2 * code39StartStop.size());
    symbolText.append(code39StartStop).append(text).append(code39StartStop);
    widthratio::ElementWriter writer(encoded, symbologyRecord(Symbology::Code39).drawingModules.modulesFor(text.size()),
                                     symbolText.size());
    std::string pattern;
    for (const char given : symbolText) {
        char c = toUpperAscii(given);
        std::int32_t index = code39::characterIndex(c);
        if (index == code39::notEncodable) {
            c = code39::standIn;
            index = code39::characterIndex(code39::standIn);
        }
        // The gap goes before each character but the first, so the symbol ends on a bar: three
        // characters take 3 * 12 + 2 = 38 modules.
        if (writer.modulesSoFar() > 0) {
            writer.append(false, code39::gapModules);
        }
        // Taken after the gap: the second character starts at module 13, its cell at 2 * (13 + 2)
        // = 30 half modules.
        const std::int64_t start = writer.modulesSoFar();
        BarcodeRenderer::code39Pattern(index, pattern);
        writer.appendPattern(pattern);
        writer.print(c, 2 * (start + printedOffsetModules));
    }
    // Cut from the printed characters, so data holds the folded and replaced text; an empty text
    // leaves it empty.
    encoded.data = encoded.printed.substr(code39StartStop.size(),
                                          encoded.printed.size() - 2 * code39StartStop.size());
    return encoded;
}

// A text's drawing takes the modules its record gives for the text's length.
PaintFit paintCode39(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                     const PaintStyle& style) {
    return widthratio::drawWidthRatio(surface, barColor, area, symbologyRecord(Symbology::Code39), symbol.writtenBackText.size(),
                               symbol, widthratio::code39StyleLayout, style, shownCharacters(style));
}

void BarcodeRenderer::drawCode39() { paintCode39(*surface, area, settings.barColor, encodeCode39(settings.text)); }

}  // namespace barcode
