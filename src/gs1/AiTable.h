#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "gs1/AiTable.generated.h"

namespace barcode::gs1 {

enum class CharacterSet : std::uint8_t {
    Numeric,  // digits
    Cset82,   // the 82 printable characters of GS1 data
    Cset39,   // digits, capitals and # - /
    Cset64,   // base64url with its = padding
};

// One part of an AI's data field, which takes the next minLength to maxLength characters.
struct AiComponent {
    CharacterSet characters = CharacterSet::Numeric;
    std::uint8_t minLength = 0;
    std::uint8_t maxLength = 0;
    bool optional = false;  // may be left out once the data is used up
    std::array<Linter, 3> linters{};
};

// One entry of the dictionary: an AI or a range of AIs of the same number of digits.
struct AiEntry {
    std::string_view first;
    std::string_view last;
    bool predefinedLength = false;  // takes no FNC1 separator after it
    std::uint8_t componentCount = 0;
    std::array<AiComponent, 5> components{};
    // Each space-separated group must be met by one of its comma-separated
    // alternatives, an alternative being AIs joined by '+' ('n' in a pattern stands
    // for any digit).
    std::string_view companions;
    // Comma-separated AIs or patterns that must not appear beside this one.
    std::string_view excludes;
    std::string_view title;
};

extern const std::string_view dictionaryRelease;
extern const std::array<AiEntry, aiTableSize> aiTable;

[[nodiscard]] std::string_view linterName(Linter linter) noexcept;

// The entry covering ai (two to four digits); nullptr when the dictionary has none.
[[nodiscard]] const AiEntry* findAi(std::string_view ai) noexcept;

}  // namespace barcode::gs1
