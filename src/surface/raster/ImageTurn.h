#pragma once

#include <cstdint>

#include "surface/raster/RasterImage.h"

namespace barcode {

// A turn of a whole image, clockwise as it is viewed.
enum class Rotation : std::int32_t {
    None = 0,
    Quarter = 90,
    Half = 180,
    ThreeQuarters = 270,
};

// Whether degrees is one of the turns: 0, 90, 180 or 270.
[[nodiscard]] constexpr bool isRotation(std::int64_t degrees) noexcept {
    return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270;
}

// Whether the turn swaps an image's width and height.
[[nodiscard]] constexpr bool swapsSides(Rotation rotation) noexcept {
    return rotation == Rotation::Quarter || rotation == Rotation::ThreeQuarters;
}

// image turned by rotation, pixel for pixel; image itself for Rotation::None, and an
// empty image when the turned one cannot be allocated.
[[nodiscard]] RasterImage turnedImage(RasterImage image, Rotation rotation) noexcept;

}  // namespace barcode
