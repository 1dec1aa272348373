#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "surface/DrawSurface.h"

namespace barcode {

// Gives back an image's pixels. Large images are mapped rather than allocated (see the
// constructor); mappedBytes is then the mapping's length.
struct PixelRelease {
    std::size_t mappedBytes = 0;
    void operator()(std::uint32_t* pixels) const noexcept;
};

// Owns width x height 32-bit pixels, all zero (fully transparent) when made. A request
// that is not positive, exceeds kMaxImageBytes or cannot be allocated gives an empty
// image; nothing is thrown.
class RasterImage {
public:
    RasterImage() noexcept = default;
    RasterImage(std::int32_t width, std::int32_t height) noexcept;

    // The same, but with the pixels as the allocator hands them out: for a caller that
    // writes every pixel before it reads any, and so saves clearing them first.
    [[nodiscard]] static RasterImage uninitialized(std::int32_t width, std::int32_t height) noexcept;

    [[nodiscard]] static constexpr bool fitsBound(std::int64_t width, std::int64_t height) noexcept {
        constexpr std::int64_t pixelBytes = sizeof(std::uint32_t);
        return width > 0 && height > 0 && width <= kMaxImageBytes / pixelBytes &&
               height <= kMaxImageBytes / pixelBytes / width;
    }

    [[nodiscard]] bool empty() const noexcept { return pixels_ == nullptr; }
    [[nodiscard]] std::int32_t width() const noexcept { return width_; }
    [[nodiscard]] std::int32_t height() const noexcept { return height_; }
    [[nodiscard]] PixelView view() noexcept { return {pixels_.get(), width_, height_, width_}; }

private:
    enum class Contents { Zero, Unset };
    RasterImage(std::int32_t width, std::int32_t height, Contents contents) noexcept;

    std::unique_ptr<std::uint32_t[], PixelRelease> pixels_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

}  // namespace barcode
