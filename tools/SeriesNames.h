#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace barcode {

// The file name of symbol `index` (from 0) of a series of `count`: every {text} in
// pattern becomes the symbol's text, every {index} the index zero-padded to the width
// of count - 1. The text is made safe as a name first: '/', control characters, every
// byte that is not valid UTF-8 and a leading '.' become '_', so a text can neither reach
// another folder nor hide a file, and every name shows as it is.
[[nodiscard]] std::string seriesFileName(std::string_view pattern, std::string_view text, std::uint32_t index,
                                         std::uint32_t count);

// What the placeholders of a batch's file names stand for.
struct BatchNameParts {
    std::string_view text;
    std::uint32_t index = 0;
    std::uint32_t count = 0;
    std::string_view name;    // {name}: the name the line gives, made safe as {text} is
    std::uint32_t line = 0;   // {line}: the number of its line, not padded
};

// As seriesFileName, with {name} and {line} too, which a series has none of (the
// command line refuses them there).
[[nodiscard]] std::string batchFileName(std::string_view pattern, const BatchNameParts& parts);

}  // namespace barcode
