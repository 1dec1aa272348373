#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "renderer/BarcodeRenderer.h"
#include "symbologies/SelectedFont.h"
#include "symbologies/SymbolArea.h"
#include "symbologies/widthratio/WidthRatioLayout.h"
#include "catalogue/SymbologyRecord.h"
#include "symbologies/widthratio/Interleaved2of5Patterns.h"
#include "catalogue/Characters.h"

namespace barcode {
namespace {

// Layout of a symbol of `digits` digits in area, or module 0 when it does not fit.
WidthRatioLayout layoutFor(std::size_t digits, const Rect& area) {
    const std::int64_t modules = symbologyRecord(Symbology::Interleaved2of5).drawingModules.modulesFor(digits);
    const std::optional<SymbolArea> symbol = symbolArea(area, modules);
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
    layout.left = static_cast<std::int32_t>(area.left + (width - modules * module) / 2);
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

}  // namespace

// Selectors and digits other than a single digit 0 to 9 leave out empty: the encoder
// never asks for them, and an empty piece draws nothing should anyone else.
void BarcodeRenderer::interleaved2of5Pattern(std::int32_t selector, std::int32_t digit, std::string& out) const {
    out.clear();
    if (selector == interleaved2of5::digitPatternSelector && digit >= 0 &&
        digit < static_cast<std::int32_t>(interleaved2of5::digitPatterns.size())) {
        out.assign(interleaved2of5::digitPatterns[static_cast<std::size_t>(digit)]);
    }
}

EncodedSymbol BarcodeRenderer::encodeInterleaved2of5(std::string_view text) const {
    EncodedSymbol encoded;
    encoded.writtenBackText = text;
    encoded.data = encodedDigits(text);
    encoded.printed = encoded.data;
    const auto element = [&](bool bar, bool wide) { encoded.modules.append(wide ? 2 : 1, bar ? '1' : '0'); };
    element(true, false), element(false, false), element(true, false), element(false, false);
    std::string barWidths;
    std::string spaceWidths;
    for (std::size_t i = 0; i + 1 < encoded.data.size(); i += 2) {
        interleaved2of5Pattern(interleaved2of5::digitPatternSelector, digitValue(encoded.data[i]), barWidths);
        interleaved2of5Pattern(interleaved2of5::digitPatternSelector, digitValue(encoded.data[i + 1]), spaceWidths);
        for (std::size_t j = 0; j < barWidths.size(); ++j) {
            element(true, barWidths[j] != '0');
            element(false, spaceWidths.compare(j, 1, wideElementMark) == 0);
        }
    }
    element(true, true), element(false, false), element(true, false);
    return encoded;
}

void BarcodeRenderer::drawInterleaved2of5() {
    const std::string digits = encodedDigits(settings.text);
    const WidthRatioLayout layout = layoutFor(digits.size(), area);
    if (layout.module < 1) {
        return;
    }
    const std::int32_t m = layout.module;
    const ColorRef color = settings.barColor;
    const auto bar = [&](std::int32_t x, std::int32_t width) {
        surface->fillRect(x, layout.barTop, width, layout.barHeight, color);
    };

    const SelectedFont font(*surface, layout.fontHeight, layout.fontWidth, color);

    std::int32_t x = layout.left;
    bar(x, m);
    bar(x + 2 * m, m);
    x += 4 * m;

    // The first digit of a pair sets the widths of the bars, the second those of the
    // spaces between them.
    const std::string_view digitText = digits;
    std::string barWidths;
    std::string spaceWidths;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        interleaved2of5Pattern(interleaved2of5::digitPatternSelector, digitValue(digits[i]), barWidths);
        interleaved2of5Pattern(interleaved2of5::digitPatternSelector, digitValue(digits[i + 1]), spaceWidths);
        for (std::size_t j = 0; j < barWidths.size(); ++j) {
            const std::int32_t barWidth = barWidths[j] == '0' ? m : 2 * m;
            bar(x, barWidth);
            x += barWidth;
            x += spaceWidths.compare(j, 1, wideElementMark) == 0 ? 2 * m : m;
        }
        surface->drawText(x - 14 * m, layout.textTop, digitText.substr(i, 1));
        surface->drawText(x - 7 * m, layout.textTop, digitText.substr(i + 1, 1));
    }

    bar(x, 2 * m);
    bar(x + 3 * m, m);
}

}  // namespace barcode
