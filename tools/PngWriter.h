#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "surface/DrawSurface.h"

namespace barcode {

// Outcome of a PNG write: reason says what went wrong when ok is false.
struct PngWriteResult {
    bool ok = true;
    std::string reason;

    explicit operator bool() const noexcept { return ok; }
};

// What a PNG carries besides its pixels.
struct PngOptions {
    // When set, the file states the pixel size a printer should use (the pHYs chunk).
    std::optional<double> dotsPerInch;
};

// Pixels per metre for a resolution in dots per inch, to the nearest whole one; nullopt
// unless that is 1 to 2^31 - 1, the range a PNG can state.
[[nodiscard]] std::optional<std::uint32_t> pixelsPerMetre(double dotsPerInch) noexcept;

// Writes image to an open stream in the smallest PNG colour type that holds every
// pixel exactly: a palette of 1, 2, 4 or 8 bits when there are at most 256 colours
// (8-bit grey instead when more than 16 colours are all opaque greys), grey with alpha,
// RGB or RGBA otherwise. Transparency is kept wherever a pixel has any. The stream is
// flushed, not closed.
[[nodiscard]] PngWriteResult writePng(std::FILE* stream, const PixelView& image, const PngOptions& options = {});

}  // namespace barcode
