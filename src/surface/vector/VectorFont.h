#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "surface/DrawSurface.h"
#include "surface/Geometry.h"
#include "surface/vector/ShapeRecord.h"

namespace barcode {

// The platform object behind a Font of a VectorSurface: the raster surface's face for
// the same request, scaled so that its character cell is exactly the requested height
// and its average character exactly the requested width, drawn as glyph outlines.
class VectorFont final : public FontObject {
public:
    // Takes a request as the raster surface does: the face by family name with a
    // monospace fallback; a height outside 1..maxCellPixels, or a width beyond it in
    // magnitude, gives a font that draws nothing; width 0 keeps the face's proportions
    // and a negative width counts by its magnitude. Out of memory, the font holds no
    // object.
    [[nodiscard]] static Font create(const FontRequest& request) noexcept;

    // font may be null: such a font draws nothing.
    VectorFont(std::shared_ptr<cairo_scaled_font_t> font, double ascent) noexcept;

    // The glyphs of text, each byte a Latin-1 character, placed with (x, y) the top-left
    // corner of the first cell; none when the font draws nothing. May throw
    // std::bad_alloc.
    [[nodiscard]] TextShape shapeOf(std::int32_t x, std::int32_t y, std::string_view text, ColorRef color) const;

private:
    std::shared_ptr<cairo_scaled_font_t> font_;
    double ascent_;  // from the top of the cell to the baseline, pixels
};

}  // namespace barcode
