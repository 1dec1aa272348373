#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "surface/DrawSurface.h"
#include "surface/Geometry.h"
#include "surface/vector/CairoHandles.h"

namespace barcode {

// Records what it is given as shapes in its pixels' coordinates: fills as rectangles on
// whole pixels, side-by-side fills of one colour as one rectangle, text as the outlines
// of its glyphs. Copies hand the recording on, still
// as shapes, and a document is made by painting the recording of a whole page onto it,
// so that every coordinate in the file is a whole pixel under one scale. Holds no pixels.
class VectorSurface final : public DrawSurface {
public:
    // A surface that draws nothing.
    VectorSurface() noexcept;
    // A surface recording into width x height pixels; one that draws nothing when either
    // is not positive or cairo cannot record.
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
    // Paints the recording's part from (srcX, srcY) onto target at (x, y), clipped to
    // width x height and to the recording's bounds; a negative or zero size copies
    // nothing, and so does a surface that records nothing or a target that is not a
    // vector surface. What the recording left transparent leaves target as it was.
    void copyTo(DrawSurface& target, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height, std::int32_t srcX, std::int32_t srcY) override;
    // Lets go of what the surface draws into: from then on it draws nothing.
    void releaseImage() override;
    [[nodiscard]] PixelView pixels() noexcept override { return {}; }

    // Paints everything recorded onto canvas, one pixel to one unit of its user space.
    void paint(cairo_t* canvas) noexcept;

private:
    // A fill not yet recorded, in 64 bits so that the fills after it can join it.
    struct PendingFill {
        std::int64_t left = 0;
        std::int64_t top = 0;
        std::int64_t right = 0;
        std::int64_t bottom = 0;
        ColorRef color = 0;
    };

    // Records the waiting fill, if any. Every drawing call but a fill that joins it
    // records it first, so that the recording keeps the order of the calls.
    void recordPendingFill() noexcept;

    CairoSurface recording_;
    CairoCanvas canvas_;
    // EAN and UPC bars arrive one module at a time. Rasterisers smooth the edges of
    // every shape on its own, so neighbouring rectangles would show the background
    // through the seam between them; one rectangle per bar has no seam.
    std::optional<PendingFill> pending_;
    Font* font_ = nullptr;
    ColorRef textColor_ = 0;
};

}  // namespace barcode
