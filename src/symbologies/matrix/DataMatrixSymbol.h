#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ModuleGrid.h"
#include "symbologies/matrix/DataMatrixRequest.h"

namespace barcode {

// One ECC 200 symbol size: its modules, the data regions they are split into, and the
// codewords it holds.
struct Ecc200Size {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::int32_t regionRows = 1;     // data regions down the symbol
    std::int32_t regionColumns = 1;  // data regions across it
    std::int32_t dataCodewords = 0;
    std::int32_t errorCodewords = 0;  // of all blocks together
    std::int32_t blocks = 1;          // interleaved Reed-Solomon blocks

    [[nodiscard]] std::int32_t modules() const noexcept { return rows * columns; }
};

// The sizes a symbol of shape is chosen from, fewest modules first. 144 x 144 is left
// out: readers disagree on how its blocks interleave.
[[nodiscard]] std::vector<Ecc200Size> ecc200SizesOf(DataMatrixShape shape);

// The size of rows x columns, if there is one other than 144 x 144.
[[nodiscard]] std::optional<Ecc200Size> ecc200SizeOf(DataMatrixSize size) noexcept;

// The data codewords followed by the error correction codewords, block after block
// interleaved codeword by codeword.
[[nodiscard]] std::vector<std::uint8_t> withErrorCorrection(std::span<const std::uint8_t> data,
                                                            const Ecc200Size& size);

// The modules of a symbol of the size holding codewords (data and error correction, as
// many as the size has): finder and timing patterns around each data region.
[[nodiscard]] ModuleGrid placeCodewords(std::span<const std::uint8_t> codewords, const Ecc200Size& size);

// The smallest symbol of the request that holds bytes (or the size it asks for), with the
// encodation of the fewest codewords, without quiet zone. Nothing for an empty text, a
// size that does not exist or 144 x 144, or data the size or no size holds.
[[nodiscard]] std::optional<ModuleGrid> encodeEcc200(std::string_view bytes, const DataMatrixRequest& request) noexcept;

}  // namespace barcode
