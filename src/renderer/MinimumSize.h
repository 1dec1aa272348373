#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "catalogue/EncodedSymbol.h"

namespace barcode {

// The smallest drawing of a symbology: width pixels (one per module) and a height of
// heightFactor pixels per pixel of module width. Widths that grow with the text are
// 64-bit: a long enough text needs more than any 32-bit area.
struct MinimumSize {
    std::int64_t width;
    std::int64_t heightFactor;
};

// Nothing for symbologies without a rule (QR Code and values outside 0..10).
[[nodiscard]] std::optional<MinimumSize> minimumSize(std::int32_t symbology, std::size_t textLength) noexcept;

struct EnlargedSize {
    std::int64_t width;
    std::int64_t height;
    bool enlarged;
};

// A width x height drawing raised to the symbology's minimum: first the width, then the
// height for the module width that results.
[[nodiscard]] EnlargedSize enlargeToMinimum(std::int32_t symbology, std::size_t textLength, std::int64_t width,
                                            std::int64_t height) noexcept;

struct SymbolSize {
    std::int64_t width;
    std::int64_t height;
};

// The smallest drawing that shows symbology's symbol of text at moduleWidth pixels per
// module without being enlarged: moduleWidth times the larger of the rule's minimum for
// the text's length and the modules the drawing actually spans (the encoded symbol's
// row and its drawn margins), and the height the rule asks of that width; a square
// symbol is as high as it is wide, its quiet zone included. Sizes beyond 64 bits
// saturate. Nothing when the symbology draws no symbol of text or moduleWidth is below
// 1. Encodes text, so it may throw std::bad_alloc.
[[nodiscard]] std::optional<SymbolSize> symbolDrawingSize(std::int32_t symbology, std::string_view text,
                                                          std::int32_t moduleWidth);

// The same for the symbol encoded already from a text of textLength characters.
[[nodiscard]] std::optional<SymbolSize> symbolDrawingSize(std::int32_t symbology, std::size_t textLength,
                                                          const EncodedSymbol& encoded,
                                                          std::int32_t moduleWidth) noexcept;

}  // namespace barcode
