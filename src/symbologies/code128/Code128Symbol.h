#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "catalogue/EncodedSymbol.h"

namespace barcode::code128 {

// One item of a message: a byte (0 to 255) or a function character.
using Item = std::int16_t;
inline constexpr Item fnc1Item = 257;
inline constexpr Item fnc2Item = 258;
inline constexpr Item fnc3Item = 259;
inline constexpr Item fnc4Item = 260;

// The symbol values of items from the start character on, check and stop character
// excepted: the fewest that hold them.
[[nodiscard]] std::vector<int> symbolValues(std::span<const Item> items);

// What a reader makes of values (start character first): the bytes, FNC4 applied, FNC1
// as GS except in first place; FNC2 and FNC3 report nothing.
[[nodiscard]] std::string readerData(std::span<const int> values);

// The modules of values with their check character and the stop pattern.
[[nodiscard]] ModuleString modulesOf(std::span<const int> values);

}  // namespace barcode::code128
