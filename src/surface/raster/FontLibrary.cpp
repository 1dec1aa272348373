#include "surface/raster/FontLibrary.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "surface/raster/FontFace.h"
#include "surface/raster/GlyphSet.h"

namespace barcode {

namespace {

// Sizes in use stay cached beyond these bounds for as long as their fonts hold them.
constexpr std::size_t maxCachedSizes = 64;
constexpr std::size_t cachedGlyphBudget = std::size_t{32} * 1024 * 1024;
// Names are resolved once each; a caller cycling through endless names only forgets them.
constexpr std::size_t maxCachedNames = 64;
constexpr const char* fallbackFamily = "monospace";

struct ConfigDeleter {
    void operator()(FcConfig* config) const noexcept { FcConfigDestroy(config); }
};
struct PatternDeleter {
    void operator()(FcPattern* pattern) const noexcept { FcPatternDestroy(pattern); }
};
using PatternPointer = std::unique_ptr<FcPattern, PatternDeleter>;

const FcChar8* fcText(const char* text) noexcept { return reinterpret_cast<const FcChar8*>(text); }

struct FaceLocation {
    std::string path;
    int index = 0;

    friend auto operator<=>(const FaceLocation&, const FaceLocation&) = default;
};

// Process-wide fonts: one FreeType library, every face loaded once, and the most recently
// used sizes with their rendered glyphs. One lock, the FreeType context's, guards it all.
class FontLibrary {
public:
    static FontLibrary& instance() {
        static FontLibrary library;
        return library;
    }

    std::shared_ptr<GlyphSet> glyphSet(std::string_view name, std::int32_t height, std::int32_t width) {
        const std::lock_guard lock(context_->mutex());
        const std::shared_ptr<const FontFace> face = faceNamed(name);
        if (!face) {
            return nullptr;
        }
        const auto found = std::find_if(recentSets_.begin(), recentSets_.end(), [&](const auto& set) {
            return set->isFor(face.get(), height, width);
        });
        if (found != recentSets_.end()) {
            std::rotate(recentSets_.begin(), found, found + 1);
        } else {
            std::shared_ptr<GlyphSet> made = GlyphSet::make(face, height, width);
            if (!made) {
                return nullptr;
            }
            recentSets_.insert(recentSets_.begin(), std::move(made));
        }
        evictBeyondBounds();
        return recentSets_.front();
    }

private:
    FontLibrary()
        : context_(std::make_shared<FreeTypeContext>()), fontconfig_(FcInitLoadConfigAndFonts()) {}

    std::shared_ptr<const FontFace> faceNamed(std::string_view name) {
        if (const auto known = facesByName_.find(name); known != facesByName_.end()) {
            return known->second;
        }
        const std::optional<FaceLocation> location = match(std::string(name));
        std::shared_ptr<const FontFace> face = location ? faceAt(*location) : nullptr;
        if (facesByName_.size() >= maxCachedNames) {
            facesByName_.clear();
        }
        facesByName_.emplace(name, face);
        return face;
    }

    // fontconfig always answers with its best match; the requested family comes first
    // and a monospace face is the choice when it is not installed.
    std::optional<FaceLocation> match(const std::string& family) const {
        const PatternPointer pattern(FcPatternCreate());
        if (!fontconfig_ || !pattern) {
            return std::nullopt;
        }
        if (!family.empty()) {
            FcPatternAddString(pattern.get(), FC_FAMILY, fcText(family.c_str()));
        }
        FcPatternAddString(pattern.get(), FC_FAMILY, fcText(fallbackFamily));
        FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
        if (!FcConfigSubstitute(fontconfig_.get(), pattern.get(), FcMatchPattern)) {
            return std::nullopt;
        }
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        const PatternPointer matched(FcFontMatch(fontconfig_.get(), pattern.get(), &result));
        FcChar8* file = nullptr;
        if (!matched || FcPatternGetString(matched.get(), FC_FILE, 0, &file) != FcResultMatch) {
            return std::nullopt;
        }
        FaceLocation location{reinterpret_cast<const char*>(file), 0};
        FcPatternGetInteger(matched.get(), FC_INDEX, 0, &location.index);
        return location;
    }

    std::shared_ptr<const FontFace> faceAt(const FaceLocation& location) {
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
    std::unique_ptr<FcConfig, ConfigDeleter> fontconfig_;
    std::map<std::string, std::shared_ptr<const FontFace>, std::less<>> facesByName_;
    std::map<FaceLocation, std::shared_ptr<const FontFace>> facesByLocation_;
    std::vector<std::shared_ptr<GlyphSet>> recentSets_;  // most recently used first
};

}  // namespace

std::shared_ptr<GlyphSet> sharedGlyphSet(std::string_view face, std::int32_t height, std::int32_t width) {
    return FontLibrary::instance().glyphSet(face, height, width);
}

}  // namespace barcode
