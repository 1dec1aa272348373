// The glyph cache's entry reader on arbitrary text after a valid head, sealed with the
// checksum a writer would give it so that the reader's field checks are what is tried.
// Whatever it accepts holds only glyphs it can draw from (coverage for every glyph with
// ink, within a cell's bounds), and is exactly what the writer makes of the same
// glyphs, every coverage byte read back: the format has one spelling, so nothing the
// reader takes in was not written by the writer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "surface/raster/CacheFolder.h"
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

std::string sealed(std::string text, std::string_view name) {
    std::uint64_t checksum = cacheChecksum(name, text);
    for (int byte = 0; byte < 8; ++byte, checksum >>= 8) {
        text.push_back(static_cast<char>(checksum & 0xFFu));
    }
    return text;
}

}  // namespace
}  // namespace barcode

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace barcode;
    static const GlyphEntryKey key{"/fonts/face.otf", 0, "f:2049:131:18348:1629488123:0:1797768159:37680605", 27, 13,
                                   TextRendering::Antialiased, "1 load 65544 levels 16"};
    static const std::string head = glyphEntryHead(key);
    static const std::string name = glyphEntryName(key);
    require(!head.empty());
    const std::string text = sealed(head + std::string(reinterpret_cast<const char*>(data), size), name);
    const std::optional<GlyphEntry> entry = parseGlyphEntry(text, name, head);
    if (entry) {
        checkDrawable(*entry);
        require(glyphEntryText(name, head, entry->freeType, entry->size, entry->metrics, entry->glyphs) == text);
    }
    return 0;
}
