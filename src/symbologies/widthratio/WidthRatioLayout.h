#pragma once

#include <cstdint>

namespace barcode {

// Pixel layout of one width-ratio symbol; module 0 means it does not fit its area.
// Once the area's extent fits 32 bits, the module width is at least 1 and the area is
// high enough for the text, every value lies inside the area and fits 32 bits even
// where the products that lead to it do not.
struct WidthRatioLayout {
    std::int32_t module = 0;
    std::int32_t fontHeight = 0;
    std::int32_t fontWidth = 0;
    std::int32_t left = 0;  // x of the first bar
    std::int32_t barTop = 0;
    std::int32_t barHeight = 0;
    std::int32_t textTop = 0;
};

}  // namespace barcode
