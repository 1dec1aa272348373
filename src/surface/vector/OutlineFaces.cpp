#include "surface/vector/OutlineFaces.h"

#include <cairo-ft.h>

#include <compare>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "surface/raster/FontLibrary.h"
#include "surface/vector/CairoHandles.h"

namespace barcode {
namespace {

struct FaceLocation {
    std::string path;
    long index = 0;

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

// Every face file loaded once, on a FreeType library of its own: cairo uses a face
// without the raster surface's lock. That library's lock guards loading; cairo guards
// each face while it draws from it.
class OutlineFaceLibrary {
public:
    static OutlineFaceLibrary& instance() {
        static OutlineFaceLibrary library;
        return library;
    }

    const OutlineFace* faceNamed(std::string_view name) {
        const FaceReport report = reportFace(name);
        if (report.kind == FaceReport::Kind::None) {
            return nullptr;
        }
        const std::lock_guard lock(context_->mutex());
        return faceAt(FaceLocation{report.file, report.index});
    }

private:
    OutlineFaceLibrary() : context_(std::make_shared<FreeTypeContext>()) {}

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
    std::map<FaceLocation, std::unique_ptr<LoadedFace>> facesByLocation_;
};

}  // namespace

const OutlineFace* outlineFace(std::string_view family) { return OutlineFaceLibrary::instance().faceNamed(family); }

}  // namespace barcode
