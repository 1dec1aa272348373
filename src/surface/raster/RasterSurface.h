#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "surface/DrawSurface.h"
#include "surface/Geometry.h"
#include "surface/raster/FillScheduler.h"
#include "surface/raster/RasterFont.h"
#include "surface/raster/RasterImage.h"

namespace barcode {

// Draws into 32-bit pixels stored as ColorRef | 0xFF000000. A surface either wraps
// pixels that someone else owns (a host's buffer, or an image kept elsewhere), or is an
// off-screen surface made by createCompatibleSurface, which owns its image until
// releaseImage. Text is always drawn transparently, blended by glyph coverage. An
// off-screen image starts fully transparent: text over its transparent pixels keeps the
// glyph coverage as alpha, and copyTo lays its pixels over the target's, so that what
// nothing was drawn on leaves the target as it was. The fills on an off-screen image reach its pixels when they are next used: by drawText,
// copyTo or pixels(), which is what a view taken earlier shows only after that.
class RasterSurface final : public DrawSurface {
public:
    // A surface with no pixels: every drawing call draws nothing.
    RasterSurface() noexcept;
    // Draws into target, which must outlive the surface.
    explicit RasterSurface(const PixelView& target) noexcept;
    explicit RasterSurface(RasterImage& image) noexcept;

    void fillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                  ColorRef color) override;
    using DrawSurface::createFont;
    Font createFont(const FontRequest& request) override;
    Font* selectFont(Font* font) override;
    void setTextColor(ColorRef color) override;
    void setTransparentText() override;
    void drawText(std::int32_t x, std::int32_t y, std::string_view text) override;
    void releaseFont(Font& font) override;
    std::unique_ptr<DrawSurface> createCompatibleSurface(std::int32_t width, std::int32_t height) override;
    // Composites the pixels over target's, source over target with straight alpha: an
    // opaque pixel is copied exactly, one of alpha 0 leaves target's as it was. Clipped to
    // the bounds of both images; a negative or zero size copies nothing.
    void copyTo(DrawSurface& target, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height, std::int32_t srcX, std::int32_t srcY) override;
    void releaseImage() override;
    [[nodiscard]] PixelView pixels() noexcept override;

private:
    void selectNewImage(RasterImage image) noexcept;
    [[nodiscard]] bool ownsImage() const noexcept { return !image_.empty(); }
    void flushFills() noexcept;

    PixelView selected_;
    PixelView kept_;
    RasterImage image_;
    // Fills on an image of our own wait until its pixels are next read or drawn over
    // with text.
    FillScheduler scheduler_;
    Font* font_ = nullptr;
    ColorRef textColor_ = 0;
    // Every pixel of our own image is opaque: a fill has covered all of it since it was
    // made. A host's pixels are never taken to be.
    bool opaque_ = false;
};

}  // namespace barcode
