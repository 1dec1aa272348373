#include "surface/raster/RasterImage.h"

#include <cstddef>

namespace barcode {

// calloc rather than new[]: it reports failure by a null pointer, and large blocks come
// straight from zeroed pages instead of being cleared pixel by pixel.
RasterImage::RasterImage(std::int32_t width, std::int32_t height) noexcept {
    if (!fitsBound(width, height)) {
        return;
    }
    const auto count = static_cast<std::size_t>(std::int64_t{width} * height);
    pixels_.reset(static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t))));
    if (pixels_) {
        width_ = width;
        height_ = height;
    }
}

}  // namespace barcode
