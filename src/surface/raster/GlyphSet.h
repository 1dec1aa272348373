#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "surface/DrawSurface.h"
#include "surface/Geometry.h"
#include "surface/raster/FontLibrary.h"
#include "surface/raster/RasterFont.h"

namespace barcode {

class FaceFile;
struct PlainBackground;

// Metrics of a face at one size, in whole pixels.
struct ScaledMetrics {
    std::int32_t cellHeight = 0;
    std::int32_t averageWidth = 0;
    std::int32_t ascent = 0;
};

// The nominal size handed to FreeType, in 26.6 fixed-point pixels.
struct CharSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// One character at one size. Its pixel box starts `left` columns right of the pen and
// `top` rows above the baseline; coverage holds width x rows values, top row first, or
// is null when the glyph is too large to keep and is rasterised at every draw.
struct Glyph {
    std::int32_t advance = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t rows = 0;
    std::unique_ptr<std::uint8_t[]> coverage;
    bool lost = false;  // a placeholder: no face loaded to render it

    [[nodiscard]] bool hasInk() const noexcept { return width > 0 && rows > 0; }
};

// Adds count characters drawn without their glyphs to glyphsLostOnThisThread().
void noteLostGlyphs(std::size_t count) noexcept;

// Glyphs by character; null for those not rendered.
using GlyphTable = std::array<std::unique_ptr<Glyph>, 256>;

// The glyphs of one face at one size and rendering, rendered on first use and kept while
// the set lives, and kept in the glyph cache (GlyphCache.h) for later processes: a set
// begins with the glyphs an earlier process kept, and when it goes stores them with those
// it rendered itself. Reading a rendered glyph takes no lock; rendering one takes the
// FreeType lock, and loads the face when that is the first glyph rendered from it.
class GlyphSet {
public:
    // False for the sizes that draw nothing: a height outside 1..maxCellPixels, or a
    // width beyond maxCellPixels in magnitude.
    [[nodiscard]] static bool drawsAnything(std::int32_t height, std::int32_t width) noexcept;

    // The set as the glyph cache has it for file at this size and rendering, made without
    // loading the face; null when there is no entry to trust. The caller holds the
    // file's FreeType lock.
    [[nodiscard]] static std::shared_ptr<GlyphSet> cached(std::shared_ptr<FaceFile> file, std::int32_t height,
                                                          std::int32_t width, TextRendering rendering);
    // A set with no glyphs yet, measured on the face; null when the face does not load
    // or the size draws nothing. The caller holds the file's FreeType lock.
    [[nodiscard]] static std::shared_ptr<GlyphSet> make(std::shared_ptr<FaceFile> file, std::int32_t height,
                                                        std::int32_t width, TextRendering rendering);

    // Every glyph of kept is ready to draw from the start.
    GlyphSet(std::shared_ptr<FaceFile> file, std::int32_t height, std::int32_t width, TextRendering rendering,
             const CharSize& size, const ScaledMetrics& metrics, GlyphTable kept) noexcept;
    GlyphSet(const GlyphSet&) = delete;
    GlyphSet& operator=(const GlyphSet&) = delete;
    // Stores the glyphs in the glyph cache when this set rendered any since they were
    // last kept.
    ~GlyphSet();

    // Stores the glyphs in the glyph cache now when this set rendered any since they were
    // last kept, and none of them stands for a face that did not load. The caller holds
    // the file's FreeType lock.
    void keepRendered() noexcept;

    [[nodiscard]] bool isFor(const FaceFile* file, std::int32_t height, std::int32_t width,
                             TextRendering rendering) const noexcept {
        return file_.get() == file && height_ == height && width_ == width && rendering_ == rendering;
    }
    [[nodiscard]] const ScaledMetrics& metrics() const noexcept { return metrics_; }
    // Memory held by the rendered glyphs.
    [[nodiscard]] std::size_t bytes() const noexcept { return bytes_.load(std::memory_order_relaxed); }

    // (x, y) is the top-left corner of the first cell.
    void drawText(const PixelView& target, std::int64_t x, std::int64_t y, std::string_view text,
                  ColorRef color, PlainBackground* plain) noexcept;
    // The rows that drawText of the same text at y may change.
    [[nodiscard]] RowSpan inkRows(std::int64_t y, std::string_view text) noexcept;

private:
    const Glyph* glyph(unsigned char character) noexcept;
    void publish(unsigned char character) noexcept;
    void drawUncached(unsigned char character, const PixelView& target, std::int64_t penX,
                      std::int64_t baseline, ColorRef color, PlainBackground* plain) noexcept;
    void storeRendered() const noexcept;

    std::shared_ptr<FaceFile> file_;
    std::int32_t height_;
    std::int32_t width_;
    TextRendering rendering_;
    CharSize size_;
    ScaledMetrics metrics_;
    std::array<std::atomic<const Glyph*>, 256> published_{};
    GlyphTable glyphs_;
    std::atomic<std::size_t> bytes_{0};
    // Guarded by the FreeType lock: whether a glyph was rendered here, and whether the
    // face failed to load for one (the glyphs are then placeholders no later process
    // should see).
    bool rendered_ = false;
    bool faceMissing_ = false;
    std::size_t kept_ = 0;  // glyphs the set began with
};

}  // namespace barcode
