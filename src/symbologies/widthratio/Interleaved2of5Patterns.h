#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "catalogue/TextConstants.h"

namespace barcode::interleaved2of5 {

// The table below writes wide elements as '1'; the encoder recognises them through
// wideElementMark, so the two must agree.
static_assert(wideElementMark == "1");

// Element widths of each digit, five elements with two of them wide: "0" narrow,
// wideElementMark wide. Indexed by the digit's value.
inline constexpr std::array<std::string_view, 10> digitPatterns = {
    "00110",  // 0
    "10001",  // 1
    "01001",  // 2
    "11000",  // 3
    "00101",  // 4
    "10100",  // 5
    "01100",  // 6
    "00011",  // 7
    "10010",  // 8
    "01010",  // 9
};

// The one selector interleaved2of5Pattern answers: the pattern of a single digit.
inline constexpr std::int32_t digitPatternSelector = 1;

}  // namespace barcode::interleaved2of5
