#pragma once

#include <cstddef>
#include <cstdint>

#include "surface/DrawSurface.h"
#include "surface/Geometry.h"

namespace barcode {

// 8-bit coverage values, row 0 at the top.
struct CoverageMap {
    const std::uint8_t* data = nullptr;
    std::int32_t width = 0;
    std::int32_t rows = 0;
    std::ptrdiff_t pitch = 0;
};

// Composites color over the pixels of target with the coverage placed at (left, top),
// clipped to target. Pixels under zero coverage keep their exact value.
void blendCoverage(const PixelView& target, std::int64_t left, std::int64_t top,
                   const CoverageMap& coverage, ColorRef color) noexcept;

}  // namespace barcode
