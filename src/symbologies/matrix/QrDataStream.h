#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace barcode {

// The bits of a QR Code's data, most significant first.
class QrBits {
public:
    // The low count bits of value, the highest first.
    void append(std::uint32_t value, std::int32_t count);
    [[nodiscard]] std::size_t size() const noexcept { return bits_.size(); }
    [[nodiscard]] bool at(std::size_t index) const noexcept { return bits_[index] != 0; }
    // The bits eight at a time, the last byte filled with zeros.
    [[nodiscard]] std::vector<std::uint8_t> bytes() const;

private:
    std::vector<std::uint8_t> bits_;
};

enum class QrMode : std::uint8_t { Numeric, Alphanumeric, Byte };

// A run of the data in one mode: data[begin, begin + length).
struct QrSegment {
    QrMode mode = QrMode::Byte;
    std::size_t begin = 0;
    std::size_t length = 0;
};

// How the data reads. GS1 data opens with the FNC1-first mode and holds the group
// separator (0x1D) for FNC1, which goes into byte segments as itself and into
// alphanumeric ones as '%'. A '%' of GS1 data always goes into bytes: in alphanumeric
// segments it would be doubled, and readers here (zxing-cpp 1.4) drop everything after
// a doubled '%'.
enum class QrDataKind : std::uint8_t { Plain, Gs1 };

// The segments that give the shortest bit stream for symbols of version's size class
// (1-9, 10-26, 27-40 count characters in fields of different widths).
[[nodiscard]] std::vector<QrSegment> shortestSegments(std::string_view data, QrDataKind kind, std::int32_t version);

// The mode indicators, character counts and data of the segments, without terminator or
// padding.
[[nodiscard]] QrBits dataBitStream(std::string_view data, QrDataKind kind, std::int32_t version);

}  // namespace barcode
