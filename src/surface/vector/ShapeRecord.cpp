#include "surface/vector/ShapeRecord.h"

#include "surface/vector/CairoHandles.h"

namespace barcode {
namespace {

void rectangle(cairo_t* canvas, const FillShape& box) noexcept {
    cairo_rectangle(canvas, static_cast<double>(box.left), static_cast<double>(box.top),
                    static_cast<double>(box.right - box.left), static_cast<double>(box.bottom - box.top));
}

// Fills meet on whole pixels and are drawn unsmoothed, so that no edge of a bar is
// blended when the drawing is rasterised one pixel to one.
void draw(cairo_t* canvas, const FillShape& fill) noexcept {
    cairo_new_path(canvas);
    rectangle(canvas, fill);
    setSourceColor(canvas, fill.color);
    cairo_set_antialias(canvas, CAIRO_ANTIALIAS_NONE);
    cairo_fill(canvas);
}

void draw(cairo_t* canvas, const TextShape& text) noexcept {
    cairo_new_path(canvas);
    cairo_set_scaled_font(canvas, text.font.get());
    cairo_glyph_path(canvas, text.glyphs.data(), static_cast<int>(text.glyphs.size()));
    setSourceColor(canvas, text.color);
    cairo_set_antialias(canvas, CAIRO_ANTIALIAS_DEFAULT);
    cairo_fill(canvas);
}

void draw(cairo_t* canvas, const CopyShape& copy) noexcept {
    cairo_save(canvas);
    clipTo(canvas, copy.clip);
    cairo_translate(canvas, static_cast<double>(copy.dx), static_cast<double>(copy.dy));
    copy.source->replay(canvas);
    cairo_restore(canvas);
}

}  // namespace

// An unsmoothed clip would be rounded to whole device units, points or millimetres
// included, so clips are always smoothed; on whole pixels they cut exactly.
void clipTo(cairo_t* canvas, const FillShape& box) noexcept {
    cairo_new_path(canvas);
    rectangle(canvas, box);
    cairo_set_antialias(canvas, CAIRO_ANTIALIAS_DEFAULT);
    cairo_clip(canvas);
}

void ShapeRecord::add(const FillShape& fill) {
    if (!shapes_.empty()) {
        if (auto* last = std::get_if<FillShape>(&shapes_.back());
            last != nullptr && last->color == fill.color && last->top == fill.top && last->bottom == fill.bottom &&
            last->right == fill.left) {
            last->right = fill.right;
            return;
        }
    }
    shapes_.emplace_back(fill);
}

void ShapeRecord::replay(cairo_t* canvas) const noexcept {
    for (const Shape& shape : shapes_) {
        std::visit([canvas](const auto& s) { draw(canvas, s); }, shape);
    }
}

}  // namespace barcode
