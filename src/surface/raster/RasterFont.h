#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "surface/DrawSurface.h"
#include "surface/Geometry.h"
#include "surface/raster/FontLibrary.h"

namespace barcode {

class GlyphSet;
struct PlainBackground;

// Rows [top, bottom) of an image; empty when top >= bottom.
struct RowSpan {
    std::int64_t top = 0;
    std::int64_t bottom = 0;
};

// Cells taller, or characters wider, than this many pixels are not drawn.
inline constexpr std::int32_t maxCellPixels = 32767;

// The platform object behind a Font of a RasterSurface: a face at one scaled size, with
// the glyphs rendered for it shared by every font of the same face, size and rendering.
// The face is looked for only when the font is first used, so a font made but never
// drawn with loads none.
class RasterFont final : public FontObject {
public:
    // The face is found by family name, falling back to a monospace face. A height
    // (whole cell) that is not positive or beyond maxCellPixels gives a font that draws
    // nothing. width is the average character width; 0 keeps the face's own proportions
    // at that height, and a negative width counts by its magnitude. A font whose face
    // cannot be loaded at all draws nothing and reports zero metrics. The glyphs are
    // rendered as textRendering() says at the time of the call.
    [[nodiscard]] static Font create(const FontRequest& request) noexcept;

    RasterFont(std::string face, std::int32_t height, std::int32_t width, TextRendering rendering) noexcept;
    RasterFont(const RasterFont&) = delete;
    RasterFont& operator=(const RasterFont&) = delete;
    ~RasterFont() override;

    // Scaled metrics in whole pixels, as the face's design maps onto the request.
    [[nodiscard]] std::int32_t cellHeight() const noexcept;
    [[nodiscard]] std::int32_t averageWidth() const noexcept;
    [[nodiscard]] std::int32_t ascent() const noexcept;

    // Blends text in color into target; (x, y) is the top-left corner of the first cell.
    // plain, if not null, is what the caller knows of target's background.
    void drawText(const PixelView& target, std::int32_t x, std::int32_t y, std::string_view text, ColorRef color,
                  PlainBackground* plain = nullptr) const noexcept;
    // The rows of an image that drawText of text at y may change.
    [[nodiscard]] RowSpan inkRows(std::int32_t y, std::string_view text) const noexcept;

private:
    // Null when the font draws nothing.
    [[nodiscard]] GlyphSet* glyphs() const noexcept;

    std::string face_;
    std::int32_t height_;
    std::int32_t width_;
    TextRendering rendering_;
    mutable std::once_flag looked_;
    mutable std::shared_ptr<GlyphSet> glyphs_;
};

}  // namespace barcode
