#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "gs1/AiTable.h"
#include "gs1/ElementString.h"

namespace barcode::gs1 {

// The data of one element checked against its dictionary entry: length, character set
// and the linters this library implements. positions holds the 1-based position in the
// text of each data character and then of the character after the data (escapes make
// the two differ), so that each problem points at its character.
void checkField(const AiEntry& entry, std::string_view ai, std::string_view data,
                std::span<const std::size_t> positions, std::vector<Problem>& problems);

// The dictionary's format of entry, e.g. "N13 [X..17]".
[[nodiscard]] std::string formatOf(const AiEntry& entry);

}  // namespace barcode::gs1
