#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "renderer/BarcodeRenderer.h"
#include "symbologies/SelectedFont.h"
#include "symbologies/SymbolArea.h"
#include "symbologies/widthratio/WidthRatioLayout.h"
#include "catalogue/SymbologyRecord.h"
#include "symbologies/widthratio/Code39Patterns.h"
#include "catalogue/Characters.h"

namespace barcode {
namespace {

// Layout of the symbol of a text of `length` characters in area, or module 0 when it
// does not fit.
WidthRatioLayout layoutFor(std::size_t length, const Rect& area) {
    const std::int64_t modules = symbologyRecord(Symbology::Code39).drawingModules.modulesFor(length);
    const std::optional<SymbolArea> symbol = symbolArea(area, modules);
    if (!symbol) {
        return {};
    }
    const auto [width, height, module] = *symbol;
    const std::int64_t fontHeight = 77 * module / 7;
    if (height < 2 * fontHeight) {
        return {};
    }
    WidthRatioLayout layout;
    layout.module = static_cast<std::int32_t>(module);
    layout.fontHeight = static_cast<std::int32_t>(fontHeight);
    layout.fontWidth = static_cast<std::int32_t>(7 * module);
    layout.left = static_cast<std::int32_t>(area.left + (width - modules * module) / 2);
    layout.barTop = static_cast<std::int32_t>(area.top + height / 10);
    layout.barHeight = static_cast<std::int32_t>(9 * height / 10 - 13 * fontHeight / 11);
    layout.textTop = static_cast<std::int32_t>(area.bottom - 10 * fontHeight / 9);
    return layout;
}

constexpr char toUpperAscii(char c) noexcept { return isLowerLetter(c) ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// An index outside 1 to 44 leaves out empty.
void BarcodeRenderer::code39Pattern(std::int32_t index, std::string& out) const {
    out.clear();
    if (index >= code39::firstIndex && index <= code39::lastIndex) {
        out.assign(code39::elementPatterns[static_cast<std::size_t>(index)]);
    }
}

EncodedSymbol BarcodeRenderer::encodeCode39(std::string_view text) const {
    EncodedSymbol encoded;
    encoded.writtenBackText = text;
    encoded.printed.append(code39StartStop).append(text).append(code39StartStop);
    std::string elements;
    for (char& c : encoded.printed) {
        c = toUpperAscii(c);
        std::int32_t index = code39::characterIndex(c);
        if (index == code39::notEncodable) {
            c = code39::standIn;
            index = code39::characterIndex(code39::standIn);
        }
        if (!encoded.modules.empty()) {
            encoded.modules.append(code39::gapModules, '0');
        }
        code39Pattern(index, elements);
        for (std::size_t j = 0; j < elements.size(); ++j) {
            encoded.modules.append(elements[j] == '1' ? 2 : 1, j % 2 == 0 ? '1' : '0');
        }
    }
    encoded.data = encoded.printed.substr(code39StartStop.size(),
                                          encoded.printed.size() - 2 * code39StartStop.size());
    return encoded;
}

void BarcodeRenderer::drawCode39() {
    std::string symbolText;
    symbolText.reserve(settings.text.size() + 2 * code39StartStop.size());
    symbolText.append(code39StartStop).append(settings.text).append(code39StartStop);

    const WidthRatioLayout layout = layoutFor(settings.text.size(), area);
    if (layout.module < 1) {
        return;
    }
    const std::int32_t m = layout.module;
    const ColorRef color = settings.barColor;

    const SelectedFont font(*surface, layout.fontHeight, layout.fontWidth, color);

    // 64 bits: the gap after the stop character takes x one module past the symbol,
    // which lies beyond 32 bits when the symbol fills an area of the largest width.
    std::int64_t x = layout.left;
    for (char& c : symbolText) {
        c = toUpperAscii(c);
    }

    const std::string_view printed = symbolText;
    std::string elements;
    for (std::size_t i = 0; i < symbolText.size(); ++i) {
        std::int32_t index = code39::characterIndex(symbolText[i]);
        if (index == code39::notEncodable) {
            symbolText[i] = code39::standIn;
            index = code39::characterIndex(code39::standIn);
        }
        code39Pattern(index, elements);
        // The gap after the nine elements is read like a tenth, space, element.
        elements.append(digitFiller);
        for (std::size_t j = 0; j < elements.size(); ++j) {
            if (elements[j] != '0' && elements[j] != '1') {
                continue;
            }
            const std::int32_t elementWidth = elements[j] == '0' ? m : 2 * m;
            if (j % 2 == 0) {
                surface->fillRect(static_cast<std::int32_t>(x), layout.barTop, elementWidth, layout.barHeight, color);
            }
            x += elementWidth;
        }
        surface->drawText(static_cast<std::int32_t>(x - 11 * m), layout.textTop, printed.substr(i, 1));
    }
}

}  // namespace barcode
