#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>


namespace barcode {

// A text as a user typed it, made ready for the renderer. For the EAN/UPC symbologies
// a complete number copied off a pack (data and check digit) is accepted: a matching
// check digit is taken off, since the renderer computes it anew; one that does not
// match is an error, because drawing it would print another article's number.
struct EnteredText {
    std::string text;
    std::string error;  // empty when text can be drawn

    [[nodiscard]] bool ok() const noexcept { return error.empty(); }
};

[[nodiscard]] EnteredText enteredText(std::int32_t symbology, std::string_view text);

// Why a text that passes the symbology's rules still gives a symbol readers refuse, or
// nothing: a "*" inside a Code 39 text (the start/stop character), a UPC-E number system
// other than 0 and 1.
[[nodiscard]] std::optional<std::string> scanProblem(std::int32_t symbology, std::string_view text);

}  // namespace barcode
