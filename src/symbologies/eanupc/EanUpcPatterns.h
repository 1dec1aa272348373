#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace barcode::eanupc {

// Guard bar patterns, one character per module.
inline constexpr std::string_view normalGuard = "101";
inline constexpr std::string_view centreGuard = "01010";
inline constexpr std::string_view specialGuard = "010101";

using DigitPatterns = std::array<std::string_view, 10>;

// Number set A: odd parity, left half.
inline constexpr DigitPatterns numberSetA = {
    "0001101", "0011001", "0010011", "0111101", "0100011",
    "0110001", "0101111", "0111011", "0110111", "0001011",
};
// Number set B: even parity, left half (set C read right to left).
inline constexpr DigitPatterns numberSetB = {
    "0100111", "0110011", "0011011", "0100001", "0011101",
    "0111001", "0000101", "0010001", "0001001", "0010111",
};
// Number set C: right half (set A with bars and spaces exchanged).
inline constexpr DigitPatterns numberSetC = {
    "1110010", "1100110", "1101100", "1000010", "1011100",
    "1001110", "1010000", "1000100", "1001000", "1110100",
};

// Number sets of the six left-half digits of EAN-13, by leading digit: "A" takes
// number set A, "B" number set B.
inline constexpr DigitPatterns ean13Parity = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
    "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA",
};

// Parities of the six UPC-E digits by check digit, number system 0: "e" even (number
// set B), "o" odd (number set A). Number system 1 exchanges every parity.
inline constexpr DigitPatterns upcEParitySystem0 = {
    "eeeooo", "eeoeoo", "eeooeo", "eeoooe", "eoeeoo",
    "eooeeo", "eoooee", "eoeoeo", "eoeooe", "eooeoe",
};
inline constexpr DigitPatterns upcEParitySystem1 = {
    "oooeee", "ooeoee", "ooeeoe", "ooeeeo", "oeooee",
    "oeeooe", "oeeeoo", "oeoeoe", "oeoeeo", "oeeoeo",
};

constexpr bool isDigitValue(std::int32_t digit) noexcept { return digit >= 0 && digit <= 9; }

// Replaces out with the digit's piece of table; a digit outside 0..9 leaves out empty.
inline void assignDigitPiece(const DigitPatterns& table, std::int32_t digit, std::string& out) {
    if (isDigitValue(digit)) {
        out.assign(table[static_cast<std::size_t>(digit)]);
    } else {
        out.clear();
    }
}

}  // namespace barcode::eanupc
