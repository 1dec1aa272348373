#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/EncodedSymbol.h"

namespace barcode {

struct Itf14Options {
    // A wide element in half narrow elements: 4 for 2:1, 5 for 2.5:1, 6 for 3:1.
    std::int32_t wideHalves = 5;
    BearerStyle bearer = BearerStyle::Frame;
    std::int32_t bearerModules = 5;
};

struct Itf14Problem {
    enum class Kind : std::uint8_t { Length, Character, CheckDigit, Ratio };
    Kind kind = Kind::Length;
    std::size_t position = 0;  // 1-based; 0 for the whole text or an option
    std::string found;
    std::string expected;

    friend bool operator==(const Itf14Problem&, const Itf14Problem&) = default;
};

// One line, e.g. "check digit 5 does not match, expected 3".
[[nodiscard]] std::string sentence(const Itf14Problem& problem);

struct Itf14Encoding {
    EncodedSymbol symbol;  // no modules when there is a problem
    std::optional<Itf14Problem> problem;
};

// An ITF-14 symbol of a GTIN-14: 13 digits get their check digit, 14 must carry the
// right one. `modules` counts half narrow elements (unitsPerModule 2), so a narrow
// element is 2 characters and a wide one wideHalves; the painter gives each character
// the same whole number of pixels, which keeps the ratio exact. Bearers are in narrow
// elements. `printed` and `data` are the 14 digits.
[[nodiscard]] Itf14Encoding encodeItf14(std::string_view text, const Itf14Options& options = {});

}  // namespace barcode
