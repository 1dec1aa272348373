#pragma once

#include <string_view>

#include "catalogue/EncodedSymbol.h"
#include "platform/ModuleGrid.h"

namespace barcode {

// A matrix symbol's modules row after row, each grid row drawn rowHeight module rows
// tall, with the data a reader reports and the text kept after drawing.
[[nodiscard]] EncodedSymbol matrixSymbolOf(const ModuleGrid& grid, std::int32_t rowHeight, std::string_view data,
                                           std::string_view writtenBackText);

}  // namespace barcode
