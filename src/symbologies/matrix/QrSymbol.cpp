#include "symbologies/matrix/QrSymbol.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <limits>

namespace barcode {
namespace {

constexpr std::int32_t minVersion = 1;
constexpr std::int32_t maxVersion = 40;

std::size_t levelIndex(QrErrorCorrection level) noexcept { return static_cast<std::size_t>(level); }

// Error-correction codewords in each block, and the number of blocks, by level (L, M, Q,
// H) and version.
constexpr std::array<std::array<std::uint8_t, maxVersion>, 4> ecCodewordsPerBlock{{
    {7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
}};
constexpr std::array<std::array<std::uint8_t, maxVersion>, 4> blockCount{{
    {1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
}};

std::int32_t sideOf(std::int32_t version) noexcept { return 17 + 4 * version; }

std::int32_t alignmentCount(std::int32_t version) noexcept { return version == 1 ? 0 : version / 7 + 2; }

// The modules left for codewords once the function patterns and the format and version
// information have theirs.
std::int32_t dataModules(std::int32_t version) noexcept {
    std::int32_t modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const std::int32_t alignments = alignmentCount(version);
        modules -= (25 * alignments - 10) * alignments - 55;
    }
    if (version >= 7) {
        modules -= 36;
    }
    return modules;
}

std::int32_t totalCodewords(std::int32_t version) noexcept { return dataModules(version) / 8; }

// The rows (and columns) of the alignment patterns' centres, evenly spaced from 6 to the
// side less 7, the steps even.
std::vector<std::int32_t> alignmentCentres(std::int32_t version) {
    const std::int32_t count = alignmentCount(version);
    if (count == 0) {
        return {};
    }
    const std::int32_t step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<std::int32_t> centres(static_cast<std::size_t>(count));
    centres[0] = 6;
    for (std::int32_t i = count - 1, position = sideOf(version) - 7; i >= 1; --i, position -= step) {
        centres[static_cast<std::size_t>(i)] = position;
    }
    return centres;
}

// The remainder of value (of valueBits bits) shifted by the degree of the BCH generator,
// divided by it: the check bits that follow value.
std::uint32_t bchCheckBits(std::uint32_t value, std::uint32_t generator, std::int32_t degree) noexcept {
    std::uint32_t remainder = value << degree;
    for (std::int32_t bit = 31; bit >= degree; --bit) {
        if ((remainder >> bit) & 1U) {
            remainder ^= generator << (bit - degree);
        }
    }
    return remainder;
}

}  // namespace

std::uint32_t qrFormatBits(QrErrorCorrection level, std::int32_t mask) noexcept {
    constexpr std::array<std::uint32_t, 4> levelBits{0b01, 0b00, 0b11, 0b10};
    const std::uint32_t value = levelBits[levelIndex(level)] << 3 | static_cast<std::uint32_t>(mask);
    return (value << 10 | bchCheckBits(value, 0x537U, 10)) ^ 0x5412U;
}

std::uint32_t qrVersionBits(std::int32_t version) noexcept {
    const auto value = static_cast<std::uint32_t>(version);
    return value << 12 | bchCheckBits(value, 0x1F25U, 12);
}

std::int32_t qrDataCodewords(std::int32_t version, QrErrorCorrection level) noexcept {
    const auto v = static_cast<std::size_t>(version - 1);
    return totalCodewords(version) - ecCodewordsPerBlock[levelIndex(level)][v] * blockCount[levelIndex(level)][v];
}

namespace {

// The data codewords: the bit stream, a terminator of up to four zeros, zeros to the
// byte, then the two pad codewords in turn.
std::vector<std::uint8_t> dataCodewords(QrBits bits, std::int32_t capacity) {
    const std::size_t capacityBits = static_cast<std::size_t>(capacity) * 8;
    bits.append(0, static_cast<std::int32_t>(std::min<std::size_t>(4, capacityBits - bits.size())));
    std::vector<std::uint8_t> codewords = bits.bytes();
    for (std::uint8_t pad = 0xEC; codewords.size() < static_cast<std::size_t>(capacity); pad ^= 0xEC ^ 0x11) {
        codewords.push_back(pad);
    }
    return codewords;
}

// The codewords in the order they are placed: the data split into blocks (the shorter
// ones first), each given its error correction, then read across the blocks column by
// column, data before error correction.
std::vector<std::uint8_t> interleavedCodewords(std::span<const std::uint8_t> data, std::int32_t version,
                                               QrErrorCorrection level) {
    const auto v = static_cast<std::size_t>(version - 1);
    const std::size_t blocks = blockCount[levelIndex(level)][v];
    const std::int32_t ecLength = ecCodewordsPerBlock[levelIndex(level)][v];
    const std::size_t shortLength = data.size() / blocks;
    const std::size_t longBlocks = data.size() % blocks;
    const std::vector<std::uint8_t> generator = qrCodeReedSolomon.generator(ecLength);
    std::vector<std::span<const std::uint8_t>> dataBlocks;
    std::vector<std::vector<std::uint8_t>> ecBlocks;
    for (std::size_t block = 0, start = 0; block < blocks; ++block) {
        const std::size_t length = shortLength + (block >= blocks - longBlocks ? 1 : 0);
        dataBlocks.push_back(data.subspan(start, length));
        ecBlocks.push_back(qrCodeReedSolomon.remainder(dataBlocks.back(), generator));
        start += length;
    }
    std::vector<std::uint8_t> placed;
    placed.reserve(static_cast<std::size_t>(totalCodewords(version)));
    for (std::size_t column = 0; column <= shortLength; ++column) {
        for (const std::span<const std::uint8_t> block : dataBlocks) {
            if (column < block.size()) {
                placed.push_back(block[column]);
            }
        }
    }
    for (std::size_t column = 0; column < static_cast<std::size_t>(ecLength); ++column) {
        for (const std::vector<std::uint8_t>& block : ecBlocks) {
            placed.push_back(block[column]);
        }
    }
    return placed;
}

// The square of modules while it is built: which are dark, and which belong to the
// function patterns and information areas that codewords and masks leave alone.
class QrGrid {
public:
    explicit QrGrid(std::int32_t version)
        : version_(version), side_(sideOf(version)),
          dark_(static_cast<std::size_t>(side_ * side_), 0), reserved_(dark_.size(), 0) {
        drawFunctionPatterns();
    }

    [[nodiscard]] std::int32_t side() const noexcept { return side_; }
    [[nodiscard]] bool dark(std::int32_t row, std::int32_t column) const noexcept { return dark_[at(row, column)] != 0; }

    void placeCodewords(std::span<const std::uint8_t> codewords);
    void applyMask(std::int32_t mask) noexcept;
    void drawFormat(QrErrorCorrection level, std::int32_t mask) noexcept;

    [[nodiscard]] ModuleGrid moduleGrid() const { return ModuleGrid{side_, side_, dark_}; }

private:
    [[nodiscard]] std::size_t at(std::int32_t row, std::int32_t column) const noexcept {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(side_) + static_cast<std::size_t>(column);
    }
    void setFunction(std::int32_t row, std::int32_t column, bool isDark) noexcept {
        dark_[at(row, column)] = isDark ? 1 : 0;
        reserved_[at(row, column)] = 1;
    }
    void drawFunctionPatterns();
    void drawFinder(std::int32_t centreRow, std::int32_t centreColumn) noexcept;
    void drawAlignment(std::int32_t centreRow, std::int32_t centreColumn) noexcept;
    void drawVersion() noexcept;

    std::int32_t version_;
    std::int32_t side_;
    std::vector<std::uint8_t> dark_;
    std::vector<std::uint8_t> reserved_;
};

// A finder of 7 x 7 modules with its light separator, clipped at the symbol's edge.
void QrGrid::drawFinder(std::int32_t centreRow, std::int32_t centreColumn) noexcept {
    for (std::int32_t dy = -4; dy <= 4; ++dy) {
        for (std::int32_t dx = -4; dx <= 4; ++dx) {
            const std::int32_t row = centreRow + dy;
            const std::int32_t column = centreColumn + dx;
            if (row < 0 || column < 0 || row >= side_ || column >= side_) {
                continue;
            }
            const std::int32_t ring = std::max(std::abs(dx), std::abs(dy));
            setFunction(row, column, ring != 2 && ring != 4);
        }
    }
}

void QrGrid::drawAlignment(std::int32_t centreRow, std::int32_t centreColumn) noexcept {
    for (std::int32_t dy = -2; dy <= 2; ++dy) {
        for (std::int32_t dx = -2; dx <= 2; ++dx) {
            setFunction(centreRow + dy, centreColumn + dx, std::max(std::abs(dx), std::abs(dy)) != 1);
        }
    }
}

void QrGrid::drawFunctionPatterns() {
    for (std::int32_t i = 0; i < side_; ++i) {
        setFunction(6, i, i % 2 == 0);
        setFunction(i, 6, i % 2 == 0);
    }
    drawFinder(3, 3);
    drawFinder(3, side_ - 4);
    drawFinder(side_ - 4, 3);
    const std::vector<std::int32_t> centres = alignmentCentres(version_);
    // The corners the finders take have none.
    const std::size_t last = centres.empty() ? 0 : centres.size() - 1;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        for (std::size_t j = 0; j < centres.size(); ++j) {
            const bool onFinder = (i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0);
            if (!onFinder) {
                drawAlignment(centres[i], centres[j]);
            }
        }
    }
    // The format areas are reserved now and written once the mask is known.
    drawFormat(QrErrorCorrection::M, 0);
    drawVersion();
}

// Both copies of the format bits: around the top left finder, and split between the
// other two, with the module that is always dark beside the lower one.
void QrGrid::drawFormat(QrErrorCorrection level, std::int32_t mask) noexcept {
    const std::uint32_t bits = qrFormatBits(level, mask);
    const auto bit = [bits](std::int32_t i) { return ((bits >> i) & 1U) != 0; };
    for (std::int32_t i = 0; i <= 5; ++i) {
        setFunction(i, 8, bit(i));
    }
    setFunction(7, 8, bit(6));
    setFunction(8, 8, bit(7));
    setFunction(8, 7, bit(8));
    for (std::int32_t i = 9; i < 15; ++i) {
        setFunction(8, 14 - i, bit(i));
    }
    for (std::int32_t i = 0; i < 8; ++i) {
        setFunction(8, side_ - 1 - i, bit(i));
    }
    for (std::int32_t i = 8; i < 15; ++i) {
        setFunction(side_ - 15 + i, 8, bit(i));
    }
    setFunction(side_ - 8, 8, true);
}

// Versions from 7 on carry their number twice, in blocks of 6 x 3 modules beside the
// upper right and lower left finders.
void QrGrid::drawVersion() noexcept {
    if (version_ < 7) {
        return;
    }
    const std::uint32_t bits = qrVersionBits(version_);
    for (std::int32_t i = 0; i < 18; ++i) {
        const bool isDark = ((bits >> i) & 1U) != 0;
        const std::int32_t near = i / 3;
        const std::int32_t far = side_ - 11 + i % 3;
        setFunction(near, far, isDark);
        setFunction(far, near, isDark);
    }
}

// Codewords go up and down in columns two modules wide from the lower right corner,
// right module before left, past the vertical timing pattern; the modules left over stay
// light.
void QrGrid::placeCodewords(std::span<const std::uint8_t> codewords) {
    const std::size_t bitCount = codewords.size() * 8;
    std::size_t next = 0;
    for (std::int32_t right = side_ - 1; right >= 1; right -= 2) {
        if (right == 6) {
            right = 5;
        }
        const bool upward = ((right + 1) & 2) == 0;
        for (std::int32_t step = 0; step < side_; ++step) {
            const std::int32_t row = upward ? side_ - 1 - step : step;
            for (std::int32_t column = right; column >= right - 1; --column) {
                if (reserved_[at(row, column)] != 0) {
                    continue;
                }
                if (next < bitCount) {
                    dark_[at(row, column)] = (codewords[next / 8] >> (7 - next % 8)) & 1U;
                    ++next;
                }
            }
        }
    }
}

bool maskFlips(std::int32_t mask, std::int32_t row, std::int32_t column) noexcept {
    switch (mask) {
        case 0: return (row + column) % 2 == 0;
        case 1: return row % 2 == 0;
        case 2: return column % 3 == 0;
        case 3: return (row + column) % 3 == 0;
        case 4: return (row / 2 + column / 3) % 2 == 0;
        case 5: return (row * column) % 2 + (row * column) % 3 == 0;
        case 6: return ((row * column) % 2 + (row * column) % 3) % 2 == 0;
        default: return ((row + column) % 2 + (row * column) % 3) % 2 == 0;
    }
}

void QrGrid::applyMask(std::int32_t mask) noexcept {
    for (std::int32_t row = 0; row < side_; ++row) {
        for (std::int32_t column = 0; column < side_; ++column) {
            if (reserved_[at(row, column)] == 0 && maskFlips(mask, row, column)) {
                dark_[at(row, column)] ^= 1;
            }
        }
    }
}

// The penalties of one row or column: 3 for a run of five modules alike and 1 for each
// further one, 40 for a finder-like 1:1:3:1:1 with four light modules on a side (the
// quiet zone counting as light).
template <class ModuleAt>
std::int64_t linePenalty(std::int32_t side, ModuleAt&& moduleAt) {
    std::int64_t penalty = 0;
    std::int32_t run = 0;
    for (std::int32_t i = 0; i < side; ++i) {
        run = (i > 0 && moduleAt(i) == moduleAt(i - 1)) ? run + 1 : 1;
        if (run == 5) {
            penalty += 3;
        } else if (run > 5) {
            penalty += 1;
        }
    }
    const auto darkAt = [&](std::int32_t i) { return i >= 0 && i < side && moduleAt(i); };
    const auto lightRun = [&](std::int32_t from) {
        for (std::int32_t i = from; i < from + 4; ++i) {
            if (darkAt(i)) {
                return false;
            }
        }
        return true;
    };
    constexpr std::array<bool, 7> finderLike{true, false, true, true, true, false, true};
    for (std::int32_t start = 0; start + 7 <= side; ++start) {
        bool matches = true;
        for (std::int32_t k = 0; k < 7 && matches; ++k) {
            matches = darkAt(start + k) == finderLike[static_cast<std::size_t>(k)];
        }
        if (matches && (lightRun(start - 4) || lightRun(start + 7))) {
            penalty += 40;
        }
    }
    return penalty;
}

std::int64_t penaltyOf(const QrGrid& grid) {
    const std::int32_t side = grid.side();
    std::int64_t penalty = 0;
    for (std::int32_t line = 0; line < side; ++line) {
        penalty += linePenalty(side, [&](std::int32_t i) { return grid.dark(line, i); });
        penalty += linePenalty(side, [&](std::int32_t i) { return grid.dark(i, line); });
    }
    std::int64_t darkCount = 0;
    for (std::int32_t row = 0; row < side; ++row) {
        for (std::int32_t column = 0; column < side; ++column) {
            darkCount += grid.dark(row, column) ? 1 : 0;
            if (row + 1 < side && column + 1 < side) {
                const bool d = grid.dark(row, column);
                if (grid.dark(row, column + 1) == d && grid.dark(row + 1, column) == d &&
                    grid.dark(row + 1, column + 1) == d) {
                    penalty += 3;
                }
            }
        }
    }
    // 10 for each whole 5 % the dark modules' share lies away from half.
    const std::int64_t total = std::int64_t{side} * side;
    penalty += std::abs(darkCount * 20 - total * 10) / total * 10;
    return penalty;
}

// The smallest version whose data codewords hold data's shortest bit stream, and that
// stream; the stream is worked out again only where the count fields widen.
struct VersionChoice {
    std::int32_t version = 0;
    QrBits bits;
};

std::optional<VersionChoice> chooseVersion(std::string_view data, QrErrorCorrection level, QrDataKind kind) {
    QrBits bits;
    for (std::int32_t version = minVersion; version <= maxVersion; ++version) {
        if (version == minVersion || version == 10 || version == 27) {
            bits = dataBitStream(data, kind, version);
        }
        if (bits.size() <= static_cast<std::size_t>(qrDataCodewords(version, level)) * 8) {
            return VersionChoice{version, std::move(bits)};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<ModuleGrid> encodeQrSymbol(std::string_view data, QrErrorCorrection level, QrDataKind kind) {
    if (data.empty()) {
        return std::nullopt;
    }
    std::optional<VersionChoice> choice = chooseVersion(data, level, kind);
    if (!choice) {
        return std::nullopt;
    }
    const std::vector<std::uint8_t> codewords =
        dataCodewords(std::move(choice->bits), qrDataCodewords(choice->version, level));
    QrGrid unmasked(choice->version);
    unmasked.placeCodewords(interleavedCodewords(codewords, choice->version, level));
    std::optional<QrGrid> best;
    std::int64_t bestPenalty = std::numeric_limits<std::int64_t>::max();
    for (std::int32_t mask = 0; mask < 8; ++mask) {
        QrGrid masked = unmasked;
        masked.applyMask(mask);
        masked.drawFormat(level, mask);
        const std::int64_t penalty = penaltyOf(masked);
        if (penalty < bestPenalty) {
            bestPenalty = penalty;
            best = std::move(masked);
        }
    }
    return best->moduleGrid();
}

}  // namespace barcode
