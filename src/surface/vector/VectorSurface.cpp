#include "surface/vector/VectorSurface.h"

#include <utility>

#include "surface/vector/VectorFont.h"

namespace barcode {
namespace {

CairoSurface recordingOf(const cairo_rectangle_t& bounds) noexcept {
    CairoSurface recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &bounds));
    if (cairo_surface_status(recording.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    return recording;
}

// Bars meet on whole pixels; smoothing their edges would leave seams of the background
// between neighbours when the recording is rasterised.
CairoCanvas canvasOver(cairo_surface_t* recording) noexcept {
    CairoCanvas canvas(cairo_create(recording));
    if (cairo_status(canvas.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    cairo_set_antialias(canvas.get(), CAIRO_ANTIALIAS_NONE);
    return canvas;
}

}  // namespace

VectorSurface::VectorSurface() noexcept = default;

VectorSurface::VectorSurface(std::int32_t width, std::int32_t height) noexcept {
    if (width <= 0 || height <= 0) {
        return;
    }
    recording_ = recordingOf({0.0, 0.0, static_cast<double>(width), static_cast<double>(height)});
    canvas_ = recording_ ? canvasOver(recording_.get()) : nullptr;
    if (!canvas_) {
        recording_.reset();
    }
}

void VectorSurface::fillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                             ColorRef color) {
    if (!canvas_ || width <= 0 || height <= 0) {
        return;
    }
    const PendingFill fill{x, y, std::int64_t{x} + width, std::int64_t{y} + height, color};
    if (pending_ && pending_->color == fill.color && pending_->top == fill.top && pending_->bottom == fill.bottom &&
        pending_->right == fill.left) {
        pending_->right = fill.right;
        return;
    }
    recordPendingFill();
    pending_ = fill;
}

void VectorSurface::recordPendingFill() noexcept {
    if (!pending_) {
        return;
    }
    const PendingFill fill = *pending_;
    pending_.reset();
    cairo_t* canvas = canvas_.get();
    cairo_new_path(canvas);
    cairo_rectangle(canvas, static_cast<double>(fill.left), static_cast<double>(fill.top),
                    static_cast<double>(fill.right - fill.left), static_cast<double>(fill.bottom - fill.top));
    setSourceColor(canvas, fill.color);
    cairo_fill(canvas);
}

Font VectorSurface::createFont(const FontRequest& request) { return VectorFont::create(request); }

Font* VectorSurface::selectFont(Font* font) { return std::exchange(font_, font); }

void VectorSurface::setTextColor(ColorRef color) { textColor_ = color; }

void VectorSurface::setTransparentText() {}

void VectorSurface::drawText(std::int32_t x, std::int32_t y, std::string_view text) {
    if (!canvas_ || font_ == nullptr) {
        return;
    }
    if (const auto* font = dynamic_cast<const VectorFont*>(font_->object())) {
        recordPendingFill();
        font->drawText(canvas_.get(), x, y, text, textColor_);
    }
}

void VectorSurface::releaseFont(Font& font) {
    if (font_ == &font) {
        font_ = nullptr;
    }
    font.deleteObject();
}

std::unique_ptr<DrawSurface> VectorSurface::createCompatibleSurface(std::int32_t width, std::int32_t height) {
    return std::make_unique<VectorSurface>(width, height);
}

void VectorSurface::copyTo(DrawSurface& target, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, std::int32_t srcX, std::int32_t srcY) {
    auto* destination = dynamic_cast<VectorSurface*>(&target);
    if (!recording_ || width <= 0 || height <= 0 || destination == nullptr || !destination->canvas_) {
        return;
    }
    recordPendingFill();
    destination->recordPendingFill();
    // cairo paints a snapshot of the source, so a copy onto itself reads what was there.
    cairo_t* canvas = destination->canvas_.get();
    cairo_save(canvas);
    // An unsmoothed clip is rounded to the whole units of whatever device the recording
    // is replayed on, millimetres or points included.
    cairo_set_antialias(canvas, CAIRO_ANTIALIAS_DEFAULT);
    cairo_new_path(canvas);
    cairo_rectangle(canvas, x, y, width, height);
    cairo_clip(canvas);
    cairo_set_source_surface(canvas, recording_.get(), static_cast<double>(std::int64_t{x} - srcX),
                             static_cast<double>(std::int64_t{y} - srcY));
    cairo_paint(canvas);
    cairo_restore(canvas);
}

void VectorSurface::paint(cairo_t* canvas) noexcept {
    if (!recording_) {
        return;
    }
    recordPendingFill();
    cairo_save(canvas);
    cairo_set_source_surface(canvas, recording_.get(), 0.0, 0.0);
    cairo_paint(canvas);
    cairo_restore(canvas);
}

void VectorSurface::releaseImage() {
    pending_.reset();
    canvas_.reset();
    recording_.reset();
}

}  // namespace barcode
