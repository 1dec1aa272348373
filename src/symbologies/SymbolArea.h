#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "surface/Geometry.h"

namespace barcode {

// The width and height of an area in 64 bits, and the module width of a symbol of
// `modules` modules across it: nothing when the symbol needs more than one pixel per
// module than the area has, or when the area's extent lies beyond 32 bits, where no
// fillRect could span its bars.
struct SymbolArea {
    std::int64_t width;
    std::int64_t height;
    std::int64_t module;
};

inline std::optional<SymbolArea> symbolArea(const Rect& area, std::int64_t modules) noexcept {
    const std::int64_t width = std::int64_t{area.right} - area.left;
    const std::int64_t height = std::int64_t{area.bottom} - area.top;
    constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
    if (width > int32Max || height > int32Max || modules <= 0 || width / modules < 1) {
        return std::nullopt;
    }
    return SymbolArea{width, height, width / modules};
}

}  // namespace barcode
