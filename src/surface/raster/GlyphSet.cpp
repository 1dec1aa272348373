#include "surface/raster/GlyphSet.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "surface/raster/CacheFolder.h"
#include "surface/raster/CoverageBlend.h"
#include "surface/raster/FontFace.h"
#include "surface/raster/GlyphCache.h"
#include "surface/raster/RasterFont.h"


namespace barcode {

namespace {

// See glyphsLostOnThisThread().
thread_local std::uint64_t lostGlyphs = 0;

// Larger glyphs are not kept: they are rasterised again, in tiles and only where they
// fall on the image, at every draw.
constexpr std::int64_t maxCachedGlyphBytes = std::int64_t{4} * 1024 * 1024;
constexpr std::int64_t maxBitmapSide = 0x7FFF;
constexpr std::int32_t tileSide = 256;

constexpr std::int64_t roundedPixels(std::int64_t value26) noexcept { return (value26 + 32) >> 6; }

// The 26.6 nominal size that makes designUnits of the face span `pixels`.
constexpr std::int64_t nominalSize(std::int64_t pixels, std::int64_t designUnits,
                                   std::int64_t unitsPerEm) noexcept {
    return (pixels * 64 * unitsPerEm + designUnits / 2) / designUnits;
}

// Pixel box of an outline in glyph space, y growing upward, right and top exclusive.
struct PixelBox {
    std::int64_t left = 0;
    std::int64_t bottom = 0;
    std::int64_t right = 0;
    std::int64_t top = 0;
};

PixelBox pixelBox(const FreeTypeCalls& freeType, const FT_Outline& outline) noexcept {
    if (outline.n_points == 0) {
        return {};
    }
    FT_BBox box;
    freeType.outlineBox(&outline, &box);
    return {box.xMin >> 6, box.yMin >> 6, (box.xMax + 63) >> 6, (box.yMax + 63) >> 6};
}

// Spreads rows of 1-bit pixels, pitch bytes each from the start of buffer, to one
// coverage byte each: 255 where the bit is set, 0 elsewhere. Going from the last pixel
// back, every byte is read before anything is written over it.
void expandBits(std::uint8_t* buffer, std::int32_t width, std::int32_t rows, std::int32_t pitch) noexcept {
    for (std::int64_t row = std::int64_t{rows} - 1; row >= 0; --row) {
        const std::uint8_t* bits = buffer + row * pitch;
        std::uint8_t* coverage = buffer + row * width;
        for (std::int32_t column = width - 1; column >= 0; --column) {
            const bool set = ((bits[column >> 3] >> (7 - (column & 7))) & 1) != 0;
            coverage[column] = set ? 255 : 0;
        }
    }
}

// Grey levels of text that is anti-aliased, black and white included. At label sizes
// sixteen look the same as 256 to the eye, and they let a label in two colours keep
// to sixteen in all, which a PNG holds in four bits a pixel instead of eight.
constexpr unsigned coverageLevels = 16;

// Rounds every coverage value to the nearest of the levels, spread evenly over 0..255.
void quantizeCoverage(std::uint8_t* buffer, std::int64_t count) noexcept {
    constexpr unsigned steps = coverageLevels - 1;
    constexpr unsigned stepSize = 255 / steps;
    static_assert(stepSize * steps == 255, "the levels include full coverage");
    for (std::int64_t i = 0; i < count; ++i) {
        buffer[i] = static_cast<std::uint8_t>((buffer[i] * steps + 127) / 255 * stepSize);
    }
}

// Renders the part of outline that falls on the width x rows pixels whose lower-left
// corner is (left, bottom) in glyph space, as coverage of width bytes a row.
bool rasterize(FreeTypeContext& context, FT_Outline& outline, std::int64_t left, std::int64_t bottom,
               std::int32_t width, std::int32_t rows, TextRendering rendering, std::uint8_t* buffer) noexcept {
    const bool monochrome = rendering == TextRendering::Monochrome;
    const std::int32_t pitch = monochrome ? (width + 7) / 8 : width;
    std::fill_n(buffer, std::int64_t{pitch} * rows, std::uint8_t{0});
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned>(rows);
    bitmap.width = static_cast<unsigned>(width);
    bitmap.pitch = pitch;
    bitmap.buffer = buffer;
    // The pixel mode picks FreeType's rasteriser: the smooth one for grey levels, the
    // one for bits otherwise.
    bitmap.num_grays = monochrome ? 2 : 256;
    bitmap.pixel_mode = monochrome ? FT_PIXEL_MODE_MONO : FT_PIXEL_MODE_GRAY;
    const FreeTypeCalls& freeType = context.calls();
    freeType.translateOutline(&outline, -left * 64, -bottom * 64);
    const bool rendered = freeType.outlineBitmap(context.library(), &outline, &bitmap) == 0;
    freeType.translateOutline(&outline, left * 64, bottom * 64);
    if (rendered && monochrome) {
        expandBits(buffer, width, rows, pitch);
    } else if (rendered) {
        quantizeCoverage(buffer, std::int64_t{width} * rows);
    }
    return rendered;
}

// Outlines lightly hinted for grey levels and fully for monochrome pixels.
FT_Int32 loadFlags(TextRendering rendering) noexcept {
    return FT_LOAD_NO_BITMAP | (rendering == TextRendering::Monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
}

// Loads the scaled outline of character; null as well when there is no face. The caller
// holds the lock.
FT_GlyphSlot loadOutline(const FontFace* face, const CharSize& size, TextRendering rendering,
                         unsigned char character) noexcept {
    if (face == nullptr) {
        return nullptr;
    }
    const FreeTypeCalls& freeType = face->context().calls();
    FT_Face handle = face->handle();
    if (freeType.setCharSize(handle, size.width, size.height, 72, 72) != 0) {
        return nullptr;
    }
    // Text bytes are taken as Latin-1, whose code points are the Unicode ones.
    const FT_UInt index = freeType.charIndex(handle, character);
    if (freeType.loadGlyph(handle, index, loadFlags(rendering)) != 0 || handle->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return nullptr;
    }
    return handle->glyph;
}

// Everything besides the face, the size and the FreeType that decides the pixels of a
// rendered glyph, for the glyph cache: bump the version when the rendering here changes.
std::string renderingRecipe(TextRendering rendering) {
    std::string recipe = "1";
    recipe.append(" load ").append(std::to_string(loadFlags(rendering)));
    recipe.append(" levels ").append(std::to_string(rendering == TextRendering::Monochrome ? 2 : coverageLevels));
    return recipe;
}

GlyphEntryKey entryKey(const FaceFile& file, std::int32_t height, std::int32_t width, TextRendering rendering,
                       std::string_view recipe) noexcept {
    return {file.path(), file.index(), file.signature(), height, width, rendering, recipe};
}

bool worthKeeping(std::int64_t width, std::int64_t rows) noexcept {
    return width <= maxBitmapSide && rows <= maxBitmapSide && width * rows <= maxCachedGlyphBytes;
}

// A glyph with no ink when the outline cannot be loaded, so that the failure is not
// retried at every draw. Null only when memory runs out.
std::unique_ptr<Glyph> renderGlyph(FreeTypeContext& context, FT_GlyphSlot slot, TextRendering rendering) noexcept {
    std::unique_ptr<Glyph> glyph(new (std::nothrow) Glyph);
    if (!glyph || slot == nullptr) {
        return glyph;
    }
    const PixelBox box = pixelBox(context.calls(), slot->outline);
    glyph->advance = static_cast<std::int32_t>(roundedPixels(slot->advance.x));
    glyph->left = static_cast<std::int32_t>(box.left);
    glyph->top = static_cast<std::int32_t>(box.top);
    glyph->width = static_cast<std::int32_t>(box.right - box.left);
    glyph->rows = static_cast<std::int32_t>(box.top - box.bottom);
    if (!glyph->hasInk() || !worthKeeping(glyph->width, glyph->rows)) {
        return glyph;
    }
    glyph->coverage.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(glyph->width) *
                                                         static_cast<std::size_t>(glyph->rows)]);
    if (glyph->coverage &&
        !rasterize(context, slot->outline, box.left, box.bottom, glyph->width, glyph->rows, rendering,
                   glyph->coverage.get())) {
        glyph->coverage.reset();
        glyph->width = 0;
        glyph->rows = 0;
    }
    return glyph;
}

std::size_t footprint(const Glyph& glyph) noexcept {
    const std::size_t bitmap =
        glyph.coverage ? static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows) : 0;
    return sizeof(Glyph) + bitmap;
}

}  // namespace

bool GlyphSet::drawsAnything(std::int32_t height, std::int32_t width) noexcept {
    const std::int64_t widthPixels = width < 0 ? -std::int64_t{width} : std::int64_t{width};
    return height > 0 && height <= maxCellPixels && widthPixels <= maxCellPixels;
}

std::shared_ptr<GlyphSet> GlyphSet::cached(std::shared_ptr<FaceFile> file, std::int32_t height,
                                           std::int32_t width, TextRendering rendering) {
    if (!file || !drawsAnything(height, width)) {
        return nullptr;
    }
    std::optional<GlyphEntry> entry =
        findCachedGlyphs(entryKey(*file, height, width, rendering, renderingRecipe(rendering)));
    if (!entry) {
        return nullptr;
    }
    return std::make_shared<GlyphSet>(std::move(file), height, width, rendering, entry->size, entry->metrics,
                                      std::move(entry->glyphs));
}

std::shared_ptr<GlyphSet> GlyphSet::make(std::shared_ptr<FaceFile> file, std::int32_t height, std::int32_t width,
                                         TextRendering rendering) {
    const FontFace* face = file ? file->face() : nullptr;
    if (face == nullptr || !drawsAnything(height, width)) {
        return nullptr;
    }
    const std::int64_t widthPixels = width < 0 ? -std::int64_t{width} : std::int64_t{width};
    const FaceDesign& design = face->design();
    CharSize size;
    size.height = nominalSize(height, design.cellUnits, design.unitsPerEm);
    size.width = widthPixels == 0 ? size.height
                                  : nominalSize(widthPixels, design.averageWidthUnits, design.unitsPerEm);
    const FreeTypeCalls& freeType = face->context().calls();
    FT_Face handle = face->handle();
    if (freeType.setCharSize(handle, size.width, size.height, 72, 72) != 0) {
        return nullptr;
    }
    // Measured with the scales FreeType settled on, which may round the nominal size.
    const FT_Size_Metrics& scales = handle->size->metrics;
    ScaledMetrics metrics;
    metrics.cellHeight = static_cast<std::int32_t>(roundedPixels(freeType.mulFix(design.cellUnits, scales.y_scale)));
    metrics.ascent = static_cast<std::int32_t>(roundedPixels(freeType.mulFix(design.ascentUnits, scales.y_scale)));
    metrics.averageWidth =
        static_cast<std::int32_t>(roundedPixels(freeType.mulFix(design.averageWidthUnits, scales.x_scale)));
    return std::make_shared<GlyphSet>(std::move(file), height, width, rendering, size, metrics, GlyphTable{});
}

GlyphSet::GlyphSet(std::shared_ptr<FaceFile> file, std::int32_t height, std::int32_t width, TextRendering rendering,
                   const CharSize& size, const ScaledMetrics& metrics, GlyphTable kept) noexcept
    : file_(std::move(file)), height_(height), width_(width), rendering_(rendering), size_(size), metrics_(metrics),
      glyphs_(std::move(kept)) {
    for (std::size_t character = 0; character < glyphs_.size(); ++character) {
        if (glyphs_[character]) {
            publish(static_cast<unsigned char>(character));
            ++kept_;
        }
    }
}

GlyphSet::~GlyphSet() { keepRendered(); }

void GlyphSet::keepRendered() noexcept {
    if (rendered_ && !faceMissing_) {
        storeRendered();
        rendered_ = false;
    }
}

void GlyphSet::storeRendered() const noexcept {
    try {
        storeCachedGlyphs(entryKey(*file_, height_, width_, rendering_, renderingRecipe(rendering_)),
                          file_->context().build(), size_, metrics_, glyphs_, kept_);
    } catch (const std::exception&) {
        // Out of memory: the next process renders these glyphs again.
    }
}

void GlyphSet::publish(unsigned char character) noexcept {
    const Glyph* glyph = glyphs_[character].get();
    bytes_.fetch_add(footprint(*glyph), std::memory_order_relaxed);
    published_[character].store(glyph, std::memory_order_release);
}

const Glyph* GlyphSet::glyph(unsigned char character) noexcept {
    if (const Glyph* ready = published_[character].load(std::memory_order_acquire)) {
        return ready;
    }
    FreeTypeContext& context = file_->context();
    const std::lock_guard lock(context.mutex());
    if (const Glyph* ready = published_[character].load(std::memory_order_relaxed)) {
        return ready;
    }
    // A face that does not load draws nothing of what the set did not begin with.
    const FontFace* face = file_->face();
    faceMissing_ = faceMissing_ || face == nullptr;
    glyphs_[character] =
        renderGlyph(context, loadOutline(face, size_, rendering_, character), rendering_);
    if (!glyphs_[character]) {
        return nullptr;
    }
    glyphs_[character]->lost = face == nullptr;
    rendered_ = true;
    publish(character);
    return glyphs_[character].get();
}

void GlyphSet::drawText(const PixelView& target, std::int64_t x, std::int64_t y, std::string_view text,
                        ColorRef color, PlainBackground* plain) noexcept {
    if (target.empty()) {
        return;
    }
    std::int64_t penX = x;
    const std::int64_t baseline = y + metrics_.ascent;
    for (const char c : text) {
        const auto character = static_cast<unsigned char>(c);
        const Glyph* glyph = this->glyph(character);
        if (glyph == nullptr) {
            continue;
        }
        noteLostGlyphs(glyph->lost ? 1 : 0);
        if (glyph->coverage) {
            blendCoverage(target, penX + glyph->left, baseline - glyph->top,
                          {glyph->coverage.get(), glyph->width, glyph->rows, glyph->width}, color, plain);
        } else if (glyph->hasInk()) {
            drawUncached(character, target, penX, baseline, color, plain);
        }
        penX += glyph->advance;
    }
}

RowSpan GlyphSet::inkRows(std::int64_t y, std::string_view text) noexcept {
    RowSpan rows{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()};
    const std::int64_t baseline = y + metrics_.ascent;
    for (const char c : text) {
        const Glyph* glyph = this->glyph(static_cast<unsigned char>(c));
        if (glyph != nullptr && glyph->hasInk()) {
            rows.top = std::min(rows.top, baseline - glyph->top);
            rows.bottom = std::max(rows.bottom, baseline - glyph->top + glyph->rows);
        }
    }
    return rows;
}

void GlyphSet::drawUncached(unsigned char character, const PixelView& target, std::int64_t penX,
                            std::int64_t baseline, ColorRef color, PlainBackground* plain) noexcept {
    FreeTypeContext& context = file_->context();
    const std::lock_guard lock(context.mutex());
    const FT_GlyphSlot slot = loadOutline(file_->face(), size_, rendering_, character);
    if (slot == nullptr) {
        return;
    }
    const PixelBox box = pixelBox(context.calls(), slot->outline);
    const std::int64_t firstColumn = std::max<std::int64_t>(0, penX + box.left);
    const std::int64_t endColumn = std::min<std::int64_t>(target.width, penX + box.right);
    const std::int64_t firstRow = std::max<std::int64_t>(0, baseline - box.top);
    const std::int64_t endRow = std::min<std::int64_t>(target.height, baseline - box.bottom);
    if (firstColumn >= endColumn || firstRow >= endRow) {
        return;
    }
    const std::unique_ptr<std::uint8_t[]> tile(new (std::nothrow) std::uint8_t[tileSide * tileSide]);
    if (!tile) {
        return;
    }
    for (std::int64_t top = firstRow; top < endRow; top += tileSide) {
        const auto rows = static_cast<std::int32_t>(std::min<std::int64_t>(tileSide, endRow - top));
        for (std::int64_t left = firstColumn; left < endColumn; left += tileSide) {
            const auto width = static_cast<std::int32_t>(std::min<std::int64_t>(tileSide, endColumn - left));
            if (rasterize(context, slot->outline, left - penX, baseline - top - rows, width, rows,
                          rendering_, tile.get())) {
                blendCoverage(target, left, top, {tile.get(), width, rows, width}, color, plain);
            }
        }
    }
}

std::uint64_t glyphsLostOnThisThread() noexcept { return lostGlyphs; }

void noteLostGlyphs(std::size_t count) noexcept { lostGlyphs += count; }

}  // namespace barcode
