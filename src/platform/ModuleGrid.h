#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace barcode {

// A 2D symbol as its modules, row after row from the top left corner.
struct ModuleGrid {
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::vector<std::uint8_t> dark;  // columns × rows entries, 1 for a dark module, 0 for a light one

    [[nodiscard]] bool isDark(std::int32_t row, std::int32_t column) const noexcept {
        return dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                    static_cast<std::size_t>(column)] != 0;
    }
};

}  // namespace barcode
