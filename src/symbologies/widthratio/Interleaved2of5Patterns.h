#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "renderer/TextConstants.h"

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

// Start: narrow bar, narrow space, narrow bar, narrow space. Stop: wide bar, narrow
// space, narrow bar. A digit pair: five bars and five spaces, two of each wide.
inline constexpr std::int64_t startModules = 4;
inline constexpr std::int64_t stopModules = 4;
inline constexpr std::int64_t pairModules = 14;
inline constexpr std::int64_t digitModules = pairModules / 2;

// Modules of a symbol of `digits` digits (an even count), start and stop included.
// Saturates instead of overflowing, so a text of any length yields a count that a
// pixel width can be divided by.
constexpr std::int64_t moduleCount(std::size_t digits) noexcept {
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    constexpr auto maxDigits = static_cast<std::size_t>((limit - startModules - stopModules) / digitModules);
    if (digits > maxDigits) {
        return limit;
    }
    return static_cast<std::int64_t>(digits) * digitModules + startModules + stopModules;
}

}  // namespace barcode::interleaved2of5
