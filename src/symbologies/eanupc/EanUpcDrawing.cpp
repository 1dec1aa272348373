/*
 * Fits an EAN or UPC symbol into a rectangle, paints its text and bars there, and computes its
 * check digit. Painting runs through paintEanUpc: eanUpcGeometry sizes the drawing, styledGeometry
 * adjusts it to the style, and drawEanUpcSymbol draws the result. Both geometry steps can refuse,
 * and they come before the first drawing call, so a refused symbol leaves the surface untouched.
 */
#include "symbologies/eanupc/EanUpcDrawing.h"

#include "symbologies/SelectedFont.h"
#include "symbologies/SymbolArea.h"
#include "catalogue/Characters.h"

namespace barcode::eanupc {
namespace {

// Text positions in a layout already include this margin, while guard ranges count from the first
// bar. The first EAN-8 digit thus stands at 10: 7 plus the 3 modules of the start guard.
constexpr std::int32_t kSymbolStartModule = 7;

bool isGuardModule(const EanUpcLayout& layout, std::int32_t module) noexcept {
    for (const GuardRange& guard : layout.guards) {
        if (module >= guard.first && module <= guard.last) {
            return true;
        }
    }
    return false;
}

}  // namespace

// At m = 2 and height 100 the font is 18 high, the bars start 10 below the top, data bars are 90 -
// 20 = 70 high and guard bars 80. The text starts at 80, which leaves 20 pixels for it.
std::optional<EanUpcGeometry> eanUpcGeometry(const Rect& area, std::int32_t drawingModules) {
    const std::optional<SymbolArea> symbol = symbolArea(area, drawingModules);
    if (!symbol) {
        return std::nullopt;
    }
    const auto [width, height, m] = *symbol;
    const std::int64_t fontHeight = (45 * m) / 5;
    if (height < 2 * fontHeight) {
        return std::nullopt;
    }
    // Spare width is halved to centre the drawing; an odd pixel ends up on the right.
    const std::int64_t offset = (width - drawingModules * m) / 2;
    const std::int64_t barTop = area.top + height / 10;
    const std::int64_t dataBarHeight = (9 * height) / 10 - 10 * m;
    // Every value lies within the area, so each fits in 32 bits.
    return EanUpcGeometry{
        .moduleWidth = static_cast<std::int32_t>(m),
        .fontHeight = static_cast<std::int32_t>(fontHeight),
        .fontWidth = static_cast<std::int32_t>(fontHeight / 2),
        .left = static_cast<std::int32_t>(area.left + (offset < 0 ? 0 : offset)),
        .barTop = static_cast<std::int32_t>(barTop),
        .dataBarHeight = static_cast<std::int32_t>(dataBarHeight),
        .guardBarHeight = static_cast<std::int32_t>(dataBarHeight + 5 * m),
        .textTop = static_cast<std::int32_t>(barTop + dataBarHeight),
    };
}

std::optional<EanUpcGeometry> styledGeometry(EanUpcGeometry geometry, const Rect& area, const PaintStyle& style) {
    const std::int32_t guardDescent = geometry.guardBarHeight - geometry.dataBarHeight;
    if (style.text == TextPlacement::None) {
        geometry.guardBarHeight = area.bottom - geometry.barTop;
        geometry.dataBarHeight = geometry.guardBarHeight - guardDescent;
        return geometry;
    }
    if (style.textHeight) {
        // The room is measured from textTop to the area's foot, so a text height exactly equal to
        // it still fits.
        if (*style.textHeight > area.bottom - geometry.textTop || *style.textHeight < 1) {
            return std::nullopt;
        }
        geometry.fontHeight = *style.textHeight;
        geometry.fontWidth = *style.textHeight / 2;
    }
    return geometry;
}

void drawEanUpcSymbol(DrawSurface& surface, ColorRef barColor, const EanUpcGeometry& geometry,
                      const EanUpcLayout& layout, const EncodedSymbol& symbol, const PaintStyle& style) {
    const std::string_view printed = symbol.printed;
    const std::string_view modules = symbol.modules;
    const std::int32_t m = geometry.moduleWidth;

    // Text goes first, so a long guard bar covers any text pixel it overlaps; its font
    // stays selected while the bars are drawn, as in the fixed drawing.
    std::optional<SelectedFont> font;
    if (style.text != TextPlacement::None) {
        font.emplace(surface, geometry.fontHeight, geometry.fontWidth, barColor, style.face);
        for (std::size_t p = 0; p < printed.size() && p < layout.textModules.size(); ++p) {
            surface.drawText(geometry.left + layout.textModules[p] * m, geometry.textTop, printed.substr(p, 1));
        }
    }

    // Without a reduction each module is a bar of its own, as the fixed drawing has it;
    // a reduction narrows whole bars, so the modules of one are joined first.
    const bool joinModules = style.barReduction > 0;
    const std::int32_t left = geometry.left + kSymbolStartModule * m;
    for (std::size_t i = 0; i < modules.size();) {
        if (modules[i] != '1') {
            ++i;
            continue;
        }
        // A joined run stops where guard and data modules meet, because one rectangle can have
        // only one height.
        const bool guard = isGuardModule(layout, static_cast<std::int32_t>(i));
        std::size_t end = i + 1;
        while (joinModules && end < modules.size() && modules[end] == '1' &&
               isGuardModule(layout, static_cast<std::int32_t>(end)) == guard) {
            ++end;
        }
        const auto modulesWide = static_cast<std::int32_t>(end - i);
        // The reduction comes off the whole run, half of it on the left: two modules at m = 4
        // reduced by 2 start 1 pixel later and are 6 wide. A single module keeps a positive width
        // only while the reduction is below m.
        surface.fillRect(left + static_cast<std::int32_t>(i) * m + style.barReduction / 2, geometry.barTop,
                         modulesWide * m - style.barReduction,
                         guard ? geometry.guardBarHeight : geometry.dataBarHeight, barColor);
        i = end;
    }
}

PaintFit paintEanUpc(const EanUpcSymbol& symbol, DrawSurface& surface, const Rect& area, ColorRef barColor,
                     const EncodedSymbol& encoded, const PaintStyle& style) {
    const std::optional<EanUpcGeometry> geometry =
        eanUpcGeometry(area, static_cast<std::int32_t>(symbol.record.drawingModules.modulesFor(0)));
    if (!geometry) {
        return {};
    }
    // Taken before styling, so this is the same room that styledGeometry checks a text height
    // against; a refusal there still reports it.
    const PaintFit fit{true, area.bottom - geometry->textTop};
    const std::optional<EanUpcGeometry> styled = styledGeometry(*geometry, area, style);
    if (!styled) {
        return {false, fit.textRoom};
    }
    drawEanUpcSymbol(surface, barColor, *styled, symbol.layout, encoded, style);
    return fit;
}

// Going from the right keeps the weights correct for any data length, and 4 - weight swaps 3 and
// 1. For 1234567 the sum is 21 + 6 + 15 + 4 + 9 + 2 + 3 = 60; the outer remainder then turns 10
// into 0, keeping the result a digit.
char gs1CheckDigit(std::string_view digits) noexcept {
    int sum = 0;
    int weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += digitValue(*it) * weight;
        weight = 4 - weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace barcode::eanupc
