#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "surface/DrawSurface.h"
#include "surface/Geometry.h"
#include "surface/vector/ShapeRecord.h"

namespace barcode {

// Records what it is given as shapes in the coordinates of its width x height pixels,
// cut to them as a raster image would cut them: fills as rectangles on whole pixels, side-by-side fills of one colour as one
// rectangle, text as the outlines of its glyphs. A copy hands the source's record on,
// still as shapes, and a document is made by replaying the record of a whole page onto
// it. Holds no pixels.
class VectorSurface final : public DrawSurface {
public:
    // A surface that draws nothing.
    VectorSurface() noexcept = default;
    // A surface recording into width x height pixels; one that draws nothing when either
    // is not positive or beyond maxRecordSide.
    VectorSurface(std::int32_t width, std::int32_t height) noexcept;

    void fillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                  ColorRef color) override;
    using DrawSurface::createFont;
    Font createFont(const FontRequest& request) override;
    Font* selectFont(Font* font) override;
    void setTextColor(ColorRef color) override;
    // Text is always drawn transparently.
    void setTransparentText() override;
    void drawText(std::int32_t x, std::int32_t y, std::string_view text) override;
    void releaseFont(Font& font) override;
    std::unique_ptr<DrawSurface> createCompatibleSurface(std::int32_t width, std::int32_t height) override;
    // Draws what the source holds now from (srcX, srcY) onto target at (x, y), cut to
    // width x height and to the source's bounds; a negative or zero size copies
    // nothing, and so does a surface that records nothing or a target that is not a
    // vector surface. What the source left transparent leaves target as it was.
    void copyTo(DrawSurface& target, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height, std::int32_t srcX, std::int32_t srcY) override;
    // Lets go of the record: from then on the surface draws nothing.
    void releaseImage() override;
    [[nodiscard]] PixelView pixels() noexcept override { return {}; }

    // Draws everything recorded onto canvas, one pixel to one unit of its user space.
    void paint(cairo_t* canvas) const noexcept;

    // Memory ran out while recording into this surface or into one copied onto it, so
    // that it lacks shapes it was given. No drawing call throws.
    [[nodiscard]] bool failed() const noexcept { return failed_; }

private:
    [[nodiscard]] FillShape bounds() const noexcept;
    // The record to add to: the surface's own, copied first when a copy shares it.
    ShapeRecord& ownRecord();
    // Runs step, which adds to the record; when memory runs out the surface has failed.
    template <typename Step>
    void record(Step step) noexcept;

    std::shared_ptr<ShapeRecord> record_;
    bool failed_ = false;
    Font* font_ = nullptr;
    ColorRef textColor_ = 0;
};

}  // namespace barcode
