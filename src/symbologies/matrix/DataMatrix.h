#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "catalogue/EncodedSymbol.h"
#include "symbologies/matrix/DataMatrixRequest.h"
#include "symbologies/matrix/Gs1Elements.h"

namespace barcode {

// The quiet zone a Data Matrix symbol needs on every side, in modules.
inline constexpr std::int32_t dataMatrixQuietZoneModules = 1;

struct DataMatrixOptions {
    DataMatrixShape shape = DataMatrixShape::Square;
    std::optional<DataMatrixSize> size;  // exactly this size rather than the smallest that holds the data
};

// An ECC 200 symbol of the bytes of text as given: one module string row after row,
// `rows` module rows, as wide as it is tall for a square. Nothing for an empty text or
// one the asked-for size (or the largest) cannot hold.
[[nodiscard]] std::optional<EncodedSymbol> encodeDataMatrix(std::string_view text,
                                                            const DataMatrixOptions& options = {});

// A GS1 DataMatrix of checked elements: FNC1 first, and FNC1 after each element a
// separator follows. A reader reports the elements with group separators.
[[nodiscard]] std::optional<EncodedSymbol> encodeGs1DataMatrix(std::span<const Gs1Element> elements,
                                                               const DataMatrixOptions& options = {});

}  // namespace barcode
