/*
 * Flattens a module grid into the string of '1' and '0' that an EncodedSymbol carries, writing
 * each grid row rowHeight times in succession.
 */
#include "symbologies/matrix/MatrixSymbol.h"

#include <cstddef>

namespace barcode {

EncodedSymbol matrixSymbolOf(const ModuleGrid& grid, std::int32_t rowHeight, std::string_view data,
                             std::string_view writtenBackText) {
    EncodedSymbol encoded;
    const auto columns = static_cast<std::size_t>(grid.columns);
    encoded.modules.reserve(grid.dark.size() * static_cast<std::size_t>(rowHeight));
    for (std::int32_t row = 0; row < grid.rows; ++row) {
        for (std::int32_t copy = 0; copy < rowHeight; ++copy) {
            for (std::size_t column = 0; column < columns; ++column) {
                encoded.modules.push_back(grid.dark[static_cast<std::size_t>(row) * columns + column] != 0 ? '1'
                                                                                                             : '0');
            }
        }
    }
    // Painting divides the string's length by rows to find the columns, so the repeated rows must
    // count: 10 grid rows at height 3 give 30.
    encoded.rows = grid.rows * rowHeight;
    encoded.data = data;
    encoded.writtenBackText = writtenBackText;
    return encoded;
}

}  // namespace barcode
