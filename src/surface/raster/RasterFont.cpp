/*
 * Puts off finding a font's glyph set until a metric, drawing or ink-row call first needs it.
 * These calls go through glyphs(), which looks the set up once and hands out the same pointer from
 * then on. A null set gives zero metrics, an empty row span and no drawing.
 */
#include "surface/raster/RasterFont.h"

#include <exception>

#include "surface/raster/FontLibrary.h"
#include "surface/raster/GlyphSet.h"

namespace barcode {

Font RasterFont::create(const FontRequest& request) noexcept {
    try {
        return Font(std::make_unique<RasterFont>(std::string(request.face), request.height, request.width,
                                                 textRendering()));
    } catch (const std::exception&) {
        // Out of memory: the font holds nothing, and text drawn with it draws nothing.
        return Font{};
    }
}

RasterFont::RasterFont(std::string face, std::int32_t height, std::int32_t width, TextRendering rendering) noexcept
    : face_(std::move(face)), height_(height), width_(width), rendering_(rendering) {}

RasterFont::~RasterFont() = default;

GlyphSet* RasterFont::glyphs() const noexcept {
    // Threads that arrive together share one lookup, the later ones waiting for it. As the lambda
    // catches the exception itself, call_once counts a failed lookup as done, and the font stays
    // without glyphs instead of trying again.
    std::call_once(looked_, [this]() noexcept {
        try {
            glyphs_ = sharedGlyphSet(face_, height_, width_, rendering_);
        } catch (const std::exception&) {
            // Out of memory: the font draws nothing.
        }
    });
    return glyphs_.get();
}

std::int32_t RasterFont::cellHeight() const noexcept {
    const GlyphSet* glyphs = this->glyphs();
    return glyphs != nullptr ? glyphs->metrics().cellHeight : 0;
}

std::int32_t RasterFont::averageWidth() const noexcept {
    const GlyphSet* glyphs = this->glyphs();
    return glyphs != nullptr ? glyphs->metrics().averageWidth : 0;
}

std::int32_t RasterFont::ascent() const noexcept {
    const GlyphSet* glyphs = this->glyphs();
    return glyphs != nullptr ? glyphs->metrics().ascent : 0;
}

void RasterFont::drawText(const PixelView& target, std::int32_t x, std::int32_t y, std::string_view text,
                          ColorRef color, PlainBackground* plain) const noexcept {
    // Empty text returns before glyphs(), so it never starts the lookup.
    if (text.empty()) {
        return;
    }
    if (GlyphSet* glyphs = this->glyphs()) {
        glyphs->drawText(target, x, y, text, color, plain);
    } else if (GlyphSet::drawsAnything(height_, width_)) {
        // With height 0 the size itself draws nothing and no loss is counted; at a drawable size
        // each byte counts, so "ABC" adds 3.
        noteLostGlyphs(text.size());  // no face loaded for a size that draws
    }
}

RowSpan RasterFont::inkRows(std::int32_t y, std::string_view text) const noexcept {
    if (text.empty()) {
        return {};
    }
    GlyphSet* glyphs = this->glyphs();
    return glyphs != nullptr ? glyphs->inkRows(y, text) : RowSpan{};
}

}  // namespace barcode
