#include "surface/raster/RasterImage.h"

#include <cstddef>

namespace barcode {

RasterImage::RasterImage(std::int32_t width, std::int32_t height) noexcept
    : RasterImage(width, height, Contents::Zero) {}

RasterImage RasterImage::uninitialized(std::int32_t width, std::int32_t height) noexcept {
    return RasterImage(width, height, Contents::Unset);
}

// calloc and malloc rather than new[]: they report failure by a null pointer, and large
// zeroed blocks come straight from zeroed pages instead of being cleared pixel by pixel.
RasterImage::RasterImage(std::int32_t width, std::int32_t height, Contents contents) noexcept {
    if (!fitsBound(width, height)) {
        return;
    }
    const auto count = static_cast<std::size_t>(std::int64_t{width} * height);
    void* const block = contents == Contents::Zero ? std::calloc(count, sizeof(std::uint32_t))
                                                   : std::malloc(count * sizeof(std::uint32_t));
    pixels_.reset(static_cast<std::uint32_t*>(block));
    if (pixels_) {
        width_ = width;
        height_ = height;
    }
}

}  // namespace barcode
