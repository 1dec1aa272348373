#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "output/ByteSink.h"
#include "surface/DrawSurface.h"

namespace barcode {

// Outcome of a PNG write: reason says what went wrong when ok is false.
struct PngWriteResult {
    bool ok = true;
    std::string reason;

    explicit operator bool() const noexcept { return ok; }
};

// The filter type byte in front of each row.
enum class PngRowFilter {
    None,         // every row as it is
    Up,           // every row as its difference from the row above
    UpOnRepeats,  // a row equal to the one above as Up (all zeros), the others as None
};

// zlib's match strategies.
enum class DeflateStrategy { Default, Filtered, RunLength };

// How zlib compresses the image data. The default was measured on the tool's default
// EAN-13 label (339 x 228 pixels, a 4-bit palette) by the instructions one write takes
// under callgrind, which a loaded machine does not disturb: Up on repeated rows, the
// default strategy, level 1 and the whole window make the cheapest stream whose file
// stays within four times a peer's (1,595 bytes; 562 with monochrome text). Memory
// level 5 takes 696,000 instructions a label, against 735,000 at zlib's own 8, whose
// reset clears a hash table eight times as large, and 716,000 at 4, whose shorter
// blocks each cost a set of code trees. Run-length matching is a little cheaper but
// makes 1,750 bytes, and no filter 1,784; smaller windows slide more often and cost
// more.
struct PngCompression {
    PngRowFilter filter = PngRowFilter::UpOnRepeats;
    DeflateStrategy strategy = DeflateStrategy::Default;
    int level = 1;        // 1 (fastest) to 9 (smallest)
    int windowBits = 15;  // a window of 2^windowBits bytes, 9 to 15
    int memoryLevel = 5;  // 1 to 9: a hash table of 2^(memoryLevel + 7) entries, blocks of 2^(memoryLevel + 6) symbols
};

// What a PNG carries besides its pixels.
struct PngOptions {
    // When set, the file states the pixel size a printer should use (the pHYs chunk).
    std::optional<double> dotsPerInch;
};

// Pixels per metre for a resolution in dots per inch, to the nearest whole one; nullopt
// unless that is 1 to 2^31 - 1, the range a PNG can state.
[[nodiscard]] std::optional<std::uint32_t> pixelsPerMetre(double dotsPerInch) noexcept;

// Writes image to sink in the smallest PNG colour type that holds every pixel exactly:
// a palette of 1, 2, 4 or 8 bits when there are at most 256 colours (8-bit grey
// instead when more than 16 colours are all opaque greys), grey with alpha, RGB or RGBA
// otherwise. Transparency is kept wherever a pixel has any. The sink is flushed.
[[nodiscard]] PngWriteResult writePng(ByteSink& sink, const PixelView& image, const PngOptions& options = {},
                                      const PngCompression& compression = {});

}  // namespace barcode
