#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "surface/DrawSurface.h"
#include "surface/Geometry.h"
#include "surface/raster/CoverageBlend.h"
#include "surface/raster/RasterFont.h"
#include "surface/raster/RasterImage.h"

namespace barcode {

// Draws into 32-bit pixels stored as ColorRef | 0xFF000000. A surface either wraps
// pixels that someone else owns (a host's buffer, or an image kept elsewhere), or is an
// off-screen surface made by createCompatibleSurface, which owns its image until
// releaseImage. Text is always drawn transparently, blended by glyph coverage. The
// fills on an off-screen image reach its pixels when they are next used: by drawText,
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
    // Clipped to the bounds of both images; a negative or zero size copies nothing.
    void copyTo(DrawSurface& target, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height, std::int32_t srcX, std::int32_t srcY) override;
    void releaseImage() override;
    [[nodiscard]] PixelView pixels() noexcept override;

private:
    // A fill clipped to the image: columns [left, left + width), rows [top, bottom).
    struct PendingFill {
        std::int32_t left;
        std::int32_t width;
        std::int32_t top;
        std::int32_t bottom;
        std::uint32_t pixel;
    };
    // Rows of this many bytes at most are filled together, so that they stay in the
    // first-level cache while every waiting fill crosses them.
    static constexpr std::int64_t fillBandBytes = 16 * 1024;
    static constexpr std::size_t maxPendingFills = 512;

    void selectNewImage(RasterImage image) noexcept;
    [[nodiscard]] bool ownsImage() const noexcept { return !image_.empty(); }
    [[nodiscard]] std::int64_t rowsPerBand() const noexcept;
    void fillBand(const PendingFill& fill, std::int64_t top, std::int64_t bottom) noexcept;
    void flushFills() noexcept;
    void flushRows(std::int64_t top, std::int64_t bottom) noexcept;
    std::optional<std::uint32_t> settleRows(std::int64_t top, std::int64_t bottom) noexcept;
    [[nodiscard]] RowSpan roomToKeepRowsOutside(std::int64_t top, std::int64_t bottom) const noexcept;
    // Rows [top, bottom) that take the same waiting fills: those of [base, end) that
    // reach them. When based, base covers whole rows, so the rows end alike; when plain
    // as well, base is the only fill over them.
    struct RowRun {
        std::int64_t top = 0;
        std::int64_t bottom = 0;
        std::size_t base = 0;
        std::size_t end = 0;
        bool based = false;
        bool plain = false;

        [[nodiscard]] bool alike() const noexcept { return based && !plain && bottom - top > 1; }
    };
    [[nodiscard]] RowRun runAt(std::int64_t top, std::int64_t limit) const noexcept;
    void composeFirstRow(const RowRun& run) noexcept;
    void applyRun(const RowRun& run, std::int64_t top, std::int64_t bottom) noexcept;
    // The pixel every applied row ends as, if they all end as one.
    std::optional<std::uint32_t> applyRows(std::int64_t top, std::int64_t bottom) noexcept;
    void keepRowsOutside(std::int64_t top, std::int64_t bottom) noexcept;

    PixelView selected_;
    PixelView kept_;
    RasterImage image_;
    // Fills on an image of our own wait until its pixels are next read or drawn over
    // with text, then go out row band by row band: a symbol's bars are many narrow,
    // tall fills, which filled one by one would each walk the whole height of the image
    // through the cache.
    // Left uninitialised: a surface is made for every draw, and only the first
    // pendingCount_ entries are ever read.
    std::array<PendingFill, maxPendingFills> pending_;
    std::size_t pendingCount_ = 0;
    RowSpan settledRows_;  // rows that no fill waits for
    PlainBackground plain_;  // settled rows of one colour, for the text drawn over them
    Font* font_ = nullptr;
    ColorRef textColor_ = 0;
};

}  // namespace barcode
