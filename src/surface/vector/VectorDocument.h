#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

#include "surface/DrawSurface.h"
#include "surface/raster/ImageTurn.h"

namespace barcode {

enum class DocumentFormat {
    Svg,  // in surface pixels under a view box of the page's size in millimetres
    Pdf,  // one page of the drawing's size, in points
    Eps,  // in points, its bounding box the drawn page rounded out to whole points
};

// A page of width x height surface pixels, each millimetresPerPixel wide and high in
// the document.
struct DocumentPage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    double millimetresPerPixel = 0.0;
    Rotation rotation = Rotation::None;  // of the page as the document shows it, its sides swapped by a quarter
};

// Where the document's bytes go: cairo's write callback and its closure.
struct DocumentSink {
    cairo_write_func_t write = nullptr;
    void* closure = nullptr;
};

// Makes a document of one page in format, has draw paint it on a vector surface of the
// page's pixels, and finishes it into sink. Every coordinate in the file is a whole
// pixel, or a glyph outline's point, under one scale to the page's size. Returns what
// went wrong, or an empty string when the whole document was written. Exceptions thrown
// by draw pass on.
[[nodiscard]] std::string writeDocument(DocumentFormat format, const DocumentPage& page, DocumentSink sink,
                                        const std::function<void(DrawSurface&)>& draw);

}  // namespace barcode
