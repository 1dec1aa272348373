#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogue/EncodedSymbol.h"
#include "catalogue/SymbologyRecord.h"
#include "surface/DrawSurface.h"
#include "surface/Geometry.h"
#include "symbologies/widthratio/WidthRatioLayout.h"

namespace barcode::widthratio {

// Writes a symbol of narrow and wide elements into an EncodedSymbol, element by
// element, placing each printed character as it goes.
class ElementWriter {
public:
    // Room for the modules and printed characters the symbol is expected to take, so
    // that a long symbol is not copied as it grows.
    ElementWriter(EncodedSymbol& symbol, std::int64_t expectedModules, std::size_t expectedPrinted);

    void append(bool bar, std::int32_t modules);
    [[nodiscard]] std::int64_t modulesSoFar() const noexcept {
        return static_cast<std::int64_t>(symbol_.modules.size());
    }
    // Prints c once the modules written so far are drawn, its cell cellHalfModules from
    // the symbol's left edge.
    void print(char c, std::int64_t cellHalfModules);

private:
    EncodedSymbol& symbol_;
    std::int64_t lastDue_ = 0;
    std::int64_t lastCell_ = 0;
};

// The layout of Code 39, which the width-ratio symbologies beside Interleaved 2 of 5
// share: font 11 x 7 modules, bars from a tenth of the height down, the text at the
// foot of the area. Module 0 when the symbol of `modules` modules does not fit.
[[nodiscard]] WidthRatioLayout code39StyleLayout(const Rect& area, std::int64_t modules);

using LayoutFunction = WidthRatioLayout (*)(const Rect& area, std::int64_t modules);

// The step every width-ratio encoder ends with: lays symbol out over the modules its
// record's drawing spans for a text of textLength characters and, when it fits area,
// draws its elements in color, each printed character once the elements before it are.
void drawWidthRatio(DrawSurface& surface, ColorRef color, const Rect& area, const SymbologyRecord& record,
                    std::size_t textLength, const EncodedSymbol& symbol, LayoutFunction layoutFor);

}  // namespace barcode::widthratio
