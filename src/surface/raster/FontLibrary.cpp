#include "surface/raster/FontLibrary.h"

#include <algorithm>
#include <atomic>
#include <compare>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "surface/raster/FaceCache.h"
#include "surface/raster/FontFace.h"
#include "surface/raster/FontconfigMatcher.h"
#include "surface/raster/GlyphSet.h"

namespace barcode {

namespace {

// Sizes in use stay cached beyond these bounds for as long as their fonts hold them.
constexpr std::size_t maxCachedSizes = 64;
constexpr std::size_t cachedGlyphBudget = std::size_t{32} * 1024 * 1024;
// Names are resolved once each; a caller cycling through endless names only forgets them.
constexpr std::size_t maxCachedNames = 64;

std::atomic<bool> monochromeText{false};

struct FaceLocation {
    std::string path;
    long index = 0;

    friend auto operator<=>(const FaceLocation&, const FaceLocation&) = default;
};

// The face a family name is drawn with, and what it is.
struct ResolvedFace {
    FaceReport report;
    std::shared_ptr<const FontFace> face;
};

// Process-wide fonts: one FreeType library, every face loaded once, and the most recently
// used sizes with their rendered glyphs. One lock, the FreeType context's, guards it all.
class FontLibrary {
public:
    static FontLibrary& instance() {
        static FontLibrary library;
        return library;
    }

    FaceReport report(std::string_view name) {
        const std::lock_guard lock(context_->mutex());
        return resolved(name).report;
    }

    std::shared_ptr<GlyphSet> glyphSet(std::string_view name, std::int32_t height, std::int32_t width,
                                       TextRendering rendering) {
        if (!GlyphSet::drawsAnything(height, width)) {
            return nullptr;
        }
        const std::lock_guard lock(context_->mutex());
        const std::shared_ptr<const FontFace> face = resolved(name).face;
        if (!face) {
            return nullptr;
        }
        const auto found = std::find_if(recentSets_.begin(), recentSets_.end(), [&](const auto& set) {
            return set->isFor(face.get(), height, width, rendering);
        });
        if (found != recentSets_.end()) {
            std::rotate(recentSets_.begin(), found, found + 1);
        } else {
            std::shared_ptr<GlyphSet> made = GlyphSet::make(face, height, width, rendering);
            if (!made) {
                return nullptr;
            }
            recentSets_.insert(recentSets_.begin(), std::move(made));
        }
        evictBeyondBounds();
        return recentSets_.front();
    }

private:
    FontLibrary() : context_(std::make_shared<FreeTypeContext>()) {}

    // Valid until the next call.
    const ResolvedFace& resolved(std::string_view name) {
        if (const auto known = facesByName_.find(name); known != facesByName_.end()) {
            return known->second;
        }
        ResolvedFace face = resolve(name);
        if (facesByName_.size() >= maxCachedNames) {
            facesByName_.clear();
        }
        return facesByName_.emplace(name, std::move(face)).first->second;
    }

    // The face cache answers without fontconfig while the configuration is unchanged;
    // an entry whose file no longer loads as a face counts as none.
    ResolvedFace resolve(std::string_view name) {
        const std::string identity = fontconfigIdentity();
        if (std::optional<FaceReport> cached = findCachedFace(identity, name)) {
            if (std::shared_ptr<const FontFace> face = faceAt(*cached)) {
                return {std::move(*cached), std::move(face)};
            }
        }
        std::optional<FaceReport> matched = matcher_.match(name);
        std::shared_ptr<const FontFace> face = matched ? faceAt(*matched) : nullptr;
        if (!face) {
            return {};
        }
        storeCachedFace(identity, name, *matched, matcher_.configurationPaths());
        return {std::move(*matched), std::move(face)};
    }

    std::shared_ptr<const FontFace> faceAt(const FaceReport& report) {
        const FaceLocation location{report.file, report.index};
        if (const auto loaded = facesByLocation_.find(location); loaded != facesByLocation_.end()) {
            return loaded->second;
        }
        std::shared_ptr<const FontFace> face = FontFace::load(context_, location.path, location.index);
        facesByLocation_.emplace(location, face);
        return face;
    }

    // Keeps the most recent sets within both the count and the byte budget; the set just
    // handed out always stays.
    void evictBeyondBounds() noexcept {
        std::size_t bytes = 0;
        std::size_t kept = 0;
        for (; kept < recentSets_.size(); ++kept) {
            bytes += recentSets_[kept]->bytes();
            if (kept > 0 && (kept >= maxCachedSizes || bytes > cachedGlyphBudget)) {
                break;
            }
        }
        recentSets_.erase(recentSets_.begin() + static_cast<std::ptrdiff_t>(kept), recentSets_.end());
    }

    std::shared_ptr<FreeTypeContext> context_;
    FontconfigMatcher matcher_;
    std::map<std::string, ResolvedFace, std::less<>> facesByName_;
    std::map<FaceLocation, std::shared_ptr<const FontFace>> facesByLocation_;
    std::vector<std::shared_ptr<GlyphSet>> recentSets_;  // most recently used first
};

}  // namespace

FaceReport reportFace(std::string_view face) { return FontLibrary::instance().report(face); }

std::shared_ptr<GlyphSet> sharedGlyphSet(std::string_view face, std::int32_t height, std::int32_t width,
                                         TextRendering rendering) {
    return FontLibrary::instance().glyphSet(face, height, width, rendering);
}

void setMonochromeText(bool monochrome) noexcept { monochromeText.store(monochrome, std::memory_order_relaxed); }

TextRendering textRendering() noexcept {
    return monochromeText.load(std::memory_order_relaxed) ? TextRendering::Monochrome : TextRendering::Antialiased;
}

}  // namespace barcode
