#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace barcode {

// The FreeType library, and the lock that serialises every call into it and every
// change to the font caches built on it.
class FreeTypeContext {
public:
    FreeTypeContext() noexcept;
    FreeTypeContext(const FreeTypeContext&) = delete;
    FreeTypeContext& operator=(const FreeTypeContext&) = delete;
    ~FreeTypeContext() = default;

    [[nodiscard]] FT_Library library() const noexcept { return library_.get(); }
    [[nodiscard]] std::mutex& mutex() noexcept { return mutex_; }

private:
    struct LibraryDeleter {
        void operator()(FT_Library library) const noexcept { FT_Done_FreeType(library); }
    };

    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library_;
    std::mutex mutex_;
};

// A face's vertical and horizontal design sizes, in font units.
struct FaceDesign {
    std::int64_t unitsPerEm = 0;
    std::int64_t cellUnits = 0;          // ascent plus descent of the character cell
    std::int64_t ascentUnits = 0;
    std::int64_t averageWidthUnits = 0;
};

// A loaded scalable face, kept for the life of the process by the font library.
class FontFace {
public:
    // Null when the file holds no scalable face with usable metrics. The caller holds
    // the context's mutex.
    [[nodiscard]] static std::shared_ptr<FontFace> load(std::shared_ptr<FreeTypeContext> context,
                                                        const std::string& path, long index);

    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace() = default;

    [[nodiscard]] FT_Face handle() const noexcept { return face_.get(); }
    [[nodiscard]] const FaceDesign& design() const noexcept { return design_; }
    [[nodiscard]] FreeTypeContext& context() const noexcept { return *context_; }

private:
    struct FaceDeleter {
        void operator()(FT_Face face) const noexcept { FT_Done_Face(face); }
    };
    using FacePointer = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

    FontFace(std::shared_ptr<FreeTypeContext> context, FacePointer face, const FaceDesign& design) noexcept;

    // Declared first so that the face is done before its library.
    std::shared_ptr<FreeTypeContext> context_;
    FacePointer face_;
    FaceDesign design_;
};

}  // namespace barcode
