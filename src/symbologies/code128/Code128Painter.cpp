#include "symbologies/Encoders.h"
#include "symbologies/widthratio/WidthRatioSymbol.h"

namespace barcode {

// The encoders leave the printed line unplaced: its characters stand for one to three
// characters of the text each, so the line is centred under (or over) the bars as a whole.
PaintFit paintCode128(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                      const PaintStyle& style) {
    const auto modules = static_cast<std::int64_t>(symbol.modules.size());
    const PaintFit fit =
        widthratio::drawLinearSymbol(surface, barColor, area, modules, symbol, widthratio::code39StyleLayout, style);
    if (fit.drawn && style.text != TextPlacement::None) {
        const WidthRatioLayout layout =
            widthratio::styledLayout(widthratio::code39StyleLayout(area, modules, modules), area, style);
        widthratio::drawCentredLine(surface, barColor, layout, modules * layout.module, symbol.printed, style.face);
    }
    return fit;
}

}  // namespace barcode
