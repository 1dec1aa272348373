#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "catalogue/TextConstants.h"

namespace barcode {

// Character tests take the byte as a signed 8-bit value, so bytes from 0x80 up are
// never digits or letters.
constexpr bool isDigit(char c) noexcept {
    const auto s = static_cast<signed char>(c);
    return s >= '0' && s <= '9';
}
constexpr bool isUpperLetter(char c) noexcept {
    const auto s = static_cast<signed char>(c);
    return s >= 'A' && s <= 'Z';
}
constexpr bool isLowerLetter(char c) noexcept {
    const auto s = static_cast<signed char>(c);
    return s >= 'a' && s <= 'z';
}
constexpr int digitValue(char c) noexcept { return c - '0'; }

// Codabar's start and stop characters: A, B, C and D, of either case.
constexpr bool isCodabarStartStop(char c) noexcept {
    const auto s = static_cast<signed char>(c);
    return (s >= 'A' && s <= 'D') || (s >= 'a' && s <= 'd');
}

// A Codabar text that begins and ends with a start or stop character carries its own;
// any other is given them by the encoder.
constexpr bool carriesCodabarStartStop(std::string_view text) noexcept {
    return text.size() >= 2 && isCodabarStartStop(text.front()) && isCodabarStartStop(text.back());
}

// The first `length` characters of text followed by pad, with every non-digit replaced
// by digitFiller. pad must hold at least `length` characters.
inline std::string paddedDigits(std::string_view text, std::string_view pad, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const char c = i < text.size() ? text[i] : pad[i - text.size()];
        if (isDigit(c)) {
            out.push_back(c);
        } else {
            out.append(digitFiller);
        }
    }
    return out;
}

}  // namespace barcode
