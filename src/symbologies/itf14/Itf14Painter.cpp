#include <algorithm>

#include "catalogue/SymbologyRecord.h"
#include "symbologies/Encoders.h"
#include "symbologies/widthratio/WidthRatioSymbol.h"

namespace barcode {
namespace {

struct BearerBox {
    std::int64_t left = 0;
    std::int64_t width = 0;
    std::int64_t thickness = 0;
};

// A frame encloses the quiet zones, so a reader sees its sides as no bars; top and
// bottom bars alone span the bars. Bearers too wide for the height are narrowed so
// that a third of the bars' height stays between them.
BearerBox bearerBox(const EncodedSymbol& symbol, const WidthRatioLayout& layout, std::int64_t symbolPixels) {
    const std::int64_t m = layout.module;
    const std::int64_t thickness =
        std::min<std::int64_t>(std::int64_t{symbol.bearers.modules} * symbol.unitsPerModule * m, layout.barHeight / 3);
    if (symbol.bearers.style != BearerStyle::Frame) {
        return {layout.left, symbolPixels, thickness};
    }
    const std::int64_t outside = symbologyRecord(Symbology::Itf14).quietZones.left * m + thickness;
    return {layout.left - outside, symbolPixels + 2 * outside, thickness};
}

void paintBearers(DrawSurface& surface, ColorRef color, const EncodedSymbol& symbol, const WidthRatioLayout& layout,
                  const BearerBox& box) {
    const auto fill = [&](std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
        surface.fillRect(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(width),
                         static_cast<std::int32_t>(height), color);
    };
    fill(box.left, layout.barTop, box.width, box.thickness);
    fill(box.left, layout.barTop + layout.barHeight - box.thickness, box.width, box.thickness);
    if (symbol.bearers.style == BearerStyle::Frame) {
        fill(box.left, layout.barTop, box.thickness, layout.barHeight);
        fill(box.left + box.width - box.thickness, layout.barTop, box.thickness, layout.barHeight);
    }
}

}  // namespace

// The bars run the full height between the bearers, which overlap their ends; every
// module of the symbol (half a narrow element) gets the same whole pixels, so the wide
// elements keep their ratio exactly. The bearers keep their width under a bar reduction.
PaintFit paintItf14(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                    const PaintStyle& style) {
    const auto modules = static_cast<std::int64_t>(symbol.modules.size());
    std::int64_t drawingModules = modules;
    if (symbol.bearers.style == BearerStyle::Frame) {
        const QuietZones zones = symbologyRecord(Symbology::Itf14).quietZones;
        drawingModules += zones.left + zones.right + 2 * std::int64_t{symbol.bearers.modules} * symbol.unitsPerModule;
    }
    const WidthRatioLayout own = widthratio::code39StyleLayout(area, drawingModules, modules);
    if (own.module < 1) {
        return {};
    }
    const WidthRatioLayout layout = widthratio::styledLayout(own, area, style);
    const PaintFit fit = widthratio::drawLinearSymbol(surface, barColor, area, drawingModules, symbol,
                                                      widthratio::code39StyleLayout, style);
    if (!fit.drawn) {
        return fit;
    }
    const std::int64_t symbolPixels = modules * layout.module;
    if (symbol.bearers.style != BearerStyle::None) {
        paintBearers(surface, barColor, symbol, layout, bearerBox(symbol, layout, symbolPixels));
    }
    if (style.text != TextPlacement::None) {
        widthratio::drawCentredLine(surface, barColor, layout, symbolPixels, symbol.printed, style.face);
    }
    return fit;
}

}  // namespace barcode
