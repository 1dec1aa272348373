#include "symbologies/Encoders.h"
#include "symbologies/widthratio/WidthRatioSymbol.h"

namespace barcode {

// The encoders leave the printed line unplaced: its characters stand for one to three
// characters of the text each, so the line is centred under the bars as a whole.
void paintCode128(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol) {
    const auto modules = static_cast<std::int64_t>(symbol.modules.size());
    widthratio::drawLinearSymbol(surface, barColor, area, modules, symbol, widthratio::code39StyleLayout);
    const WidthRatioLayout layout = widthratio::code39StyleLayout(area, modules, modules);
    widthratio::drawCentredLine(surface, barColor, layout, modules * layout.module, symbol.printed);
}

}  // namespace barcode
