#pragma once

#include <cstdint>

namespace barcode {

// A colour laid out as 0x00BBGGRR.
using ColorRef = std::uint32_t;

// Pixel rectangle, y growing downward. The right and bottom edges are exclusive.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace barcode
