/*
 * Obtains and gives back the pixel memory of an image. Both ways of making a sized image end in
 * the private constructor, which sets the sides only once it holds memory. The release object kept
 * beside the pointer records whether to unmap or free.
 */
#include "surface/raster/RasterImage.h"

#include <cstddef>

#include "platform/PopulatedPages.h"

namespace barcode {

void PixelRelease::operator()(std::uint32_t* pixels) const noexcept {
    if (mappedBytes > 0) {
        unmapPages(pixels, mappedBytes);
    } else {
        std::free(pixels);
    }
}

RasterImage::RasterImage(std::int32_t width, std::int32_t height, PixelMemory memory) noexcept
    : RasterImage(width, height, Contents::Zero, memory) {}

RasterImage RasterImage::uninitialized(std::int32_t width, std::int32_t height, PixelMemory memory) noexcept {
    return RasterImage(width, height, Contents::Unset, memory);
}

// calloc and malloc rather than new[]: they report failure by a null pointer. A mapping
// comes zeroed, which serves either contents.
RasterImage::RasterImage(std::int32_t width, std::int32_t height, Contents contents, PixelMemory memory) noexcept {
    if (!fitsBound(width, height)) {
        return;
    }
    // The product is formed in 64 bits, as two 32-bit sides can multiply past 32.
    const auto count = static_cast<std::size_t>(std::int64_t{width} * height);
    const std::size_t bytes = count * sizeof(std::uint32_t);
    if (memory == PixelMemory::Mapped) {
        pixels_ = {static_cast<std::uint32_t*>(mapPopulatedPages(bytes)), PixelRelease{bytes}};
    } else {
        void* const block = contents == Contents::Zero ? std::calloc(count, sizeof(std::uint32_t)) : std::malloc(bytes);
        // reset() leaves mappedBytes at 0 in the release object, so this block goes to std::free.
        pixels_.reset(static_cast<std::uint32_t*>(block));
    }
    if (pixels_) {
        width_ = width;
        height_ = height;
    }
}

}  // namespace barcode
