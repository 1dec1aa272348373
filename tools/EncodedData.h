#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace barcode {

// The data a drawn symbol carries, as a scanner reads it back: for the EAN/UPC
// symbologies the text the encoder wrote back followed by its check digit, for
// Interleaved 2 of 5 the even-length digit text, for Code 39 the upper-cased text with
// every character outside its set as 0. Used to tell a user what an invalid text
// became.
[[nodiscard]] std::string encodedData(std::int32_t symbology, std::string_view givenText,
                                      std::string_view writtenBackText);

}  // namespace barcode
