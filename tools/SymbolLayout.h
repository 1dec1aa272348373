#pragma once

#include <cstddef>
#include <cstdint>

namespace barcode {

// A drawing size in 64 bits, so that the size a very long text asks for can be judged
// before anything is allocated.
struct DrawingSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    friend bool operator==(const DrawingSize&, const DrawingSize&) = default;
};

// The size the renderer enlarges a requested drawing to for a text of textLength
// characters: at least one pixel per module, and a height that keeps the human-readable
// characters below the bars. The tool sizes its image by it so that nothing is cut off.
[[nodiscard]] DrawingSize enlargedToMinimum(std::int32_t symbology, std::size_t textLength,
                                            DrawingSize requested) noexcept;

// A size that reads well: three pixels per module, and bars tall enough for a
// hand-held scanner.
[[nodiscard]] DrawingSize defaultDrawingSize(std::int32_t symbology, std::size_t textLength) noexcept;

// The size of a drawing with the given module width.
[[nodiscard]] DrawingSize drawingSizeForModule(std::int32_t symbology, std::size_t textLength,
                                               std::int32_t moduleWidth) noexcept;

}  // namespace barcode
