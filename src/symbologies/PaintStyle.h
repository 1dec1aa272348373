#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "catalogue/TextConstants.h"

namespace barcode {

// Where a linear symbol's human-readable text goes.
enum class TextPlacement {
    Below,  // the symbology's own place, under the bars
    None,   // no text: the bars take its room
    Above,  // the line over the bars, as far from them as it stands below
};

// How a painter draws beyond what the symbol's encoding says. The defaults draw what
// the fixed drawing draws, pixel for pixel.
struct PaintStyle {
    TextPlacement text = TextPlacement::Below;
    std::optional<std::int32_t> textHeight;  // pixels of the character cell; none: the layout's own
    std::string_view face = fontFace;  // a fontconfig pattern
    bool startStopText = true;               // Code 39 prints its "*" start and stop
    std::int32_t barReduction = 0;           // pixels every dark element loses of its width
};

// What a painter reports of its layout: whether it drew, and the tallest text its layout
// has room for (0 where it prints none).
struct PaintFit {
    bool drawn = false;
    std::int32_t textRoom = 0;
};

}  // namespace barcode
