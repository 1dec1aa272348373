#pragma once

#include <string>

#include "label/LabelPlan.h"
#include "surface/raster/RasterImage.h"

namespace barcode {

// How a painting went. TextLost: some character was drawn without its glyph, since no
// face loaded to render it (see glyphsLostOnThisThread); the pixels are not the label.
enum class PaintResult { Painted, NoMemory, TextLost };

// Why a painting's result was TextLost: "its text cannot be drawn: no font face loads"
// and the reason FreeType or fontconfig gives.
[[nodiscard]] std::string lostTextSentence();

// Paints a paintable plan into image, which keeps its pixels when it has the plan's
// size already, so that a run draws label after label into one image instead of fresh
// pages for each; a new image takes its pixels from memory. NoMemory when memory for the
// image ran out (image is then empty).
[[nodiscard]] PaintResult paintLabelInto(const LabelPlan& plan, RasterImage& image,
                                         PixelMemory memory = PixelMemory::Allocated);

// Paints a paintable plan into pixels of at least plan.image's size, from their top-left
// corner. A transparent plan is laid over what the pixels hold.
void paintLabelOnto(const LabelPlan& plan, const PixelView& pixels);

// Paints a paintable plan turned by its rotation into pixels of at least
// plan.turnedImage()'s size, from their top-left corner, as paintLabelOnto paints it
// upright. NoMemory, with no pixel touched, when memory for the turn ran out.
[[nodiscard]] PaintResult paintTurnedLabelOnto(const LabelPlan& plan, const PixelView& pixels);

}  // namespace barcode
