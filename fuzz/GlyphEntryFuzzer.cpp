// The glyph cache's entry reader on arbitrary bodies after a valid head. Whatever it
// accepts holds only glyphs it can draw from (coverage for every glyph with ink, within
// a cell's bounds), and is exactly what the writer makes of the same glyphs, every
// coverage byte read back: the format has one spelling, so nothing the reader takes in
// was not written by the writer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "surface/raster/GlyphCache.h"
#include "surface/raster/RasterFont.h"

namespace barcode {
namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkDrawable(const GlyphEntry& entry) {
    for (const auto& glyph : entry.glyphs) {
        if (!glyph) {
            continue;
        }
        require(glyph->width >= 0 && glyph->width <= maxCellPixels);
        require(glyph->rows >= 0 && glyph->rows <= maxCellPixels);
        require((glyph->coverage != nullptr) == glyph->hasInk());
    }
}

}  // namespace
}  // namespace barcode

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace barcode;
    static const std::string head = glyphEntryHead(
        {"/fonts/face.otf", 0, "f:2049:131:18348:1629488123:0:1797768159:37680605", 27, 13,
         TextRendering::Antialiased, "1 freetype 2.12.1 load 65544 levels 16"});
    require(!head.empty());
    const std::string text = head + std::string(reinterpret_cast<const char*>(data), size);
    const std::optional<GlyphEntry> entry = parseGlyphEntry(text, head);
    if (entry) {
        checkDrawable(*entry);
        require(glyphEntryText(head, entry->size, entry->metrics, entry->glyphs) == text);
    }
    return 0;
}
