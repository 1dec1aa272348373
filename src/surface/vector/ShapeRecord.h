#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "surface/Geometry.h"

namespace barcode {

class ShapeRecord;

// A rectangle filled in one colour, edges exclusive on the right and bottom.
struct FillShape {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
    ColorRef color = 0;

    [[nodiscard]] bool empty() const noexcept { return left >= right || top >= bottom; }
};

// Glyphs filled as outlines; each glyph's position is its origin on the baseline.
struct TextShape {
    std::shared_ptr<cairo_scaled_font_t> font;
    std::vector<cairo_glyph_t> glyphs;
    ColorRef color = 0;
};

// Another record, moved by (dx, dy) and cut to clip, which lies in this record's
// coordinates and inside the moved bounds of the source.
struct CopyShape {
    std::shared_ptr<const ShapeRecord> source;
    FillShape clip;
    std::int64_t dx = 0;
    std::int64_t dy = 0;
};

using Shape = std::variant<FillShape, TextShape, CopyShape>;

// Cuts what canvas draws from now on to box.
void clipTo(cairo_t* canvas, const FillShape& box) noexcept;

// Every coordinate cairo handles lies within 2^23 of the origin; records of at most this
// many pixels a side keep even a copy's moved shapes inside that.
inline constexpr std::int32_t maxRecordSide = 1 << 22;

// What a vector surface was given, in order, in the coordinates of its pixels. Records
// are shared by the copies made of them and never change once shared.
class ShapeRecord {
public:
    ShapeRecord(std::int32_t width, std::int32_t height) noexcept : width_(width), height_(height) {}

    [[nodiscard]] std::int32_t width() const noexcept { return width_; }
    [[nodiscard]] std::int32_t height() const noexcept { return height_; }

    // A fill that continues the last one to the right in the same colour and rows
    // widens it instead: rasterisers smooth the edges of every shape on its own, so
    // neighbouring rectangles would show the background through the seam between them.
    void add(const FillShape& fill);
    void add(TextShape text) { shapes_.emplace_back(std::move(text)); }
    void add(CopyShape copy) { shapes_.emplace_back(std::move(copy)); }

    // Draws every shape onto canvas, one pixel to one unit of its user space.
    void replay(cairo_t* canvas) const noexcept;

private:
    std::int32_t width_;
    std::int32_t height_;
    std::vector<Shape> shapes_;
};

}  // namespace barcode
