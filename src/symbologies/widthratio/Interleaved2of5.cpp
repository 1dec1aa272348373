#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/Characters.h"
#include "catalogue/SymbologyRecord.h"
#include "renderer/BarcodeRenderer.h"
#include "symbologies/Encoders.h"
#include "symbologies/SymbolArea.h"
#include "symbologies/widthratio/Interleaved2of5Patterns.h"
#include "symbologies/widthratio/WidthRatioSymbol.h"

namespace barcode {
namespace {

// Font 6 x 4 modules, the digits directly under the bars.
WidthRatioLayout interleaved2of5Layout(const Rect& area, std::int64_t drawingModules, std::int64_t symbolModules) {
    const std::optional<SymbolArea> symbol = symbolArea(area, drawingModules);
    if (!symbol) {
        return {};
    }
    const auto [width, height, module] = *symbol;
    const std::int64_t fontHeight = 6 * module;
    if (height < 2 * fontHeight) {
        return {};
    }
    const std::int64_t barTop = area.top + height / 10;
    const std::int64_t barHeight = 9 * height / 10 - 4 * fontHeight / 3;
    WidthRatioLayout layout;
    layout.module = static_cast<std::int32_t>(module);
    layout.fontHeight = static_cast<std::int32_t>(fontHeight);
    layout.fontWidth = static_cast<std::int32_t>(4 * module);
    layout.left = static_cast<std::int32_t>(area.left + (width - symbolModules * module) / 2);
    layout.barTop = static_cast<std::int32_t>(barTop);
    layout.barHeight = static_cast<std::int32_t>(barHeight);
    layout.textTop = static_cast<std::int32_t>(barTop + barHeight);
    return layout;
}

// The text as it is encoded: even length through a leading filler, digits only.
std::string encodedDigits(std::string_view text) {
    std::string digits;
    digits.reserve(text.size() + 1);
    if (text.size() % 2 != 0) {
        digits.append(digitFiller);
    }
    for (const char c : text) {
        if (isDigit(c)) {
            digits.push_back(c);
        } else {
            digits.append(digitFiller);
        }
    }
    return digits;
}

// The second digit of a pair is printed under the pair's second half.
constexpr std::int64_t secondDigitModules = 7;

}  // namespace

// Selectors and digits other than a single digit 0 to 9 leave out empty: the encoder
// never asks for them, and an empty piece draws nothing should anyone else.
void BarcodeRenderer::interleaved2of5Pattern(std::int32_t selector, std::int32_t digit, std::string& out) {
    out.clear();
    if (selector == interleaved2of5::digitPatternSelector && digit >= 0 &&
        digit < static_cast<std::int32_t>(interleaved2of5::digitPatterns.size())) {
        out.assign(interleaved2of5::digitPatterns[static_cast<std::size_t>(digit)]);
    }
}

EncodedSymbol encodeInterleaved2of5(std::string_view text) {
    EncodedSymbol encoded;
    encoded.writtenBackText = text;
    encoded.data = encodedDigits(text);
    widthratio::ElementWriter writer(
        encoded, symbologyRecord(Symbology::Interleaved2of5).drawingModules.modulesFor(text.size()),
        encoded.data.size());
    const auto element = [&](bool bar, bool wide) { writer.append(bar, wide ? 2 : 1); };
    element(true, false), element(false, false), element(true, false), element(false, false);
    // The first digit of a pair sets the widths of the bars, the second those of the
    // spaces between them.
    std::string barWidths;
    std::string spaceWidths;
    for (std::size_t i = 0; i + 1 < encoded.data.size(); i += 2) {
        const std::int64_t start = writer.modulesSoFar();
        const auto digitPattern = [](char digit, std::string& out) {
            BarcodeRenderer::interleaved2of5Pattern(interleaved2of5::digitPatternSelector, digitValue(digit), out);
        };
        digitPattern(encoded.data[i], barWidths);
        digitPattern(encoded.data[i + 1], spaceWidths);
        for (std::size_t j = 0; j < barWidths.size(); ++j) {
            element(true, barWidths.compare(j, 1, wideElementMark) == 0);
            element(false, spaceWidths.compare(j, 1, wideElementMark) == 0);
        }
        writer.print(encoded.data[i], 2 * start);
        writer.print(encoded.data[i + 1], 2 * (start + secondDigitModules));
    }
    element(true, true), element(false, false), element(true, false);
    return encoded;
}

// A text's drawing takes the modules its record gives for the text's length.
PaintFit paintInterleaved2of5(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                              const PaintStyle& style) {
    return widthratio::drawWidthRatio(surface, barColor, area, symbologyRecord(Symbology::Interleaved2of5), symbol.writtenBackText.size(),
                               symbol, interleaved2of5Layout, style);
}

void BarcodeRenderer::drawInterleaved2of5() { paintInterleaved2of5(*surface, area, settings.barColor, encodeInterleaved2of5(settings.text)); }

}  // namespace barcode
