#pragma once

#include "surface/raster/FreeTypeCalls.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace barcode {

// The FreeType library, and the lock that serialises every call into it and every
// change to the font caches built on it. The library is opened and made on first use: a
// process whose glyphs all come from the glyph cache needs none.
class FreeTypeContext {
public:
    FreeTypeContext() noexcept = default;
    FreeTypeContext(const FreeTypeContext&) = delete;
    FreeTypeContext& operator=(const FreeTypeContext&) = delete;
    ~FreeTypeContext() = default;

    // Null when FreeType does not load or cannot be initialised. The caller holds the
    // mutex.
    [[nodiscard]] FT_Library library() noexcept;
    // The calls of the library; only valid once library() gave one.
    [[nodiscard]] const FreeTypeCalls& calls() const noexcept { return *calls_; }
    // The library's version, and the signature (see CacheFolder.h) and path of its file,
    // on one line: what the glyphs it renders depend on besides the face. Empty before
    // library() gave one. May throw std::bad_alloc.
    [[nodiscard]] std::string build() const;
    [[nodiscard]] std::mutex& mutex() noexcept { return mutex_; }

private:
    struct LibraryDeleter {
        // Only a library that loaded makes one.
        void operator()(FT_Library library) const noexcept { freeTypeCalls()->doneFreeType(library); }
    };

    const FreeTypeCalls* calls_ = nullptr;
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
        void operator()(FT_Face face) const noexcept { freeTypeCalls()->doneFace(face); }
    };
    using FacePointer = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

    FontFace(std::shared_ptr<FreeTypeContext> context, FacePointer face, const FaceDesign& design) noexcept;

    // Declared first so that the face is done before its library.
    std::shared_ptr<FreeTypeContext> context_;
    FacePointer face_;
    FaceDesign design_;
};

// A face file as the glyph sets of its faces know it: where it is, what it looked like
// when first named in this process, and the face loaded from it only once a glyph has to
// be rendered. Every glyph set of the file shares one.
class FaceFile {
public:
    // Looks at the file once, now. May throw std::bad_alloc.
    FaceFile(std::shared_ptr<FreeTypeContext> context, std::string path, long index);
    FaceFile(const FaceFile&) = delete;
    FaceFile& operator=(const FaceFile&) = delete;
    ~FaceFile() = default;

    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    [[nodiscard]] long index() const noexcept { return index_; }
    // The file's signature (see CacheFolder.h) when it was named: glyphs kept under it
    // are this file's.
    [[nodiscard]] std::string_view signature() const noexcept { return signature_; }
    [[nodiscard]] FreeTypeContext& context() const noexcept { return *context_; }

    // The face, loaded on the first call; null when the file does not load as a face, or
    // no longer looks as it did when named. The caller holds the context's mutex.
    [[nodiscard]] const FontFace* face() noexcept;

    // How many faces every FaceFile of the process has loaded: none while glyphs come
    // from the glyph cache.
    [[nodiscard]] static std::size_t loadedFaces() noexcept;

private:
    std::shared_ptr<FreeTypeContext> context_;
    std::string path_;
    long index_;
    std::string signature_;
    bool tried_ = false;
    std::shared_ptr<const FontFace> face_;
};

}  // namespace barcode
