/*
 * Collects drawing calls as shapes in a shared ShapeRecord and replays them onto a cairo canvas.
 * Fills, text and copies are tested against the surface's bounds, dropped when nothing lies
 * inside, and otherwise added through record(), which turns std::bad_alloc into a failed_ flag
 * that stays set. A copy shares the source's record, and ownRecord() splits a shared one before
 * the next write. A null record_ marks a surface that draws nothing, so it must be ruled out
 * before bounds() or ownRecord() is called.
 */
#include "surface/vector/VectorSurface.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "surface/vector/VectorFont.h"

namespace barcode {
namespace {

// The overlap of two boxes, in the first one's colour. Boxes that do not meet give a left edge
// beyond the right one, so callers ask empty() before they use the result.
FillShape clipped(const FillShape& box, const FillShape& limit) noexcept {
    return {std::max(box.left, limit.left), std::max(box.top, limit.top), std::min(box.right, limit.right),
            std::min(box.bottom, limit.bottom), box.color};
}

// The box the glyphs' outlines cover, rounded out to whole pixels.
FillShape inkBox(const TextShape& text) noexcept {
    // Needs at least one glyph. cairo measures the bearings from the first glyph's origin, so
    // adding its position gives surface coordinates: origin 10, bearing 0.4 and width 5.2 cover
    // 10.4 to 15.6, rounded out to 10 and 16.
    cairo_text_extents_t extents{};
    cairo_scaled_font_glyph_extents(text.font.get(), text.glyphs.data(), static_cast<int>(text.glyphs.size()),
                                    &extents);
    const double left = text.glyphs.front().x + extents.x_bearing;
    const double top = text.glyphs.front().y + extents.y_bearing;
    const auto whole = [](double value) {
        constexpr double limit = 1e15;  // far beyond any record, and exact in 64 bits
        // Converting a double outside the integer's range is undefined, hence the clamp before the
        // cast.
        return static_cast<std::int64_t>(std::clamp(value, -limit, limit));
    };
    return {whole(std::floor(left)), whole(std::floor(top)), whole(std::ceil(left + extents.width)),
            whole(std::ceil(top + extents.height)), text.color};
}

}  // namespace

VectorSurface::VectorSurface(std::int32_t width, std::int32_t height) noexcept {
    if (width > 0 && height > 0 && width <= maxRecordSide && height <= maxRecordSide) {
        // Running out of memory here leaves record_ null and failed_ set, so the surface draws
        // nothing but reports it.
        record([&] { record_ = std::make_shared<ShapeRecord>(width, height); });
    }
}

ShapeRecord& VectorSurface::ownRecord() {
    // A count above one means a copy elsewhere still refers to this record; adding to it in place
    // would change what that copy draws.
    if (record_.use_count() > 1) {
        record_ = std::make_shared<ShapeRecord>(*record_);
    }
    return *record_;
}

// The renderer draws within calls that must not throw; a shape that cannot be kept is
// not silently left out of a document, which is refused instead.
template <typename Step>
void VectorSurface::record(Step step) noexcept {
    // Only std::bad_alloc is expected from a step: anything else would leave a noexcept function
    // and end the program.
    try {
        step();
    } catch (const std::bad_alloc&) {
        failed_ = true;
    }
}

void VectorSurface::fillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                             ColorRef color) {
    if (!record_ || width <= 0 || height <= 0) {
        return;
    }
    // The far edges are summed in 64 bits, as x + width can pass the 32-bit range.
    const FillShape fill = clipped(FillShape{x, y, std::int64_t{x} + width, std::int64_t{y} + height, color},
                                   bounds());
    if (!fill.empty()) {
        record([&] { ownRecord().add(fill); });
    }
}

Font VectorSurface::createFont(const FontRequest& request) {
    Font font = VectorFont::create(request);
    failed_ = failed_ || !font.holdsObject();
    return font;
}

Font* VectorSurface::selectFont(Font* font) { return std::exchange(font_, font); }

void VectorSurface::setTextColor(ColorRef color) { textColor_ = color; }

void VectorSurface::setTransparentText() {}

void VectorSurface::drawText(std::int32_t x, std::int32_t y, std::string_view text) {
    if (!record_ || font_ == nullptr) {
        return;
    }
    // A font object of another kind of surface fails the cast, and its text is not drawn.
    if (const auto* font = dynamic_cast<const VectorFont*>(font_->object())) {
        record([&] {
            TextShape shape = font->shapeOf(x, y, text, textColor_);
            // The glyph test comes first because inkBox reads the first glyph. Text that is partly
            // outside is kept whole; the clip set at replay cuts it.
            if (!shape.glyphs.empty() && !clipped(inkBox(shape), bounds()).empty()) {
                ownRecord().add(std::move(shape));
            }
        });
    }
}

void VectorSurface::releaseFont(Font& font) {
    // Deselected before its object goes, so that drawText cannot reach a deleted font.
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
    if (!record_ || width <= 0 || height <= 0 || destination == nullptr || !destination->record_) {
        return;
    }
    // Passed on before the clip is tested, so even a copy that adds no shape carries the source's
    // failure.
    destination->failed_ = destination->failed_ || failed_;
    // The shift from source to target coordinates: with x 100 and srcX 30 it is 70. A source 50
    // wide then covers 70 to 120, and a requested 100 to 160 is cut to 100 to 120.
    const std::int64_t dx = std::int64_t{x} - srcX;
    const std::int64_t dy = std::int64_t{y} - srcY;
    const FillShape movedSource{dx, dy, dx + record_->width(), dy + record_->height(), 0};
    const FillShape clip = clipped(clipped(FillShape{x, y, std::int64_t{x} + width, std::int64_t{y} + height, 0},
                                           movedSource),
                                   destination->bounds());
    if (clip.empty()) {
        return;
    }
    // Taken before the destination's record is copied for writing, so that a copy onto
    // itself draws what the surface held before it.
    std::shared_ptr<const ShapeRecord> source = record_;
    // In a copy onto itself this second reference makes ownRecord() write to a fresh record;
    // otherwise the record would come to hold itself.
    destination->record([&] { destination->ownRecord().add(CopyShape{std::move(source), clip, dx, dy}); });
}

// Copies already made keep the record alive through their own references, and failed_ stays as it
// was.
void VectorSurface::releaseImage() { record_.reset(); }

void VectorSurface::paint(cairo_t* canvas) const noexcept {
    if (!record_) {
        return;
    }
    cairo_save(canvas);
    // Set between save and restore, so the caller's canvas gets its own clip back.
    clipTo(canvas, bounds());
    record_->replay(canvas);
    cairo_restore(canvas);
}

FillShape VectorSurface::bounds() const noexcept { return FillShape{0, 0, record_->width(), record_->height(), 0}; }

}  // namespace barcode
