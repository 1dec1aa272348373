#pragma once

#include <cstdint>
#include <optional>

namespace barcode {

// Which Data Matrix sizes the smallest symbol is chosen from.
enum class DataMatrixShape : std::uint8_t { Square, Rectangle, SquareOrRectangle };

// One size of the symbol in modules, finder pattern included (10 × 10 to 132 × 132
// square, 8 × 18 to 16 × 48 rectangular).
struct DataMatrixSize {
    std::int32_t rows = 0;
    std::int32_t columns = 0;

    friend bool operator==(const DataMatrixSize&, const DataMatrixSize&) = default;
};

struct DataMatrixRequest {
    DataMatrixShape shape = DataMatrixShape::Square;
    std::optional<DataMatrixSize> size;  // this size exactly instead of the smallest of shape
    // A byte of the data that stands for FNC1 rather than for itself (GS1 element strings).
    std::optional<std::uint8_t> fnc1Byte;
};

}  // namespace barcode
