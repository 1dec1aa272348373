/*
 * Turns text into the module grid of an ECC 200 Data Matrix symbol. encodeEcc200 drives the work:
 * it lists the candidate sizes, searches once for the shortest encodation and takes the first size
 * that fits. The data codewords for that size then pass through withErrorCorrection, which appends
 * the Reed-Solomon codewords, and placeCodewords, which lays them out. Placement fills a matrix of
 * data modules alone, and isDarkModule maps each symbol module either to a finder or timing
 * pattern or to a module of that matrix.
 */
#include "symbologies/matrix/DataMatrixSymbol.h"

#include <algorithm>
#include <array>
#include <new>

#include "symbologies/matrix/DataMatrixEncodation.h"
#include "symbologies/matrix/ReedSolomon.h"

namespace barcode {
namespace {

// rows, columns, regions down and across, data codewords, error codewords, blocks.
constexpr std::array<Ecc200Size, 23> squareSizes{{
    {10, 10, 1, 1, 3, 5, 1},          {12, 12, 1, 1, 5, 7, 1},         {14, 14, 1, 1, 8, 10, 1},
    {16, 16, 1, 1, 12, 12, 1},        {18, 18, 1, 1, 18, 14, 1},       {20, 20, 1, 1, 22, 18, 1},
    {22, 22, 1, 1, 30, 20, 1},        {24, 24, 1, 1, 36, 24, 1},       {26, 26, 1, 1, 44, 28, 1},
    {32, 32, 2, 2, 62, 36, 1},        {36, 36, 2, 2, 86, 42, 1},       {40, 40, 2, 2, 114, 48, 1},
    {44, 44, 2, 2, 144, 56, 1},       {48, 48, 2, 2, 174, 68, 1},      {52, 52, 2, 2, 204, 84, 2},
    {64, 64, 4, 4, 280, 112, 2},      {72, 72, 4, 4, 368, 144, 4},     {80, 80, 4, 4, 456, 192, 4},
    {88, 88, 4, 4, 576, 224, 4},      {96, 96, 4, 4, 696, 272, 4},     {104, 104, 4, 4, 816, 336, 6},
    {120, 120, 6, 6, 1050, 408, 6},   {132, 132, 6, 6, 1304, 496, 8},
}};

// Same field order as squareSizes. Data and error codewords together fill the mapping matrix
// exactly: 8 x 32 with two regions leaves 6 x 28 = 168 modules, which is 21 codewords, 10 of data
// and 11 of error correction.
constexpr std::array<Ecc200Size, 6> rectangleSizes{{
    {8, 18, 1, 1, 5, 7, 1},   {8, 32, 1, 2, 10, 11, 1},  {12, 26, 1, 1, 16, 14, 1},
    {12, 36, 1, 2, 22, 18, 1}, {16, 36, 1, 2, 32, 24, 1}, {16, 48, 1, 2, 49, 28, 1},
}};

// Two digits to a codeword is the most any encodation packs.
constexpr std::size_t longestText = 2 * 1304;

// GF(256) of x^8 + x^5 + x^3 + x^2 + 1, generator roots from alpha^1.
constexpr ReedSolomonCode dataMatrixReedSolomon{301, 1};

// The mapping matrix: the data regions side by side without their patterns, each module
// the bit of a codeword the placement puts there.
class Placement {
public:
    // rows and columns are those of the mapping matrix, without finder and timing modules, not
    // those of the symbol.
    Placement(std::span<const std::uint8_t> codewords, std::int32_t rows, std::int32_t columns)
        : codewords_(codewords), rows_(rows), columns_(columns),
          bits_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), unset) {
        place();
    }

    [[nodiscard]] bool isDark(std::int32_t row, std::int32_t column) const noexcept { return at(row, column) == 1; }

private:
    // Differs from both bit values, so place can tell a free module from one already holding a 0.
    static constexpr std::uint8_t unset = 2;

    std::uint8_t& at(std::int32_t row, std::int32_t column) noexcept {
        return bits_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                     static_cast<std::size_t>(column)];
    }
    [[nodiscard]] std::uint8_t at(std::int32_t row, std::int32_t column) const noexcept {
        return bits_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                     static_cast<std::size_t>(column)];
    }

    // Bit 1 is the codeword's most significant. A module beyond an edge wraps round to
    // the opposite one.
    void module(std::int32_t row, std::int32_t column, std::size_t codeword, std::int32_t bit) noexcept {
        // Wrapping also shifts along the other axis, by an amount that depends on the matrix size.
        // With 10 rows the shift is 4 - 14 % 8 = -2, so bit 1 of the codeword at (0, 4), aimed at
        // (-2, 2), lands on (8, 0).
        if (row < 0) {
            row += rows_;
            column += 4 - ((rows_ + 4) % 8);
        }
        if (column < 0) {
            column += columns_;
            row += 4 - ((columns_ + 4) % 8);
        }
        // An index past the end of the codewords reads as 0, so a short span gives light modules
        // instead of a read out of bounds.
        const std::uint8_t value = codeword < codewords_.size() ? codewords_[codeword] : 0;
        // Bit 1 is shifted down by 7 and bit 8 by 0: the value 129 gives 1 for bits 1 and 8 and 0
        // for the six between.
        at(row, column) = static_cast<std::uint8_t>((value >> (8 - bit)) & 1U);
    }

    // The usual L-shaped eight modules of a codeword, its last bit at (row, column).
    void utah(std::int32_t row, std::int32_t column, std::size_t codeword) noexcept {
        // The first five targets can lie above the matrix and those in the two left columns beside
        // it; module wraps them, so only (row, column) itself has to be inside.
        module(row - 2, column - 2, codeword, 1);
        module(row - 2, column - 1, codeword, 2);
        module(row - 1, column - 2, codeword, 3);
        module(row - 1, column - 1, codeword, 4);
        module(row - 1, column, codeword, 5);
        module(row, column - 2, codeword, 6);
        module(row, column - 1, codeword, 7);
        module(row, column, codeword, 8);
    }

    struct Spot {
        std::int32_t row;
        std::int32_t column;
    };

    // A codeword split between the corners; rows and columns below zero count from the
    // bottom or right edge.
    void corner(const std::array<Spot, 8>& spots, std::size_t codeword) noexcept {
        // Offsets from the far edge are resolved before calling module, which would take a
        // negative row for a wrap and shift the column too. In 12 rows, -1 must become row 11 with
        // its column unchanged.
        for (std::size_t i = 0; i < spots.size(); ++i) {
            const std::int32_t row = spots[i].row < 0 ? rows_ + spots[i].row : spots[i].row;
            const std::int32_t column = spots[i].column < 0 ? columns_ + spots[i].column : spots[i].column;
            module(row, column, codeword, static_cast<std::int32_t>(i) + 1);
        }
    }

    void cornerCodeword(std::int32_t which, std::size_t codeword) noexcept {
        // The order within each list is the bit order, most significant first, so rearranging the
        // spots changes the symbol. which must be 0 to 3; it is not checked.
        static constexpr std::array<std::array<Spot, 8>, 4> corners{{
            {{{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}},
            {{{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}}},
            {{{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}},
            {{{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}}},
        }};
        corner(corners[static_cast<std::size_t>(which)], codeword);
    }

    // Diagonal sweeps up and right, then down and left, with the corner codewords where
    // a sweep would leave the matrix at a corner.
    void place() noexcept {
        // Counts through corners and sweeps alike, so the order of the calls below decides which
        // codeword goes where. In an 8 x 8 matrix the positions are (4, 0), (2, 2), (0, 4) going
        // up, (1, 7), (3, 5), (5, 3), (7, 1) going down, then (6, 6): eight codewords for 64
        // modules.
        std::size_t codeword = 0;
        std::int32_t row = 4;
        std::int32_t column = 0;
        do {
            // The corner tests run before the upward sweep, so that the sweep finds those modules
            // taken. With 12 rows the second upward sweep starts at (12, 0) and triggers this one.
            if (row == rows_ && column == 0) {
                cornerCodeword(0, codeword++);
            }
            if (row == rows_ - 2 && column == 0 && columns_ % 4 != 0) {
                cornerCodeword(1, codeword++);
            }
            // Cannot apply together with the test above, since columns_ % 8 == 4 implies a
            // multiple of 4. A 6 x 28 matrix meets it at the very start, (4, 0), so its first
            // codeword goes to this corner.
            if (row == rows_ - 2 && column == 0 && columns_ % 8 == 4) {
                cornerCodeword(2, codeword++);
            }
            // A 6 x 16 matrix gets here: its first downward sweep ends at (7, 1), and the step
            // after it leads to (10, 2).
            if (row == rows_ + 4 && column == 2 && columns_ % 8 == 0) {
                cornerCodeword(3, codeword++);
            }
            do {
                // at does not check bounds, so the limits must be tested before it. Modules
                // already taken, by a corner codeword for example, are skipped without using up a
                // codeword.
                if (row < rows_ && column >= 0 && at(row, column) == unset) {
                    utah(row, column, codeword++);
                }
                row -= 2;
                column += 2;
            } while (row >= 0 && column < columns_);
            // Moves onto the next diagonal, outside the matrix if need be; the sweep's own tests
            // skip positions that are not inside.
            row += 1;
            column += 3;
            do {
                if (row >= 0 && column < columns_ && at(row, column) == unset) {
                    utah(row, column, codeword++);
                }
                row += 2;
                column -= 2;
            } while (row < rows_ && column >= 0);
            row += 3;
            column += 1;
        } while (row < rows_ || column < columns_);
        // Sizes whose matrix leaves the bottom right 2 x 2 unused fill it with a checker.
        if (at(rows_ - 1, columns_ - 1) == unset) {
            // A 10 x 10 matrix has 100 modules and its twelve codewords take 96, which leaves
            // these four.
            at(rows_ - 1, columns_ - 1) = 1;
            at(rows_ - 2, columns_ - 2) = 1;
            at(rows_ - 1, columns_ - 2) = 0;
            at(rows_ - 2, columns_ - 1) = 0;
        }
    }

    // Not owned, and read only while the constructor runs place; isDark needs nothing but bits_.
    std::span<const std::uint8_t> codewords_;
    std::int32_t rows_;
    std::int32_t columns_;
    std::vector<std::uint8_t> bits_;
};

// Solid finder lines on the left and bottom of each region, alternating timing on the
// top and right, the data inside.
bool isDarkModule(const Placement& placement, const Ecc200Size& size, std::int32_t row, std::int32_t column) {
    // Region sides are even in both size tables, so the patterns agree where they meet: top right
    // is light by either timing rule, bottom right dark by both the solid line and the timing.
    const std::int32_t regionHeight = size.rows / size.regionRows;
    const std::int32_t regionWidth = size.columns / size.regionColumns;
    const std::int32_t inRow = row % regionHeight;
    const std::int32_t inColumn = column % regionWidth;
    if (inColumn == 0 || inRow == regionHeight - 1) {
        return true;
    }
    if (inRow == 0) {
        return inColumn % 2 == 0;
    }
    if (inColumn == regionWidth - 1) {
        return inRow % 2 == 1;
    }
    // Skips the two pattern rows of each region passed and the top one of the current region. With
    // regions 16 high, symbol row 17 is row 1 of the second region and maps to 1 * 14 + 1 - 1 =
    // 14.
    const std::int32_t mappingRow = row / regionHeight * (regionHeight - 2) + inRow - 1;
    const std::int32_t mappingColumn = column / regionWidth * (regionWidth - 2) + inColumn - 1;
    return placement.isDark(mappingRow, mappingColumn);
}

}  // namespace

std::vector<Ecc200Size> ecc200SizesOf(DataMatrixShape shape) {
    std::vector<Ecc200Size> sizes;
    if (shape != DataMatrixShape::Rectangle) {
        sizes.insert(sizes.end(), squareSizes.begin(), squareSizes.end());
    }
    if (shape != DataMatrixShape::Square) {
        sizes.insert(sizes.end(), rectangleSizes.begin(), rectangleSizes.end());
    }
    // Some squares and rectangles have equal areas, such as 12 x 12 and 8 x 18 with 144 modules.
    // The stable sort keeps the square first, as inserted, so it wins the tie.
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const Ecc200Size& a, const Ecc200Size& b) { return a.modules() < b.modules(); });
    return sizes;
}

std::optional<Ecc200Size> ecc200SizeOf(DataMatrixSize size) noexcept {
    for (const auto& table : {std::span<const Ecc200Size>(squareSizes), std::span<const Ecc200Size>(rectangleSizes)}) {
        for (const Ecc200Size& candidate : table) {
            // Orientation counts: 8 x 18 is found, 18 x 8 is not.
            if (candidate.rows == size.rows && candidate.columns == size.columns) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

std::vector<std::uint8_t> withErrorCorrection(std::span<const std::uint8_t> data, const Ecc200Size& size) {
    const auto blocks = static_cast<std::size_t>(size.blocks);
    // Divides evenly for each size in the tables, so one generator serves all blocks: 52 x 52 has
    // 84 / 2 = 42 error codewords per block.
    const std::int32_t perBlock = size.errorCodewords / size.blocks;
    const std::vector<std::uint8_t> generator = dataMatrixReedSolomon.generator(perBlock);
    std::vector<std::uint8_t> codewords(data.begin(), data.end());
    codewords.resize(data.size() + static_cast<std::size_t>(size.errorCodewords));
    for (std::size_t block = 0; block < blocks; ++block) {
        std::vector<std::uint8_t> blockData;
        // Block b takes every blocks-th codeword from index b on; the data itself stays in its
        // original order in the result.
        for (std::size_t i = block; i < data.size(); i += blocks) {
            blockData.push_back(data[i]);
        }
        const std::vector<std::uint8_t> error = dataMatrixReedSolomon.remainder(blockData, generator);
        for (std::size_t j = 0; j < error.size(); ++j) {
            // Interleaves the error codewords behind the data. For 52 x 52, codeword 2 of block 1
            // goes to 204 + 1 + 2 * 2 = 209.
            codewords[data.size() + block + j * blocks] = error[j];
        }
    }
    return codewords;
}

ModuleGrid placeCodewords(std::span<const std::uint8_t> codewords, const Ecc200Size& size) {
    // Each region gives up two rows and two columns to its patterns, so 32 x 32 with 2 x 2 regions
    // leaves a 28 x 28 matrix.
    const Placement placement(codewords, size.rows - 2 * size.regionRows, size.columns - 2 * size.regionColumns);
    ModuleGrid grid;
    grid.rows = size.rows;
    grid.columns = size.columns;
    grid.dark.reserve(static_cast<std::size_t>(size.modules()));
    for (std::int32_t row = 0; row < size.rows; ++row) {
        for (std::int32_t column = 0; column < size.columns; ++column) {
            grid.dark.push_back(isDarkModule(placement, size, row, column) ? 1 : 0);
        }
    }
    return grid;
}

std::optional<ModuleGrid> encodeEcc200(std::string_view bytes, const DataMatrixRequest& request) noexcept {
    // Rejects hopeless lengths before the search: at two characters per codeword, 2609 bytes
    // cannot fit the 1304 codewords of the largest size.
    if (bytes.empty() || bytes.size() > longestText) {
        return std::nullopt;
    }
    try {
        std::vector<Ecc200Size> sizes;
        if (request.size) {
            // A size not in the tables leaves the list empty, so the loop below finds nothing and
            // the result is empty.
            if (const std::optional<Ecc200Size> size = ecc200SizeOf(*request.size)) {
                sizes.push_back(*size);
            }
        } else {
            sizes = ecc200SizesOf(request.shape);
        }
        const std::optional<DataMatrixEncodation> encodation = DataMatrixEncodation::of(bytes, request.fnc1Byte);
        // Sizes come smallest first, so the first that fits is the answer. The data is written out
        // for exactly that capacity, which withErrorCorrection needs to fill its blocks and place
        // the error codewords.
        for (const Ecc200Size& size : sizes) {
            if (encodation && encodation->fits(size.dataCodewords)) {
                const std::vector<std::uint8_t> data = encodation->codewords(size.dataCodewords);
                return placeCodewords(withErrorCorrection(data, size), size);
            }
        }
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        // Running out of memory looks the same to the caller as text that does not fit.
        return std::nullopt;
    }
}

}  // namespace barcode
