#include "symbologies/matrix/Utf8Text.h"

#include <cstddef>
#include <cstdint>

namespace barcode {
namespace {

// Whether the sequence of n continuation bytes at text[i] completes a code point of at
// least minimum and at most U+10FFFF that is not a surrogate.
bool continuesCodePoint(std::string_view text, std::size_t i, std::uint32_t lead, std::size_t n,
                        std::uint32_t minimum) noexcept {
    if (text.size() - i < n) {
        return false;
    }
    std::uint32_t codePoint = lead;
    for (std::size_t k = 0; k < n; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if ((byte & 0xC0U) != 0x80U) {
            return false;
        }
        codePoint = (codePoint << 6U) | (byte & 0x3FU);
    }
    return codePoint >= minimum && codePoint <= 0x10FFFFU && (codePoint < 0xD800U || codePoint > 0xDFFFU);
}

}  // namespace

bool isUtf8BeyondAscii(std::string_view text) noexcept {
    bool beyondAscii = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i++]);
        if (byte < 0x80U) {
            continue;
        }
        beyondAscii = true;
        std::size_t n = 0;
        std::uint32_t minimum = 0;
        if ((byte & 0xE0U) == 0xC0U) {
            n = 1, minimum = 0x80U;
        } else if ((byte & 0xF0U) == 0xE0U) {
            n = 2, minimum = 0x800U;
        } else if ((byte & 0xF8U) == 0xF0U) {
            n = 3, minimum = 0x10000U;
        } else {
            return false;
        }
        if (!continuesCodePoint(text, i, byte & (0x3FU >> n), n, minimum)) {
            return false;
        }
        i += n;
    }
    return beyondAscii;
}

}  // namespace barcode
