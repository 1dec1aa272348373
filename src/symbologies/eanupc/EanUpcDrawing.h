#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/Characters.h"
#include "catalogue/EncodedSymbol.h"
#include "catalogue/SymbologyRecord.h"
#include "surface/DrawSurface.h"
#include "surface/Geometry.h"
#include "symbologies/PaintStyle.h"

namespace barcode::eanupc {

// Modules first..last (inclusive) of a module string carry long guard bars.
struct GuardRange {
    std::int32_t first;
    std::int32_t last;
};

// What distinguishes one EAN/UPC drawing from another beside its record: its long
// guard bars and where each human-readable character stands, in modules from the
// drawing's left edge.
struct EanUpcLayout {
    std::span<const GuardRange> guards;
    std::span<const std::int32_t> textModules;
};

struct EanUpcGeometry {
    std::int32_t moduleWidth;
    std::int32_t fontHeight;
    std::int32_t fontWidth;
    std::int32_t left;  // left edge of the drawing: area.left plus the left offset
    std::int32_t barTop;
    std::int32_t dataBarHeight;
    std::int32_t guardBarHeight;
    std::int32_t textTop;
};

// The geometry of a drawing in area, or nothing when the area is narrower than one
// pixel per module or lower than 18 modules.
std::optional<EanUpcGeometry> eanUpcGeometry(const Rect& area, std::int32_t drawingModules);

// The geometry as style changes it: without text the bars reach the area's foot (the
// guard bars keep their descent below the data bars); a text height of its own fills
// the room below the data bars from the top. Nothing when that room is too low for it.
std::optional<EanUpcGeometry> styledGeometry(EanUpcGeometry geometry, const Rect& area, const PaintStyle& style);

// Draws the human-readable characters, then the bars of modules, in barColor. The
// symbol starts 7 modules right of the drawing's left edge.
void drawEanUpcSymbol(DrawSurface& surface, ColorRef barColor, const EanUpcGeometry& geometry,
                      const EanUpcLayout& layout, const EncodedSymbol& symbol, const PaintStyle& style = {});

// GS1 modulo-10 check digit character: weights 3 and 1 alternate from the rightmost
// digit, which weighs 3.
char gs1CheckDigit(std::string_view digits) noexcept;

// Signature shared by the pattern providers: (selector, digit, out).
template <class Provider>
concept PatternProvider = requires(Provider provider, std::string& out) { provider(1, 0, out); };

// A provider's selectors for the pieces of a symbol of two halves: start guard, a
// left-half digit, centre guard, a right-half digit, end guard.
struct HalvesSelectors {
    std::int32_t start;
    std::int32_t left;
    std::int32_t centre;
    std::int32_t right;
    std::int32_t end;
};

// The module string of a code whose digits are split evenly into a left and a right
// half (UPC-A, EAN-8), piece by piece from the provider.
template <PatternProvider Provider>
std::string assembleHalves(std::string_view code, const HalvesSelectors& selectors, Provider&& pattern) {
    const std::size_t half = code.size() / 2;
    std::string modules;
    std::string work;
    pattern(selectors.start, 0, modules);
    for (std::size_t p = 0; p < code.size(); ++p) {
        if (p == half) {
            pattern(selectors.centre, 0, work);
            modules += work;
        }
        pattern(p < half ? selectors.left : selectors.right, digitValue(code[p]), work);
        modules += work;
    }
    pattern(selectors.end, 0, work);
    modules += work;
    return modules;
}

// One EAN/UPC symbology: its record (data length, pad, drawing width), its drawing
// layout and its check digit.
struct EanUpcSymbol {
    const SymbologyRecord& record;
    EanUpcLayout layout;
    char (*checkDigit)(std::string_view data) noexcept;
};

// The text as the symbology keeps it: completed from the pad, cut, non-digits replaced.
inline std::string cleanedText(const EanUpcSymbol& symbol, std::string_view text) {
    return paddedDigits(text, symbol.record.pad, *symbol.record.dataLength);
}

// The symbol of a text, whose module string assemble builds from the data digits
// followed by the check digit.
template <class Assemble>
EncodedSymbol encodeEanUpc(const EanUpcSymbol& symbol, std::string_view text, Assemble&& assemble) {
    EncodedSymbol encoded;
    encoded.writtenBackText = cleanedText(symbol, text);
    encoded.data = encoded.writtenBackText;
    encoded.data.push_back(symbol.checkDigit(encoded.writtenBackText));
    encoded.printed = encoded.data;
    encoded.modules = assemble(std::string_view(encoded.data));
    return encoded;
}

// Draws encoded in area when the area is large enough for it and its style.
PaintFit paintEanUpc(const EanUpcSymbol& symbol, DrawSurface& surface, const Rect& area, ColorRef barColor,
                     const EncodedSymbol& encoded, const PaintStyle& style = {});

// The steps every EAN/UPC encoder shares: clean text in place, and draw the symbol that
// encode makes of it.
template <class Encode>
void drawEanUpc(const EanUpcSymbol& symbol, std::string& text, const Rect& area, DrawSurface* surface,
                ColorRef barColor, Encode&& encode) {
    text = cleanedText(symbol, text);
    paintEanUpc(symbol, *surface, area, barColor, encode(std::string_view(text)));
}

}  // namespace barcode::eanupc
