#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "surface/raster/FontLibrary.h"
#include "surface/raster/GlyphSet.h"

namespace barcode {

// Glyphs rendered by earlier processes, one file for each face, size and rendering in
// the font cache folder (see CacheFolder.h; none unless the host sets one), so that a
// later process draws the same characters without loading FreeType. An entry holds
// while everything it was stored under is as it is now: the font file's signature, so
// that an edited or replaced font is never drawn from old glyphs, and the FreeType file
// that rendered them, so that an updated FreeType renders anew; and while its checksum
// matches its whole text and its name. Every failure is a miss, or a store that did not
// happen.

// Everything that decides the pixels of a glyph set.
struct GlyphEntryKey {
    std::string_view file;           // the font file
    long index = 0;                  // which face of the file
    std::string_view fileSignature;  // the file as its glyphs were rendered from it
    std::int32_t height = 0;
    std::int32_t width = 0;
    TextRendering rendering = TextRendering::Antialiased;
    // How outlines become coverage, on one line: load flags, levels.
    std::string_view recipe;
};

// What an entry holds: the FreeType that rendered it, the set's size and metrics, and
// the glyphs kept, with their coverage. Null for characters not kept.
struct GlyphEntry {
    std::string freeType;  // its version, then its file's signature and path, on one line
    CharSize size;
    ScaledMetrics metrics;
    GlyphTable glyphs;
};

// The entry stored under key, rendered by a FreeType whose file is as it was then;
// nullopt on any doubt.
[[nodiscard]] std::optional<GlyphEntry> findCachedGlyphs(const GlyphEntryKey& key) noexcept;

// Replaces the entry of key, atomically, with every glyph of glyphs that has its coverage
// or no ink at all, in character order for as many as an entry holds; unless that would
// be no more than the `held` glyphs the entry already has.
void storeCachedGlyphs(const GlyphEntryKey& key, std::string_view freeType, const CharSize& size,
                       const ScaledMetrics& metrics, const GlyphTable& glyphs, std::size_t held) noexcept;

// The entry format, for the tests and the fuzz target. The head is the text lines an
// entry of key starts with, empty when the key cannot be cached; a line naming the
// FreeType follows, then a body that is binary, little-endian and checked in every
// field, then the checksum over everything before it and the entry's name. An entry
// parses exactly when it is what glyphEntryText makes of its contents.
[[nodiscard]] std::string glyphEntryName(const GlyphEntryKey& key);
[[nodiscard]] std::string glyphEntryHead(const GlyphEntryKey& key);
[[nodiscard]] std::optional<GlyphEntry> parseGlyphEntry(std::string_view text, std::string_view name,
                                                        std::string_view head);
// Empty when the size or metrics are beyond what an entry holds.
[[nodiscard]] std::string glyphEntryText(std::string_view name, std::string_view head, std::string_view freeType,
                                         const CharSize& size, const ScaledMetrics& metrics,
                                         const GlyphTable& glyphs);

// Whether the FreeType line of an entry names a file that is still as it was.
[[nodiscard]] bool freeTypeStillInstalled(std::string_view freeType) noexcept;

}  // namespace barcode
