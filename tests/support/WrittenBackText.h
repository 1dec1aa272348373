#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/SymbologyRecord.h"

namespace barcode::testing {

// The renderer's text after a draw of `symbology` for `text`, by the text rules of its
// record: the EAN/UPC symbologies pad with their pad text, cut to their data length and
// replace every non-digit (bytes from 0x80 up included) by digitFiller, the prefixed
// EAN-13 putting its prefix in front of a text that does not begin with it; every other
// symbology leaves the text as it was given. Written apart from the encoders, so that
// the tests and fuzzers can hold them to it.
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
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    if (record == nullptr || !record->dataLength) {
        return std::string(text);
    }
    const std::size_t length = *record->dataLength;
    const std::string_view prefix = record->fixedPrefix;
    if (prefix.empty() || text.starts_with(prefix)) {
        return digitsOfLength(text, length, record->pad);
    }
    return digitsOfLength(std::string(prefix).append(text.substr(0, length)), length, record->pad);
}

}  // namespace barcode::testing
