#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace barcode {

// A QR Code symbol as its square of modules, row after row from the top left corner.
struct QrMatrix {
    std::int32_t size = 0;          // modules across and down: 21 for version 1, 4 more per version
    std::vector<std::uint8_t> dark;  // size × size entries, 1 for a dark module, 0 for a light one

    [[nodiscard]] bool isDark(std::int32_t row, std::int32_t column) const noexcept {
        const auto width = static_cast<std::size_t>(size);
        return dark[static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column)] != 0;
    }
};

// The smallest QR Code of error correction level M that holds bytes as 8-bit data, each
// byte (0x00 included) as given. Nothing for an empty text, a text no version holds, or
// when the encoder fails. Declared here for the symbology's encoder; the platform
// library that wraps the QR Code encoding library defines it.
[[nodiscard]] std::optional<QrMatrix> encodeQrMatrix(std::string_view bytes) noexcept;

enum class QrErrorCorrection : std::uint8_t { L, M, Q, H };

// How the bytes go into the symbol beyond their 8-bit data.
struct QrEncoding {
    QrErrorCorrection level = QrErrorCorrection::M;
    std::optional<std::uint32_t> eci;  // a character set header before the data (26 for UTF-8)
};

// The same at a level, with the encoding's headers.
[[nodiscard]] std::optional<QrMatrix> encodeQrMatrix(std::string_view bytes, const QrEncoding& encoding) noexcept;

// Why no QR Code can be made at all, for the sentence of a symbol that was not drawn:
// the encoding library that did not load, or lacks a function. Empty when it works.
// May throw std::bad_alloc.
[[nodiscard]] std::string qrEncoderProblem();

}  // namespace barcode
