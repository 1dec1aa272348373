/*
 * Turns narrow and wide elements into a string with one mark per module, and paints such a string
 * as bars with their characters. ElementWriter fills an EncodedSymbol, storing each printed
 * character's place as differences from the one before; drawLinearSymbol adds them up again as it
 * draws. A drawing first takes its layout from the given layout function and then has styledLayout
 * adapt it. Either step can refuse with module 0, and then nothing is drawn.
 */
#include "symbologies/widthratio/WidthRatioSymbol.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "symbologies/SelectedFont.h"
#include "symbologies/Encoders.h"
#include "symbologies/SymbolArea.h"

namespace barcode::widthratio {

ElementWriter::ElementWriter(EncodedSymbol& symbol, std::int64_t expectedModules, std::size_t expectedPrinted)
    : symbol_(symbol) {
    // A negative count would become a huge size in the cast, so it reserves nothing instead.
    symbol_.modules.reserve(static_cast<std::size_t>(expectedModules > 0 ? expectedModules : 0));
    symbol_.printed.reserve(expectedPrinted);
    symbol_.printedPlaces.reserve(expectedPrinted);
}


// The modules of a symbol character go in with one append: encoding sits on every
// draw's path.
void ElementWriter::appendPattern(std::string_view elements) {
    // An element is at most two modules, so the buffer holds twice this many; a longer pattern
    // goes in by several appends.
    constexpr std::size_t elementsAtOnce = 16;
    std::array<char, 2 * elementsAtOnce> modules{};
    for (std::size_t first = 0; first < elements.size(); first += elementsAtOnce) {
        std::size_t count = 0;
        for (std::size_t j = first; j < elements.size() && j < first + elementsAtOnce; ++j) {
            // j counts from the start of the whole pattern, so bars and spaces keep alternating
            // across appends. "000110100" becomes 1 0 1 00 11 0 11 0 1, which is 12 modules.
            const char module = j % 2 == 0 ? '1' : '0';
            modules[count++] = module;
            if (elements[j] == '1') {
                modules[count++] = module;
            }
        }
        symbol_.modules.append(modules.data(), count);
    }
}

// A character stands under its own symbol character, so both steps from the one before
// stay within a few symbol characters' width.
void ElementWriter::print(char c, std::int64_t cellHalfModules) {
    // The character falls due at the module count of this moment, so call order matters. In Code
    // 39 the first character is stored as 12 modules and 4 half modules, the second, due at 25
    // with its cell at 30, as 13 and 26.
    const std::int64_t due = modulesSoFar();
    symbol_.printed.push_back(c);
    symbol_.printedPlaces.push_back(
        {static_cast<std::int16_t>(due - lastDue_), static_cast<std::int16_t>(cellHalfModules - lastCell_)});
    lastDue_ = due;
    lastCell_ = cellHalfModules;
}

// Call it right after the character's last element, as the width is what was written since
// characterStart. Half modules keep the centre exact: a 12-module character from module 3 with a
// 7-module cell gives 6 + 12 - 7 = 11, a cell from 5.5 to 12.5 about the centre 9.
void ElementWriter::printCentred(char c, std::int64_t characterStart, std::int64_t cellModules) {
    print(c, 2 * characterStart + (modulesSoFar() - characterStart) - cellModules);
}

WidthRatioLayout code39StyleLayout(const Rect& area, std::int64_t drawingModules, std::int64_t symbolModules) {
    const std::optional<SymbolArea> symbol = symbolArea(area, drawingModules);
    if (!symbol) {
        return {};
    }
    const auto [width, height, module] = *symbol;
    const std::int64_t fontHeight = 77 * module / 7;
    // Bars and text share the height, so less than two font heights counts as not fitting.
    if (height < 2 * fontHeight) {
        return {};
    }
    WidthRatioLayout layout;
    layout.module = static_cast<std::int32_t>(module);
    layout.fontHeight = static_cast<std::int32_t>(fontHeight);
    layout.fontWidth = static_cast<std::int32_t>(code39StyleFontModules * module);
    // drawingModules has set the module width; symbolModules only centres the bars, half of the
    // spare pixels going to the left.
    layout.left = static_cast<std::int32_t>(area.left + (width - symbolModules * module) / 2);
    layout.barTop = static_cast<std::int32_t>(area.top + height / 10);
    // With height 100 and module 2 the font is 22 high, the bars get 90 - 26 = 64 and the text
    // starts 24 above the foot, which leaves 2 pixels below it.
    layout.barHeight = static_cast<std::int32_t>(9 * height / 10 - 13 * fontHeight / 11);
    layout.textTop = static_cast<std::int32_t>(area.bottom - 10 * fontHeight / 9);
    return layout;
}

namespace {

// The text's cell and the bars trade places about the area's middle: the gap between
// them and the margins above and below stay as they were.
WidthRatioLayout turnedUpsideDown(WidthRatioLayout layout, const Rect& area) noexcept {
    // Each place mirrored lies inside the area again; the sums on the way need 64 bits.
    const std::int64_t mirror = std::int64_t{area.top} + area.bottom;
    // A mirrored cell starts where its old end lands: in an area from 0 to 100, bars from 10 to 74
    // move to 26 and a text from 76 to 98 moves to 2.
    layout.barTop = static_cast<std::int32_t>(mirror - (std::int64_t{layout.barTop} + layout.barHeight));
    layout.textTop = static_cast<std::int32_t>(mirror - (std::int64_t{layout.textTop} + layout.fontHeight));
    return layout;
}

}  // namespace

WidthRatioLayout styledLayout(WidthRatioLayout layout, const Rect& area, const PaintStyle& style) {
    if (style.text == TextPlacement::None) {
        // Returns before the text height is looked at, so a height that would not fit cannot
        // refuse a drawing without text.
        layout.barHeight = area.bottom - layout.barTop;
        return layout;
    }
    if (style.textHeight) {
        if (*style.textHeight > area.bottom - layout.textTop || *style.textHeight < 1) {
            return {};
        }
        // The width has to be scaled before fontHeight is overwritten: a 22 x 14 font set to
        // height 24 becomes 14 * 24 / 22 = 15 wide. The layout passed in must be one that fits,
        // since its fontHeight divides here.
        layout.fontWidth = static_cast<std::int32_t>(std::int64_t{layout.fontWidth} * *style.textHeight /
                                                     layout.fontHeight);
        layout.fontHeight = *style.textHeight;
    }
    // Turning comes last because it mirrors the text's cell by its final height.
    return style.text == TextPlacement::Above ? turnedUpsideDown(layout, area) : layout;
}

PaintFit drawWidthRatio(DrawSurface& surface, ColorRef color, const Rect& area, const SymbologyRecord& record,
                        std::size_t textLength, const EncodedSymbol& symbol, LayoutFunction layoutFor,
                        const PaintStyle& style, PrintedRange shown) {
    return drawLinearSymbol(surface, color, area, record.drawingModules.modulesFor(textLength, symbol.modules.size()),
                            symbol, layoutFor, style, shown);
}

PaintFit drawLinearSymbol(DrawSurface& surface, ColorRef color, const Rect& area, std::int64_t drawingModules,
                          const EncodedSymbol& symbol, LayoutFunction layoutFor, const PaintStyle& style,
                          PrintedRange shown) {
    const WidthRatioLayout own = layoutFor(area, drawingModules, static_cast<std::int64_t>(symbol.modules.size()));
    if (own.module < 1) {
        return {};
    }
    // The text room is measured on the layout before styling, as text placed above no longer
    // starts at this textTop. It is reported even when the style is then refused.
    const PaintFit fit{true, area.bottom - own.textTop};
    const WidthRatioLayout layout = styledLayout(own, area, style);
    if (layout.module < 1) {
        return {false, fit.textRoom};
    }
    const std::int64_t m = layout.module;
    const std::string_view modules = symbol.modules;
    const std::string_view printed = symbol.printed;
    const bool withText = style.text != TextPlacement::None;
    // Held until the function returns, so one font serves all the characters drawn between the
    // bars.
    std::optional<SelectedFont> font;
    if (withText) {
        font.emplace(surface, layout.fontHeight, layout.fontWidth, color, style.face);
    }
    // The min keeps a skipLast beyond the length from wrapping around; the end is then 0 and no
    // character shows.
    const std::size_t shownEnd = printed.size() - std::min(printed.size(), shown.skipLast);

    // Every place lies inside the area, so each fits 32 bits; the products that lead
    // there need 64.
    std::size_t next = 0;
    std::int64_t due = 0;
    std::int64_t cell = 0;
    const auto printUpTo = [&](std::int64_t modulesDrawn) {
        // The sums advance for skipped characters too, since each later place builds on them.
        for (; next < symbol.printedPlaces.size() && due + symbol.printedPlaces[next].modules <= modulesDrawn; ++next) {
            due += symbol.printedPlaces[next].modules;
            cell += symbol.printedPlaces[next].halfModules;
            if (withText && next >= shown.skipFirst && next < shownEnd) {
                // Multiplying before halving keeps the half module: 11 half modules at 3 pixels
                // give 16.
                surface.drawText(static_cast<std::int32_t>(layout.left + cell * m / 2), layout.textTop,
                                 printed.substr(next, 1));
            }
        }
    };
    // Characters printed before the first element are due before any bar.
    printUpTo(0);
    // Each run of equal modules is one bar or one space; a reduction takes its pixels
    // from the bars, half on either side, and gives them to the spaces.
    for (std::size_t start = 0; start < modules.size();) {
        const bool bar = modules[start] == '1';
        std::size_t end = start + 1;
        while (end < modules.size() && (modules[end] == '1') == bar) {
            ++end;
        }
        if (bar) {
            // A bar over modules 3 and 4 at 4 pixels with a reduction of 2 starts at 13 and is 6
            // wide. An odd reduction takes its extra pixel from the right.
            surface.fillRect(
                static_cast<std::int32_t>(layout.left + static_cast<std::int64_t>(start) * m + style.barReduction / 2),
                layout.barTop,
                static_cast<std::int32_t>(static_cast<std::int64_t>(end - start) * m - style.barReduction),
                layout.barHeight, color);
        }
        printUpTo(static_cast<std::int64_t>(end));
        start = end;
    }
    return fit;
}

namespace {

// Characters as a line shows them: UTF-8 continuation bytes add none.
std::int64_t shownCharacters(std::string_view text) noexcept {
    // A three-byte character counts once, by its lead byte; the count is zero only when no such
    // byte is found.
    std::int64_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xc0) != 0x80 ? 1 : 0;
    }
    return count;
}

}  // namespace

void drawCentredLine(DrawSurface& surface, ColorRef color, const WidthRatioLayout& layout, std::int64_t symbolPixels,
                     std::string_view text, std::string_view face) {
    const std::int64_t characters = shownCharacters(text);
    // Leaves before the division by the character count below.
    if (characters == 0 || layout.module < 1) {
        return;
    }
    const std::int64_t fontWidth = std::min<std::int64_t>(layout.fontWidth, symbolPixels / characters);
    // Also keeps a layout font width of zero from reaching the division that follows.
    if (fontWidth < 1) {
        return;
    }
    // The narrowed font keeps the layout's proportions and its baseline.
    const std::int64_t fontHeight = layout.fontHeight * fontWidth / layout.fontWidth;
    const SelectedFont font(surface, static_cast<std::int32_t>(fontHeight), static_cast<std::int32_t>(fontWidth),
                            color, face);
    // The font width was capped at symbolPixels / characters, so the margin is not negative. For
    // 20 characters on 100 pixels a 22 x 14 font shrinks to 7 x 5, fills the width and moves down
    // 15 pixels.
    const std::int64_t x = layout.left + (symbolPixels - characters * fontWidth) / 2;
    surface.drawText(static_cast<std::int32_t>(x),
                     static_cast<std::int32_t>(layout.textTop + (layout.fontHeight - fontHeight)), text);
}

}  // namespace barcode::widthratio

namespace barcode {

// The symbol's own module count serves as the drawing's width, so no record is consulted and no
// modules are added beside the bars.
PaintFit paintLinearSymbol(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                           const PaintStyle& style) {
    return widthratio::drawLinearSymbol(surface, barColor, area, static_cast<std::int64_t>(symbol.modules.size()),
                                        symbol, widthratio::code39StyleLayout, style);
}

}  // namespace barcode
