#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "surface/DrawSurface.h"
#include "surface/raster/RasterImage.h"

namespace barcode::testing {

// The raster surface's rules with nothing deferred and nothing clever: every call
// reaches every pixel it touches before it returns, one pixel at a time, with clipping
// done in 64 bits. Text is blended by the raster fonts themselves, told nothing about
// the background; copies lay the source over the target. What the raster surface draws must equal what this draws.
class ReferenceSurface final : public DrawSurface {
public:
    ReferenceSurface() noexcept = default;
    explicit ReferenceSurface(const PixelView& target) noexcept : selected_(target) {}

    void fillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                  ColorRef color) override;
    using DrawSurface::createFont;
    Font createFont(const FontRequest& request) override;
    Font* selectFont(Font* font) override;
    void setTextColor(ColorRef color) override { textColor_ = color; }
    void setTransparentText() override {}
    void drawText(std::int32_t x, std::int32_t y, std::string_view text) override;
    void releaseFont(Font& font) override { font.deleteObject(); }
    std::unique_ptr<DrawSurface> createCompatibleSurface(std::int32_t width, std::int32_t height) override;
    void copyTo(DrawSurface& target, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                std::int32_t srcX, std::int32_t srcY) override;
    void releaseImage() override;
    [[nodiscard]] PixelView pixels() noexcept override { return selected_; }

private:
    PixelView selected_;
    PixelView kept_;
    RasterImage image_;
    Font* font_ = nullptr;
    ColorRef textColor_ = 0;
};

}  // namespace barcode::testing
