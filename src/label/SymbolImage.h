#pragma once

#include <cstdint>
#include <string>

#include "label/SymbolLayout.h"
#include "renderer/BarcodeRenderer.h"
#include "surface/raster/RasterImage.h"

namespace barcode {

struct SymbolRequest {
    std::int32_t symbology = 0;
    std::string text;
    DrawingSize drawing;  // large enough for the symbol, see enlargedToMinimum
    std::int32_t margin = 0;
    ColorRef barColor = 0x000000;
    ColorRef backColor = 0xFFFFFF;
    bool transparent = false;
};

struct RenderedSymbol {
    RasterImage image;
    std::string writtenBackText;  // the renderer's text after the draw
};

// Empty when the image of the request can be made; otherwise a one-line reason.
[[nodiscard]] std::string imageSizeProblem(DrawingSize drawing, std::int32_t margin, QuietZonePixels quietZones = {});

// Draws the symbol into an image that is the drawing with the quiet zones beside it and
// the margin around all, filled with the background colour unless it is transparent.
// The request must pass imageSizeProblem with these quiet zones.
[[nodiscard]] RenderedSymbol renderSymbol(BarcodeRenderer& renderer, const SymbolRequest& request,
                                          QuietZonePixels quietZones = {});

// The same into image, which keeps its pixels when it has the size already, so that a
// run draws label after label into one image instead of fresh pages for each; gives the
// renderer's text after the draw.
[[nodiscard]] std::string renderSymbolInto(BarcodeRenderer& renderer, const SymbolRequest& request,
                                           RasterImage& image, QuietZonePixels quietZones = {});

}  // namespace barcode
