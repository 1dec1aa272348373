#pragma once

#include <string_view>

namespace barcode {

// Whether text is valid UTF-8 (no overlong forms, no surrogates, nothing beyond
// U+10FFFF) with at least one character beyond ASCII.
[[nodiscard]] bool isUtf8BeyondAscii(std::string_view text) noexcept;

}  // namespace barcode
