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
#include "surface/raster/FreeTypeCalls.h"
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

// The face a family name is drawn with, and what it is. A face named by the face cache
// is loaded, and its family checked against the entry, only when something needs more
// of it than the glyph cache holds.
struct ResolvedFace {
    FaceReport report;
    std::shared_ptr<FaceFile> file;
    std::optional<std::string> uncheckedFamily;  // the family the face cache expects
};

// The family name the face's own file gives it; empty when it gives none.
std::string fileFamily(FaceFile& file) {
    const FontFace* face = file.face();
    const char* family = face != nullptr ? face->handle()->family_name : nullptr;
    return family != nullptr ? std::string(family) : std::string();
}

// Process-wide fonts: one FreeType library, every face file known once, and the most
// recently used sizes with their rendered glyphs. One lock, the FreeType context's,
// guards it all.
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

    void keepRendered() noexcept {
        const std::lock_guard lock(context_->mutex());
        for (const std::shared_ptr<GlyphSet>& set : recentSets_) {
            set->keepRendered();
        }
    }

    std::string lookupProblem() {
        const std::lock_guard lock(context_->mutex());
        const std::string& matching = matcher_.problem();
        return matching.empty() ? freeTypeProblem() : matching;
    }

    std::shared_ptr<GlyphSet> glyphSet(std::string_view name, std::int32_t height, std::int32_t width,
                                       TextRendering rendering) {
        if (!GlyphSet::drawsAnything(height, width)) {
            return nullptr;
        }
        const std::lock_guard lock(context_->mutex());
        const ResolvedFace& face = resolved(name);
        std::shared_ptr<GlyphSet> set = face.file ? knownSet(face.file, height, width, rendering) : nullptr;
        if (!set) {
            const ResolvedFace& loaded = checked(name);
            set = loaded.file ? newSet(loaded.file, height, width, rendering) : nullptr;
        }
        if (!set) {
            return nullptr;
        }
        evictBeyondBounds();
        return set;
    }

private:
    FontLibrary() : context_(std::make_shared<FreeTypeContext>()) {}

    // Valid until the next call.
    ResolvedFace& resolved(std::string_view name) {
        if (const auto known = facesByName_.find(name); known != facesByName_.end()) {
            return known->second;
        }
        return remember(name, resolve(name));
    }

    ResolvedFace& remember(std::string_view name, ResolvedFace face) {
        if (facesByName_.size() >= maxCachedNames) {
            facesByName_.clear();
        }
        return facesByName_.insert_or_assign(std::string(name), std::move(face)).first->second;
    }

    // The face cache answers without fontconfig while the configuration is unchanged,
    // and without FreeType until checked() is asked.
    ResolvedFace resolve(std::string_view name) {
        const std::string identity = fontconfigIdentity();
        if (std::optional<CachedFace> cached = findCachedFace(identity, name)) {
            std::shared_ptr<FaceFile> file = fileAt(cached->face);
            return {std::move(cached->face), std::move(file), std::move(cached->fileFamily)};
        }
        return match(identity, name);
    }

    // The face of name once its file is known to load as the face the face cache named;
    // otherwise fontconfig chooses, and the entry is stored anew. Valid until the next
    // call.
    const ResolvedFace& checked(std::string_view name) {
        ResolvedFace& face = resolved(name);
        if (!face.uncheckedFamily) {
            return face;
        }
        if (fileFamily(*face.file) == *face.uncheckedFamily) {
            face.uncheckedFamily.reset();
            return face;
        }
        return remember(name, match(fontconfigIdentity(), name));
    }

    // fontconfig's face for name, when it loads.
    ResolvedFace match(std::string_view identity, std::string_view name) {
        std::optional<FaceReport> matched = matcher_.match(name);
        std::shared_ptr<FaceFile> file = matched ? fileAt(*matched) : nullptr;
        if (!file || file->face() == nullptr) {
            return {};
        }
        storeCachedFace(identity, name, CachedFace{*matched, fileFamily(*file)}, matcher_.configurationPaths());
        return {std::move(*matched), std::move(file), std::nullopt};
    }

    std::shared_ptr<FaceFile> fileAt(const FaceReport& report) {
        FaceLocation location{report.file, report.index};
        if (const auto known = filesByLocation_.find(location); known != filesByLocation_.end()) {
            return known->second;
        }
        auto file = std::make_shared<FaceFile>(context_, location.path, location.index);
        filesByLocation_.emplace(std::move(location), file);
        return file;
    }

    // The set of file at this size and rendering that needs no face: the one in use, or
    // the glyph cache's. Null when there is neither.
    std::shared_ptr<GlyphSet> knownSet(const std::shared_ptr<FaceFile>& file, std::int32_t height,
                                       std::int32_t width, TextRendering rendering) {
        const auto found = std::find_if(recentSets_.begin(), recentSets_.end(), [&](const auto& set) {
            return set->isFor(file.get(), height, width, rendering);
        });
        if (found != recentSets_.end()) {
            std::rotate(recentSets_.begin(), found, found + 1);
            return recentSets_.front();
        }
        return remembered(GlyphSet::cached(file, height, width, rendering));
    }

    // A new set measured on the face; null when the face does not load.
    std::shared_ptr<GlyphSet> newSet(const std::shared_ptr<FaceFile>& file, std::int32_t height, std::int32_t width,
                                     TextRendering rendering) {
        return remembered(GlyphSet::make(file, height, width, rendering));
    }

    std::shared_ptr<GlyphSet> remembered(std::shared_ptr<GlyphSet> set) {
        if (set) {
            recentSets_.insert(recentSets_.begin(), set);
        }
        return set;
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
    std::map<FaceLocation, std::shared_ptr<FaceFile>> filesByLocation_;
    std::vector<std::shared_ptr<GlyphSet>> recentSets_;  // most recently used first
};

}  // namespace

FaceReport reportFace(std::string_view face) { return FontLibrary::instance().report(face); }

std::string fontLookupProblem() { return FontLibrary::instance().lookupProblem(); }

void keepRenderedGlyphs() noexcept { FontLibrary::instance().keepRendered(); }

std::shared_ptr<GlyphSet> sharedGlyphSet(std::string_view face, std::int32_t height, std::int32_t width,
                                         TextRendering rendering) {
    return FontLibrary::instance().glyphSet(face, height, width, rendering);
}

void setMonochromeText(bool monochrome) noexcept { monochromeText.store(monochrome, std::memory_order_relaxed); }

TextRendering textRendering() noexcept {
    return monochromeText.load(std::memory_order_relaxed) ? TextRendering::Monochrome : TextRendering::Antialiased;
}

}  // namespace barcode
