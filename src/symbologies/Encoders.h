#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "catalogue/EncodedSymbol.h"
#include "symbologies/PaintStyle.h"
#include "symbologies/SymbolOptions.h"
#include "surface/DrawSurface.h"
#include "surface/Geometry.h"

namespace barcode {

// What each encoder makes of a text: its modules, printed characters and data. Every
// one is a free function of the text alone, so a label can be encoded once and drawn
// from what it made.
[[nodiscard]] EncodedSymbol encodeUpcA(std::string_view text);
[[nodiscard]] EncodedSymbol encodeUpcE(std::string_view text);
[[nodiscard]] EncodedSymbol encodeEan13(std::string_view text);
[[nodiscard]] EncodedSymbol encodeEan8(std::string_view text);
[[nodiscard]] EncodedSymbol encodeInterleaved2of5(std::string_view text);
[[nodiscard]] EncodedSymbol encodeCode39(std::string_view text);
[[nodiscard]] EncodedSymbol encodePrefixedEan13(std::string_view text);
// Nothing for a text no QR Code symbol holds.
[[nodiscard]] std::optional<EncodedSymbol> encodeQrCode(std::string_view text);
[[nodiscard]] EncodedSymbol encodeCode11(std::string_view text);
[[nodiscard]] EncodedSymbol encodeCodabar(std::string_view text);
[[nodiscard]] EncodedSymbol encodeMsi(std::string_view text);

// Each symbology's drawing of what its encoder made, in area, bars and printed text in
// barColor; nothing when the area is too small for it, or for the style's text. The
// renderer's draw operations end in these with the default style, so a symbol painted
// from its encoding is the symbol draw makes.
PaintFit paintUpcA(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                   const PaintStyle& style = {});
PaintFit paintUpcE(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                   const PaintStyle& style = {});
PaintFit paintEan13(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                    const PaintStyle& style = {});
PaintFit paintEan8(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                   const PaintStyle& style = {});
PaintFit paintInterleaved2of5(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                              const PaintStyle& style = {});
PaintFit paintCode39(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                     const PaintStyle& style = {});
PaintFit paintPrefixedEan13(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                            const PaintStyle& style = {});
PaintFit paintQrCode(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                     const PaintStyle& style = {});
PaintFit paintCode11(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                     const PaintStyle& style = {});
PaintFit paintCodabar(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                      const PaintStyle& style = {});
PaintFit paintMsi(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                  const PaintStyle& style = {});
// Code 128 and GS1-128 with their printed line centred under the bars; ITF-14 with its
// bearers and digits.
PaintFit paintCode128(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                      const PaintStyle& style = {});
PaintFit paintItf14(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                    const PaintStyle& style = {});

// Painters for symbologies that need no drawing of their own. A linear symbol: its
// module runs as bars across the whole area, each printed character at its place
// below them, in the layout of Code 39. A matrix symbol (its modules row after row,
// square or not): the largest whole number of pixels per square module that fits it
// with quietZoneModules more on every side, centred in the area.
PaintFit paintLinearSymbol(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                           const PaintStyle& style = {});
// A barReduction of pixels less than the module moves the outline of every dark area
// inward by that much in all, keeping neighbouring modules joined.
void paintMatrixSymbol(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                       std::int32_t quietZoneModules, std::int32_t barReduction = 0);

// An encoder as the table holds it: nothing when the text makes no symbol. Symbologies
// without choices of their own ignore the options.
using Encoder = std::optional<EncodedSymbol> (*)(std::string_view text, const SymbolOptions& options);
using Painter = void (*)(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol);
// A painter that follows a style; it draws nothing when the style does not fit its layout.
using StyledPainter = PaintFit (*)(DrawSurface& surface, const Rect& area, ColorRef barColor,
                                   const EncodedSymbol& symbol, const PaintStyle& style);

// How one symbology turns a text into a symbol and a symbol into a drawing.
struct SymbolCoding {
    Encoder encode = nullptr;
    Painter paint = nullptr;
    StyledPainter paintStyled = nullptr;  // none: the symbology draws only its own style
};

// One row per symbology record, in the records' order.
[[nodiscard]] std::span<const SymbolCoding> symbolCodings() noexcept;

// The encoder of symbology; null for a number no record has.
[[nodiscard]] Encoder encoderFor(std::int32_t symbology) noexcept;
// The painter of symbology; null for a number no record has.
[[nodiscard]] Painter painterFor(std::int32_t symbology) noexcept;
// The styled painter of symbology; null for a number no record has or one without.
[[nodiscard]] StyledPainter styledPainterFor(std::int32_t symbology) noexcept;

// What symbology's encoder makes of text; nothing for a number no record has or a text
// that makes no symbol.
[[nodiscard]] std::optional<EncodedSymbol> encodeSymbol(std::int32_t symbology, std::string_view text,
                                                        const SymbolOptions& options = {});

}  // namespace barcode
