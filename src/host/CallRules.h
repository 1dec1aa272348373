#pragma once

// Rules every entry point of the C interface keeps: no exception crosses into the host,
// texts in are judged by their length before a byte is read, texts out fit or are not
// written, pixel buffers are checked before they are touched.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "host/barcoderender.h"

namespace barcode::host {

inline constexpr std::int32_t bytesPerPixel = sizeof(std::uint32_t);

// Runs one entry point's body so that no exception crosses into the host.
template <typename Body>
std::int32_t guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return BR_ERROR_INTERNAL;
    }
}

// Judged on the length alone, so that an oversized text is refused before a byte of it
// is read or copied.
inline std::int32_t checkInputText(const char* text, std::int32_t length) noexcept {
    if (length < 0) {
        return BR_ERROR_NEGATIVE_SIZE;
    }
    if (length > BR_MAX_TEXT_LENGTH) {
        return BR_ERROR_TOO_LARGE;
    }
    return text == nullptr && length > 0 ? BR_ERROR_NULL_POINTER : BR_OK;
}

inline std::string_view inputText(const char* text, std::int32_t length) noexcept {
    return length == 0 ? std::string_view{} : std::string_view{text, static_cast<std::size_t>(length)};
}

// out == NULL is only allowed as a size query, with out_size 0.
inline std::int32_t checkOutputBuffer(const char* out, std::int32_t outSize) noexcept {
    if (outSize < 0) {
        return BR_ERROR_NEGATIVE_SIZE;
    }
    return out == nullptr && outSize > 0 ? BR_ERROR_NULL_POINTER : BR_OK;
}

// For a buffer that passed checkOutputBuffer. The whole text and its terminator go in,
// or nothing is written; a text whose length and terminator exceed what an int32_t can
// count fits no buffer at all.
inline std::int32_t writeOutput(std::string_view text, char* out, std::int32_t outSize) noexcept {
    constexpr auto largest = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (text.size() >= largest) {
        return BR_ERROR_BUFFER_TOO_SMALL;
    }
    const auto length = static_cast<std::int32_t>(text.size());
    if (out == nullptr) {
        return length;
    }
    if (length >= outSize) {
        return BR_ERROR_BUFFER_TOO_SMALL;
    }
    // An empty text may have no data at all, which memcpy must not be given.
    if (!text.empty()) {
        std::memcpy(out, text.data(), text.size());
    }
    out[length] = '\0';
    return length;
}

inline std::int32_t checkImage(const void* pixels, std::int32_t width, std::int32_t height, std::int32_t stride) noexcept {
    if (width < 0 || height < 0) {
        return BR_ERROR_NEGATIVE_SIZE;
    }
    // In 64 bits, so that a width near the 32-bit limit cannot wrap round to a small row.
    if (stride < 0 || stride % bytesPerPixel != 0 ||
        std::int64_t{stride} < std::int64_t{width} * bytesPerPixel) {
        return BR_ERROR_BAD_STRIDE;
    }
    return reinterpret_cast<std::uintptr_t>(pixels) % alignof(std::uint32_t) != 0 ? BR_ERROR_MISALIGNED : BR_OK;
}

}  // namespace barcode::host
