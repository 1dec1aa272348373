#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "catalogue/EncodedSymbol.h"
#include "catalogue/SymbologyRecord.h"
#include "surface/DrawSurface.h"
#include "surface/Geometry.h"
#include "symbologies/PaintStyle.h"
#include "symbologies/widthratio/WidthRatioLayout.h"

namespace barcode::widthratio {

// One symbol character as its standard writes it: elements alternately bar and space
// from a bar, "0" narrow and "1" wide.
struct CharacterPattern {
    char character;
    std::string_view elements;
};

// The pattern of c in table; empty when c has none.
[[nodiscard]] constexpr std::string_view patternOf(std::span<const CharacterPattern> table, char c) noexcept {
    for (const CharacterPattern& entry : table) {
        if (entry.character == c) {
            return entry.elements;
        }
    }
    return {};
}

// Writes a symbol of narrow and wide elements into an EncodedSymbol, element by
// element, placing each printed character as it goes. A wide element is two modules.
class ElementWriter {
public:
    // Room for the modules and printed characters the symbol is expected to take, so
    // that a long symbol is not copied as it grows.
    ElementWriter(EncodedSymbol& symbol, std::int64_t expectedModules, std::size_t expectedPrinted);

    // A narrow element is one module, a wide one two; one or two pushes are cheaper than
    // a general append, and the encoders write one element at a time.
    void append(bool bar, std::int32_t modules) {
        for (std::int32_t i = 0; i < modules; ++i) {
            symbol_.modules.push_back(bar ? '1' : '0');
        }
    }
    // Elements written as in CharacterPattern.
    void appendPattern(std::string_view elements);
    [[nodiscard]] std::int64_t modulesSoFar() const noexcept {
        return static_cast<std::int64_t>(symbol_.modules.size());
    }

    // Prints c once the modules written so far are drawn, its cell cellHalfModules from
    // the symbol's left edge.
    void print(char c, std::int64_t cellHalfModules);
    // Prints c centred, in a cell cellModules wide, under the symbol character written
    // since characterStart.
    void printCentred(char c, std::int64_t characterStart, std::int64_t cellModules);

private:
    EncodedSymbol& symbol_;
    std::int64_t lastDue_ = 0;
    std::int64_t lastCell_ = 0;
};

// The font of the Code 39 layout is this many modules wide.
inline constexpr std::int64_t code39StyleFontModules = 7;

// The layout of Code 39, which the width-ratio symbologies beside Interleaved 2 of 5
// share: font 11 x 7 modules, bars from a tenth of the height down, the text at the
// foot of the area. The module width divides the area's width by drawingModules; the
// symbol of symbolModules modules is centred in it. Module 0 when it does not fit.
[[nodiscard]] WidthRatioLayout code39StyleLayout(const Rect& area, std::int64_t drawingModules,
                                                 std::int64_t symbolModules);

using LayoutFunction = WidthRatioLayout (*)(const Rect& area, std::int64_t drawingModules,
                                            std::int64_t symbolModules);

// The printed characters a drawing shows: from the first to one before the end.
struct PrintedRange {
    std::size_t skipFirst = 0;
    std::size_t skipLast = 0;
};

// The layout as style changes it: without text the bars reach the area's foot; a text
// height of its own fills the room from the text's top to the area's foot, its width
// in the layout's proportion; text above puts the text's cell and the bars in each
// other's places, mirrored about the area's middle. Module 0 when that room is too low
// for it.
[[nodiscard]] WidthRatioLayout styledLayout(WidthRatioLayout layout, const Rect& area, const PaintStyle& style);

// The step every width-ratio encoder ends with: lays symbol out over the modules its
// record's drawing takes for it and a text of textLength characters and, when it fits
// area and style, draws its bars in color, each printed character in shown once the
// bars before it are.
PaintFit drawWidthRatio(DrawSurface& surface, ColorRef color, const Rect& area, const SymbologyRecord& record,
                        std::size_t textLength, const EncodedSymbol& symbol, LayoutFunction layoutFor,
                        const PaintStyle& style = {}, PrintedRange shown = {});

// The same over drawingModules modules across, whatever symbology drew them.
PaintFit drawLinearSymbol(DrawSurface& surface, ColorRef color, const Rect& area, std::int64_t drawingModules,
                          const EncodedSymbol& symbol, LayoutFunction layoutFor, const PaintStyle& style = {},
                          PrintedRange shown = {});

// Draws text in one line centred on the symbolPixels wide bars of layout, at its text's
// place, in the layout's font of face or, where the line would be wider than the bars,
// a font narrowed to fit.
void drawCentredLine(DrawSurface& surface, ColorRef color, const WidthRatioLayout& layout, std::int64_t symbolPixels,
                     std::string_view text, std::string_view face = fontFace);

}  // namespace barcode::widthratio
