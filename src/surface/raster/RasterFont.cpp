#include "surface/raster/RasterFont.h"

#include <exception>

#include "surface/raster/FontLibrary.h"
#include "surface/raster/GlyphSet.h"

namespace barcode {

Font RasterFont::create(const FontRequest& request) noexcept {
    try {
        return Font(std::make_unique<RasterFont>(sharedGlyphSet(request.face, request.height, request.width)));
    } catch (const std::exception&) {
        // Out of memory: the font holds nothing, and text drawn with it draws nothing.
        return Font{};
    }
}

RasterFont::RasterFont(std::shared_ptr<GlyphSet> glyphs) noexcept : glyphs_(std::move(glyphs)) {}

RasterFont::~RasterFont() = default;

std::int32_t RasterFont::cellHeight() const noexcept { return glyphs_ ? glyphs_->metrics().cellHeight : 0; }

std::int32_t RasterFont::averageWidth() const noexcept { return glyphs_ ? glyphs_->metrics().averageWidth : 0; }

std::int32_t RasterFont::ascent() const noexcept { return glyphs_ ? glyphs_->metrics().ascent : 0; }

void RasterFont::drawText(const PixelView& target, std::int32_t x, std::int32_t y, std::string_view text,
                          ColorRef color, PlainBackground* plain) const noexcept {
    if (glyphs_) {
        glyphs_->drawText(target, x, y, text, color, plain);
    }
}

RowSpan RasterFont::inkRows(std::int32_t y, std::string_view text) const noexcept {
    return glyphs_ ? glyphs_->inkRows(y, text) : RowSpan{};
}

}  // namespace barcode
