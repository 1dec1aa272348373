#pragma once

#include <cstdint>
#include <optional>

#include "catalogue/EncodedSymbol.h"
#include "catalogue/Symbology.h"
#include "surface/DrawSurface.h"
#include "surface/Geometry.h"

namespace barcode::eanupc {

// Modules across the drawing of main symbol and add-on, lead and trailing quiet zone
// included; nothing for a symbology that takes no add-on.
[[nodiscard]] std::optional<std::int32_t> addOnDrawingModules(Symbology main, const EncodedSymbol& mainSymbol,
                                                              std::int32_t gap, const EncodedSymbol& addOn) noexcept;

// Draws the main symbol exactly as its own painter lays it out, then, gap modules after
// its last module, the add-on's bars ending level with the main data bars and its digits
// above them. Nothing when the area is too small or main takes no add-on.
void paintWithAddOn(DrawSurface& surface, const Rect& area, ColorRef barColor, Symbology main,
                    const EncodedSymbol& mainSymbol, std::int32_t gap, const EncodedSymbol& addOn);

}  // namespace barcode::eanupc
