#pragma once

#include <cairo.h>

#include <string_view>

#include "surface/raster/FontFace.h"

namespace barcode {

// A face that cairo draws as outlines, with the design sizes that say what a requested
// cell height and average width mean for it. Kept for the life of the process.
struct OutlineFace {
    cairo_font_face_t* face = nullptr;
    FaceDesign design;
};

// The face the raster surface draws text of family `family` with (the family, or
// fontconfig's fallback when it is not installed), loaded once from the same file. Null
// when no face loads. Thread-safe; may throw std::bad_alloc.
[[nodiscard]] const OutlineFace* outlineFace(std::string_view family);

}  // namespace barcode
