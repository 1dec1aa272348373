#include "symbologies/matrix/Pdf417.h"

#include "platform/Pdf417Modules.h"
#include "symbologies/matrix/MatrixSymbol.h"

namespace barcode {
namespace {

// Start pattern and left row indicator, right row indicator and stop pattern.
constexpr std::int32_t overheadModules = 17 + 17 + 17 + 18;
constexpr std::int32_t codewordModules = 17;
// The codewords of error correction level 0.
constexpr std::int32_t levelZeroCodewords = 2;

// At most as many data codewords as the symbol of level 0 has places for, padding
// included: an upper bound, so that the level chosen is never below the recommendation.
std::int32_t dataCodewordsAtMost(const ModuleGrid& levelZero) noexcept {
    const std::int32_t dataColumns = (levelZero.columns - overheadModules) / codewordModules;
    return dataColumns * levelZero.rows - levelZeroCodewords;
}

std::optional<ModuleGrid> recommendedGrid(std::string_view text) noexcept {
    const std::optional<ModuleGrid> levelZero = encodePdf417Modules(text, 0);
    if (!levelZero) {
        return std::nullopt;
    }
    // Much data leaves too little room for the recommended level's codewords.
    for (std::int32_t level = recommendedPdf417Level(dataCodewordsAtMost(*levelZero)); level > 0; --level) {
        if (std::optional<ModuleGrid> grid = encodePdf417Modules(text, level)) {
            return grid;
        }
    }
    return levelZero;
}

}  // namespace

std::int32_t recommendedPdf417Level(std::int32_t dataCodewords) noexcept {
    if (dataCodewords <= 40) {
        return 2;
    }
    if (dataCodewords <= 160) {
        return 3;
    }
    if (dataCodewords <= 320) {
        return 4;
    }
    return 5;
}

std::optional<EncodedSymbol> encodePdf417(std::string_view text, const Pdf417Options& options) {
    if (options.rowHeightModules < 1) {
        return std::nullopt;
    }
    const std::optional<ModuleGrid> grid = options.errorCorrectionLevel
                                               ? encodePdf417Modules(text, *options.errorCorrectionLevel)
                                               : recommendedGrid(text);
    if (!grid) {
        return std::nullopt;
    }
    return matrixSymbolOf(*grid, options.rowHeightModules, text, text);
}

}  // namespace barcode
