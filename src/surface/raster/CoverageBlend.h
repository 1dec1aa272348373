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

// What the owner of an image knows about part of it: rows [top, bottom) hold nothing but
// pixel from column inkedRight on. Text blended there moves inkedRight past itself.
struct PlainBackground {
    std::int64_t top = 0;
    std::int64_t bottom = 0;
    std::int64_t inkedRight = 0;
    std::uint32_t pixel = 0;

    [[nodiscard]] bool empty() const noexcept { return top >= bottom; }
};

// Composites color over the pixels of target with the coverage placed at (left, top),
// clipped to target. Pixels under zero coverage keep their exact value. plain, when
// given, spares looking at the pixels under coverage that falls within it, and is kept
// true.
void blendCoverage(const PixelView& target, std::int64_t left, std::int64_t top, const CoverageMap& coverage,
                   ColorRef color, PlainBackground* plain = nullptr) noexcept;

// Composites count source pixels over as many target pixels, source over target with
// straight alpha: an opaque source pixel replaces its target pixel exactly, one of alpha 0
// leaves it exactly as it was. The two runs may overlap.
void compositeOver(std::uint32_t* target, const std::uint32_t* source, std::int64_t count) noexcept;

}  // namespace barcode
