#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "catalogue/EncodedSymbol.h"

namespace barcode {

// The quiet zone a PDF417 symbol needs on every side, in modules.
inline constexpr std::int32_t pdf417QuietZoneModules = 2;

struct Pdf417Options {
    // 0 to 8; by default the recommended minimum for the amount of data.
    std::optional<std::int32_t> errorCorrectionLevel;
    // How many module widths tall each row of the symbol is drawn.
    std::int32_t rowHeightModules = 3;
};

// The recommended minimum error-correction level for a symbol of this many data
// codewords.
[[nodiscard]] std::int32_t recommendedPdf417Level(std::int32_t dataCodewords) noexcept;

// A PDF417 symbol of the bytes of text as given. Each row of the symbol is
// rowHeightModules equal module rows of the module string, so `rows` is the symbol's
// rows times that height. Nothing for an empty text, a level outside 0 to 8, a row
// height below 1, or data no symbol holds; without a level asked for, the recommended
// one, or the highest below it that holds the data.
[[nodiscard]] std::optional<EncodedSymbol> encodePdf417(std::string_view text, const Pdf417Options& options = {});

}  // namespace barcode
