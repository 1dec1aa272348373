#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "surface/DrawSurface.h"

namespace barcode {

// Where an image's pixels come from. Allocated: the allocator, which hands the memory of
// an image just freed to the next, for callers that make image after image. Mapped: a
// mapping of their own with every page in place from the start (PopulatedPages.h), for
// an image made once, whose pages would otherwise each fault as the paint first reaches
// them.
enum class PixelMemory { Allocated, Mapped };

// Gives back an image's pixels: mappedBytes is the mapping's length for Mapped ones, 0
// for Allocated ones.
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
    RasterImage(std::int32_t width, std::int32_t height, PixelMemory memory = PixelMemory::Allocated) noexcept;

    // The same, but with the pixels as the allocator hands them out: for a caller that
    // writes every pixel before it reads any, and so saves clearing them first. (Mapped
    // pixels come zeroed either way.)
    [[nodiscard]] static RasterImage uninitialized(std::int32_t width, std::int32_t height,
                                                   PixelMemory memory = PixelMemory::Allocated) noexcept;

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
    RasterImage(std::int32_t width, std::int32_t height, Contents contents, PixelMemory memory) noexcept;

    std::unique_ptr<std::uint32_t[], PixelRelease> pixels_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

}  // namespace barcode
