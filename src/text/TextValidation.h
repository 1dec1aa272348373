#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/SymbologyRecord.h"

namespace barcode {

enum class TextProblemKind {
    WrongLength,    // expectedLength and actualLength are set
    BadCharacter,   // byte and position are set
    MissingPrefix,  // the text does not begin with ean13Prefix
};

// The first reason a text is not acceptable input for a symbology.
struct TextProblem {
    TextProblemKind kind{};
    CharacterSet allowed{};
    std::size_t expectedLength = 0;
    std::size_t actualLength = 0;
    unsigned char byte = 0;
    std::size_t position = 0;  // 1-based
};

// Empty when the text is valid for the symbology. Symbologies without rules of their
// own (every value outside 0 to 6, negative values included) accept any text.
std::optional<TextProblem> findTextProblem(std::string_view text, std::int32_t symbology) noexcept;

// As findTextProblem, and for the symbologies whose texts it accepts whatever they hold
// (Code 11, Codabar, MSI), also the first character the encoder draws as its filler,
// so that a user learns that the symbol carries other data than was typed.
std::optional<TextProblem> findEncodingProblem(std::string_view text, std::int32_t symbology) noexcept;

// 1 when the text is valid for the symbology, 0 when it is not.
std::int32_t isValidText(std::string text, std::int32_t symbology) noexcept;

// One line for a user, e.g. "expected 11 digits, got 10".
std::string describeTextProblem(const TextProblem& problem);

}  // namespace barcode
