#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace barcode {

// The smallest drawing of a symbology: width pixels (one per module) and a height of
// heightFactor pixels per pixel of module width. Widths that grow with the text are
// 64-bit: a long enough text needs more than any 32-bit area.
struct MinimumSize {
    std::int64_t width;
    std::int64_t heightFactor;
};

// Nothing for symbologies without a rule (Symbology7 and values outside 0..10).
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

}  // namespace barcode
