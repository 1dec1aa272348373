/*
 * Draws an EAN/UPC symbol and its add-on as one picture. The width of both together, with gap and
 * margins, is worked out first and fixes a single geometry, from which the main symbol and then
 * the add-on are drawn, so both share one module width. mainSymbolOf decides which symbologies can
 * be drawn this way.
 */
#include "symbologies/eanupc/AddOnDrawing.h"

#include "symbologies/SelectedFont.h"
#include "symbologies/eanupc/AddOn.h"
#include "symbologies/eanupc/Ean13.h"
#include "symbologies/eanupc/UpcA.h"
#include "symbologies/eanupc/UpcE.h"

namespace barcode::eanupc {
namespace {

const EanUpcSymbol* mainSymbolOf(Symbology main) noexcept {
    switch (main) {
        case Symbology::Ean13: return &ean13;
        case Symbology::PrefixedEan13: return &prefixedEan13;
        case Symbology::UpcA: return &upcA;
        case Symbology::UpcE: return &upcE;
        default: return nullptr;
    }
}

std::int32_t moduleCount(const EncodedSymbol& symbol) noexcept { return static_cast<std::int32_t>(symbol.modules.size()); }

void drawAddOn(DrawSurface& surface, ColorRef barColor, const EanUpcGeometry& main, const AddOnGeometry& where,
               const EncodedSymbol& addOn) {
    const std::int32_t m = main.moduleWidth;
    {
        // The inner block ends the font's lifetime before the bars are filled.
        const SelectedFont font(surface, main.fontHeight, main.fontWidth, barColor);
        for (std::size_t k = 0; k < addOn.printed.size(); ++k) {
            surface.drawText(where.left + addOnTextModule(k) * m, where.textTop, addOn.printed.substr(k, 1));
        }
    }
    for (std::size_t i = 0; i < addOn.modules.size(); ++i) {
        if (addOn.modules[i] == '1') {
            // Each dark module is its own rectangle, exactly one module wide, so neighbouring ones
            // meet and form a wider bar.
            surface.fillRect(where.left + static_cast<std::int32_t>(i) * m, where.barTop, m, where.barHeight, barColor);
        }
    }
}

}  // namespace

std::optional<std::int32_t> addOnDrawingModules(Symbology main, const EncodedSymbol& mainSymbol, std::int32_t gap,
                                                const EncodedSymbol& addOn) noexcept {
    if (mainSymbolOf(main) == nullptr) {
        return std::nullopt;
    }
    // A 95-module main symbol with a gap of 7 and a two-digit add-on takes 7 + 95 + 7 + 20 + 5 =
    // 134 modules.
    return drawingModulesWithAddOn(moduleCount(mainSymbol), gap, moduleCount(addOn));
}

void paintWithAddOn(DrawSurface& surface, const Rect& area, ColorRef barColor, Symbology main,
                    const EncodedSymbol& mainSymbol, std::int32_t gap, const EncodedSymbol& addOn) {
    const EanUpcSymbol* symbol = mainSymbolOf(main);
    const std::optional<std::int32_t> modules = addOnDrawingModules(main, mainSymbol, gap, addOn);
    if (symbol == nullptr || !modules) {
        return;
    }
    // Fitted to the full width, not to the main symbol alone, which would leave no room for the
    // add-on.
    const std::optional<EanUpcGeometry> geometry = eanUpcGeometry(area, *modules);
    if (!geometry) {
        return;
    }
    drawEanUpcSymbol(surface, barColor, *geometry, symbol->layout, mainSymbol);
    drawAddOn(surface, barColor, *geometry, addOnGeometry(*geometry, moduleCount(mainSymbol), gap), addOn);
}

}  // namespace barcode::eanupc
