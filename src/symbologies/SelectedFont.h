#pragma once

#include <cstdint>
#include <string_view>

#include "catalogue/TextConstants.h"
#include "surface/DrawSurface.h"

namespace barcode {

// The font of a symbol's human-readable text, made and selected on a surface with the
// text colour and transparent text; on destruction the previous font is selected back
// and this one released.
class SelectedFont {
public:
    SelectedFont(DrawSurface& surface, std::int32_t height, std::int32_t width, ColorRef color,
                 std::string_view face = fontFace)
        : surface_(surface), font_(surface.createFont(height, width, face)), previous_(surface.selectFont(&font_)) {
        surface_.setTextColor(color);
        surface_.setTransparentText();
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;
    ~SelectedFont() {
        surface_.selectFont(previous_);
        surface_.releaseFont(font_);
    }

private:
    DrawSurface& surface_;
    Font font_;
    Font* previous_;
};

}  // namespace barcode
