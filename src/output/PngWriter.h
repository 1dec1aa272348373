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

// What deflates the image data.
enum class PngEncoder {
    // The project's own: a row equal to the one above goes out as copies of it without
    // being searched or summed again, every row unfiltered.
    RowCopies,
    // zlib, under the filter, strategy and level of PngCompression.
    Zlib,
};

// The filter type byte in front of each row, under zlib.
enum class PngRowFilter {
    None,         // every row as it is
    Up,           // every row as its difference from the row above
    UpOnRepeats,  // a row equal to the one above as Up (all zeros), the others as None
};

// zlib's match strategies.
enum class DeflateStrategy { Default, Filtered, RunLength };

// How the image data is compressed. The default was measured against zlib's settings
// on labels (the PNG benchmarks compare them all): on the default EAN-13 label it takes
// half the time of zlib's fastest setting that keeps a two-colour label small, for a
// fifth fewer bytes, and a series of 1,000 labels a quarter less processor time. Of
// zlib's, Up on repeated rows at level 1 is the fastest whose files stay near the
// smallest; None on every row is as small at level 2 but slower, and run-length
// matching alone makes a two-colour label half as large again.
struct PngCompression {
    PngEncoder encoder = PngEncoder::RowCopies;
    PngRowFilter filter = PngRowFilter::UpOnRepeats;
    DeflateStrategy strategy = DeflateStrategy::Default;
    int level = 1;  // 1 (fastest) to 9 (smallest)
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
