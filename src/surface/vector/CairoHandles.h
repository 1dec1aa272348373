/*
 * Lets unique_ptr own cairo's C objects: one stateless deleter serves all the aliases, its
 * overloads picking the matching release call by pointer type. A small helper also turns a packed
 * colour into a canvas's source.
 */
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

namespace barcode {

// Owning references to cairo objects: each releases the one reference it holds.
struct CairoDeleter {
    void operator()(cairo_t* canvas) const noexcept { cairo_destroy(canvas); }
    void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
    void operator()(cairo_font_face_t* face) const noexcept { cairo_font_face_destroy(face); }
    void operator()(cairo_scaled_font_t* font) const noexcept { cairo_scaled_font_destroy(font); }
    void operator()(cairo_font_options_t* options) const noexcept { cairo_font_options_destroy(options); }
    // Frees a whole glyph array, not one glyph, so the pointer must be the start of an array that
    // cairo itself allocated.
    void operator()(cairo_glyph_t* glyphs) const noexcept { cairo_glyph_free(glyphs); }
};

// Sets the source of canvas to color, laid out as 0x00BBGGRR, fully opaque.
inline void setSourceColor(cairo_t* canvas, std::uint32_t color) noexcept {
    // Red is in the lowest byte and the top byte is ignored: 0x000080FF gives red 255/255 = 1.0,
    // green 128/255, about 0.502, and blue 0.
    const auto channel = [color](int shift) { return static_cast<double>((color >> shift) & 0xFFu) / 255.0; };
    cairo_set_source_rgb(canvas, channel(0), channel(8), channel(16));
}

using CairoCanvas = std::unique_ptr<cairo_t, CairoDeleter>;
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoDeleter>;
using CairoFontFace = std::unique_ptr<cairo_font_face_t, CairoDeleter>;
using CairoScaledFont = std::unique_ptr<cairo_scaled_font_t, CairoDeleter>;
using CairoFontOptions = std::unique_ptr<cairo_font_options_t, CairoDeleter>;
using CairoGlyphs = std::unique_ptr<cairo_glyph_t, CairoDeleter>;

}  // namespace barcode
