#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "output/ByteSink.h"
#include "output/FileFormat.h"
#include "surface/raster/ImageTurn.h"
#include "surface/DrawSurface.h"

namespace barcode {

// A page of width x height surface pixels, each millimetresPerPixel wide and high on
// paper: a module drawn m pixels wide is m * millimetresPerPixel millimetres.
struct VectorPage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    double millimetresPerPixel = 0.0;
    Rotation rotation = Rotation::None;  // of the whole page as the document shows it
};

// The millimetres of a pixel that make a module of moduleWidth pixels xDimension
// millimetres wide.
[[nodiscard]] constexpr double millimetresPerPixel(double xDimension, std::int32_t moduleWidth) noexcept {
    return xDimension / moduleWidth;
}

// Draws the label onto the page's vector surface, background included.
using PagePainter = std::function<void(DrawSurface&)>;

struct VectorWriteResult {
    bool ok = true;
    std::string reason;  // when not ok: what went wrong

    explicit operator bool() const noexcept { return ok; }
};

// Has paint draw the page and writes it into sink as an SVG document (sized in
// millimetres), a PDF page or an EPS file (in points, the bounding box rounded out to
// whole points). Every coordinate is a whole pixel, or a glyph outline's point, under
// one scale to the page's size. A format that is not a vector one is refused. Nothing
// thrown by paint passes out: it fails the write with its reason.
[[nodiscard]] VectorWriteResult writeVectorDocument(FileFormat format, const VectorPage& page, const PagePainter& paint,
                                                    ByteSink& sink);

}  // namespace barcode
