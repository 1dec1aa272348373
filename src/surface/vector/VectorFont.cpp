/*
 * Turns a font request into a cairo scaled font plus a baseline offset, and later turns text into
 * placed glyphs with them. create looks the face up, scales it and keeps the result even when
 * scaling gave null; shapeOf tests for that null, so an unusable size shows up as text without
 * glyphs and not as an error. An exception inside create ends as an empty Font, while shapeOf lets
 * std::bad_alloc out for its caller to handle.
 */
#include "surface/vector/VectorFont.h"

#include <climits>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "surface/raster/RasterFont.h"
#include "surface/vector/CairoHandles.h"
#include "surface/vector/OutlineFaces.h"

namespace barcode {
namespace {

// Outlines are taken as designed: hinting would bend them towards a pixel grid that a
// vector document does not have.
CairoFontOptions unhintedOptions() noexcept {
    CairoFontOptions options(cairo_font_options_create());
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    return options;
}

// The face at the size that maps its cell onto height pixels and its average
// character onto width pixels; null when that size draws nothing.
std::shared_ptr<cairo_scaled_font_t> scaledFace(const OutlineFace& face, std::int32_t height, std::int32_t width) {
    // Widened before the sign is dropped: the magnitude of the lowest 32-bit value does not fit in
    // 32 bits.
    const std::int64_t widthPixels = width < 0 ? -std::int64_t{width} : std::int64_t{width};
    if (height <= 0 || height > maxCellPixels || widthPixels > maxCellPixels) {
        return nullptr;
    }
    const FaceDesign& design = face.design;
    // The cell and the em differ in size, so the height is converted: with 1000 units per em and a
    // cell of 1250, a height of 50 gives an em of 40 pixels, whose cell is 50 again.
    const double emHeight = static_cast<double>(height) * static_cast<double>(design.unitsPerEm) /
                            static_cast<double>(design.cellUnits);
    const double emWidth = widthPixels == 0 ? emHeight
                                            : static_cast<double>(widthPixels) *
                                                  static_cast<double>(design.unitsPerEm) /
                                                  static_cast<double>(design.averageWidthUnits);
    cairo_matrix_t fontMatrix;
    cairo_matrix_init_scale(&fontMatrix, emWidth, emHeight);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    const CairoFontOptions options = unhintedOptions();
    CairoScaledFont font(cairo_scaled_font_create(face.face, &fontMatrix, &identity, options.get()));
    // cairo reports a failed creation through the status of the object it returns, not through a
    // null pointer.
    if (cairo_scaled_font_status(font.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    // Should the shared_ptr fail to allocate its control block, it calls the deleter itself, so
    // the released font is not leaked.
    return std::shared_ptr<cairo_scaled_font_t>(font.release(), CairoDeleter{});
}

double ascentPixels(const OutlineFace& face, std::int32_t height) noexcept {
    return static_cast<double>(height) * static_cast<double>(face.design.ascentUnits) /
           static_cast<double>(face.design.cellUnits);
}

// Text bytes are taken as Latin-1, whose code points are the Unicode ones.
std::string utf8FromLatin1(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size() * 2);
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            utf8.push_back(c);
        } else {
            // Two bytes carry the upper two and lower six bits: 0xE9 becomes 0xC3 0xA9.
            utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return utf8;
}

}  // namespace

Font VectorFont::create(const FontRequest& request) noexcept {
    try {
        const OutlineFace* face = outlineFace(request.face);
        // This Font still has an object, so VectorSurface::createFont does not count a missing
        // face as a failure.
        if (face == nullptr) {
            return Font(std::make_unique<VectorFont>(nullptr, 0.0));
        }
        return Font(std::make_unique<VectorFont>(scaledFace(*face, request.height, request.width),
                                                 ascentPixels(*face, request.height)));
    } catch (const std::exception&) {
        // Out of memory: the font holds nothing, and text drawn with it draws nothing.
        return Font{};
    }
}

VectorFont::VectorFont(std::shared_ptr<cairo_scaled_font_t> font, double ascent) noexcept
    : font_(std::move(font)), ascent_(ascent) {}

TextShape VectorFont::shapeOf(std::int32_t x, std::int32_t y, std::string_view text, ColorRef color) const {
    TextShape shape{font_, {}, color};
    // UTF-8 can double the length, so half of INT_MAX keeps the cast to int below in range.
    if (!font_ || text.empty() || text.size() > INT_MAX / 2) {
        return shape;
    }
    const std::string utf8 = utf8FromLatin1(text);
    cairo_glyph_t* placed = nullptr;
    int count = 0;
    // cairo places glyphs by their baseline: with y 10 and an ascent of 40 they stand at 50.
    const cairo_status_t status =
        cairo_scaled_font_text_to_glyphs(font_.get(), x, y + ascent_, utf8.data(), static_cast<int>(utf8.size()),
                                         &placed, &count, nullptr, nullptr, nullptr);
    // Owned before the throw below and before assign, which can throw too.
    const CairoGlyphs glyphs(placed);
    if (status == CAIRO_STATUS_NO_MEMORY) {
        throw std::bad_alloc();
    }
    if (status == CAIRO_STATUS_SUCCESS) {
        shape.glyphs.assign(glyphs.get(), glyphs.get() + count);
    }
    return shape;
}

}  // namespace barcode
