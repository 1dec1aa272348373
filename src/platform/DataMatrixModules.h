#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ModuleGrid.h"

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

// The smallest ECC 200 symbol of the request that holds bytes, with the encodation of
// the fewest codewords, without quiet zone. Nothing for an empty text, a size that does
// not exist, data the size or no size holds, or when the encoder fails. Defined by the
// platform library that wraps the Data Matrix encoding library.
[[nodiscard]] std::optional<ModuleGrid> encodeDataMatrixModules(std::string_view bytes,
                                                                const DataMatrixRequest& request) noexcept;

// Why no Data Matrix can be made at all, for the sentence of a symbol that was not
// drawn: the encoding library that did not load, or lacks a function. Empty when it
// works. May throw std::bad_alloc.
[[nodiscard]] std::string dataMatrixEncoderProblem();

}  // namespace barcode
