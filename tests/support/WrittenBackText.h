#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "renderer/TextConstants.h"

namespace barcode::testing {

// The renderer's text after a draw of `symbology` for `text`, by the text rules: the
// EAN/UPC symbologies pad with their pad text, cut to their data length and replace
// every non-digit (bytes from 0x80 up included) by digitFiller, the prefixed EAN-13
// putting ean13Prefix in front of a text that does not begin with it; every other
// symbology leaves the text as it was given. Written independently of the encoders, so
// that the tests and fuzzers can hold them to it.
inline std::string digitsOfLength(std::string_view text, std::size_t length, std::string_view pad) {
    std::string cleaned(text.substr(0, length));
    cleaned.append(pad);
    cleaned.resize(length);
    for (char& c : cleaned) {
        if (c < '0' || c > '9') {
            c = digitFiller.front();
        }
    }
    return cleaned;
}

inline std::string writtenBackText(std::int32_t symbology, std::string_view text) {
    switch (symbology) {
        case 0: return digitsOfLength(text, 11, longPad);
        case 1:
        case 3: return digitsOfLength(text, 7, shortPad);
        case 2: return digitsOfLength(text, 12, longPad);
        case 6:
            if (text.starts_with(ean13Prefix)) {
                return digitsOfLength(text, 12, longPad);
            }
            return digitsOfLength(std::string(ean13Prefix).append(text.substr(0, 12)), 12, longPad);
        default: return std::string(text);
    }
}

}  // namespace barcode::testing
