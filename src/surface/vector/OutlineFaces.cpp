#include "surface/vector/OutlineFaces.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <compare>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "surface/vector/CairoHandles.h"

namespace barcode {
namespace {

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

// cairo may hold a face beyond our last reference, in caches of its own; the FreeType
// face it draws from goes with the last of them.
const cairo_user_data_key_t freeTypeFaceKey{};

extern "C" void releaseFreeTypeFace(void* holder) { delete static_cast<std::shared_ptr<const FontFace>*>(holder); }

// A cairo face over face, or null when cairo cannot make one.
CairoFontFace cairoFaceOver(const std::shared_ptr<const FontFace>& face) {
    auto holder = std::make_unique<std::shared_ptr<const FontFace>>(face);
    CairoFontFace made(cairo_ft_font_face_create_for_ft_face(face->handle(), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP));
    if (cairo_font_face_status(made.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(made.get(), &freeTypeFaceKey, holder.get(), releaseFreeTypeFace) !=
            CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    holder.release();
    return made;
}

struct LoadedFace {
    CairoFontFace cairoFace;
    OutlineFace outline;
};

// Process-wide faces: one FreeType library and every face loaded once. The FreeType
// context's lock guards loading; cairo guards each face while it draws from it.
class OutlineFaceLibrary {
public:
    static OutlineFaceLibrary& instance() {
        static OutlineFaceLibrary library;
        return library;
    }

    const OutlineFace* faceNamed(std::string_view name) {
        const std::lock_guard lock(context_->mutex());
        if (const auto known = facesByName_.find(name); known != facesByName_.end()) {
            return known->second;
        }
        const std::optional<FaceLocation> location = match(std::string(name));
        const OutlineFace* face = location ? faceAt(*location) : nullptr;
        if (facesByName_.size() >= maxCachedNames) {
            facesByName_.clear();
        }
        facesByName_.emplace(name, face);
        return face;
    }

private:
    OutlineFaceLibrary()
        : context_(std::make_shared<FreeTypeContext>()), fontconfig_(FcInitLoadConfigAndFonts()) {}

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

    const OutlineFace* faceAt(const FaceLocation& location) {
        if (const auto loaded = facesByLocation_.find(location); loaded != facesByLocation_.end()) {
            return loaded->second ? &loaded->second->outline : nullptr;
        }
        std::unique_ptr<LoadedFace> loaded;
        if (const std::shared_ptr<const FontFace> face = FontFace::load(context_, location.path, location.index)) {
            if (CairoFontFace cairoFace = cairoFaceOver(face)) {
                loaded = std::make_unique<LoadedFace>();
                loaded->outline = OutlineFace{cairoFace.get(), face->design()};
                loaded->cairoFace = std::move(cairoFace);
            }
        }
        const OutlineFace* outline = loaded ? &loaded->outline : nullptr;
        facesByLocation_.emplace(location, std::move(loaded));
        return outline;
    }

    std::shared_ptr<FreeTypeContext> context_;
    std::unique_ptr<FcConfig, ConfigDeleter> fontconfig_;
    std::map<std::string, const OutlineFace*, std::less<>> facesByName_;
    std::map<FaceLocation, std::unique_ptr<LoadedFace>> facesByLocation_;
};

}  // namespace

const OutlineFace* outlineFace(std::string_view family) { return OutlineFaceLibrary::instance().faceNamed(family); }

}  // namespace barcode
