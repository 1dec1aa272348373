#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "catalogue/Characters.h"

namespace barcode::code39 {

// Element patterns of the symbol characters, nine elements each: bars at the even
// positions, spaces at the odd ones, "0" narrow and "1" wide, three of the nine wide.
// The order is the renderer's own character index (see characterIndex), not the
// check-value order; slot 0 is no character.
inline constexpr std::array<std::string_view, 45> elementPatterns = {
    "",
    "000110100",  // 1  "0"
    "100100001",  // 2  "1"
    "001100001",  // 3  "2"
    "101100000",  // 4  "3"
    "000110001",  // 5  "4"
    "100110000",  // 6  "5"
    "001110000",  // 7  "6"
    "000100101",  // 8  "7"
    "100100100",  // 9  "8"
    "001100100",  // 10 "9"
    "100001001",  // 11 "A"
    "001001001",  // 12 "B"
    "101001000",  // 13 "C"
    "000011001",  // 14 "D"
    "100011000",  // 15 "E"
    "001011000",  // 16 "F"
    "000001101",  // 17 "G"
    "100001100",  // 18 "H"
    "001001100",  // 19 "I"
    "000011100",  // 20 "J"
    "100000011",  // 21 "K"
    "001000011",  // 22 "L"
    "101000010",  // 23 "M"
    "000010011",  // 24 "N"
    "100010010",  // 25 "O"
    "001010010",  // 26 "P"
    "000000111",  // 27 "Q"
    "100000110",  // 28 "R"
    "001000110",  // 29 "S"
    "000010110",  // 30 "T"
    "110000001",  // 31 "U"
    "011000001",  // 32 "V"
    "111000000",  // 33 "W"
    "010010001",  // 34 "X"
    "110010000",  // 35 "Y"
    "011010000",  // 36 "Z"
    "010000101",  // 37 "-"
    "000101010",  // 38 "%"
    "010101000",  // 39 "$"
    "010010100",  // 40 "*"
    "110000100",  // 41 "."
    "010100010",  // 42 "/"
    "010001010",  // 43 "+"
    "011000100",  // 44 space
};

inline constexpr std::int32_t firstIndex = 1;
inline constexpr std::int32_t lastIndex = 44;

// characterIndex of a byte that has no symbol character.
inline constexpr std::int32_t notEncodable = 0;

// What a byte without a symbol character is drawn and printed as.
inline constexpr char standIn = '0';

// The renderer's index (1 to 44) of an upper-case character, or notEncodable.
// Lower case is not folded here: the encoder upper-cases its text first.
constexpr std::int32_t characterIndex(char c) noexcept {
    if (isDigit(c)) {
        return c - '0' + 1;
    }
    if (isUpperLetter(c)) {
        return c - 'A' + 11;
    }
    switch (c) {
        case '-': return 37;
        case '%': return 38;
        case '$': return 39;
        case '*': return 40;
        case '.': return 41;
        case '/': return 42;
        case '+': return 43;
        case ' ': return 44;
        default: return notEncodable;
    }
}

// The one-module gap between symbol characters.
inline constexpr std::int64_t gapModules = 1;

}  // namespace barcode::code39
