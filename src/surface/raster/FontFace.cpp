/*
 * Opens font files through FreeType and measures their design metrics. FaceFile notes a file's
 * signature when constructed and postpones opening until face() is first called; that goes to
 * FontFace::load, which takes the library from the shared FreeTypeContext, and the context in turn
 * starts FreeType on first need. A FontFace keeps a share of its context, so the context lives at
 * least as long as the face. A file that cannot be used comes out as null.
 */
#include "surface/raster/FontFace.h"

#include <atomic>
#include <exception>

#include "surface/raster/CacheFolder.h"

namespace barcode {

namespace {

std::atomic<std::size_t> facesLoaded{0};

FT_Library initFreeType(const FreeTypeCalls& freeType) noexcept {
    FT_Library library = nullptr;
    return freeType.initFreeType(&library) == 0 ? library : nullptr;
}

// Faces without a usable average width in their OS/2 table are measured by their
// digits, the characters barcodes print.
std::int64_t averageDigitAdvance(const FreeTypeCalls& freeType, FT_Face face) noexcept {
    // Unscaled advances are in font units, like the other design values. A digit the face lacks
    // counts in neither sum: eight digits of 600 give 4800 / 8 = 600. No digit at all gives 0,
    // which usable refuses.
    std::int64_t total = 0;
    std::int64_t counted = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        FT_Fixed advance = 0;
        const FT_UInt index = freeType.charIndex(face, static_cast<FT_ULong>(digit));
        if (index != 0 && freeType.advance(face, index, FT_LOAD_NO_SCALE, &advance) == 0 && advance > 0) {
            total += advance;
            ++counted;
        }
    }
    return counted == 0 ? 0 : total / counted;
}

// A font's character cell: usWinAscent plus usWinDescent of the OS/2 table, which is
// what a requested cell height means, or the horizontal header's ascender and descender
// when a face has no OS/2 table.
FaceDesign measureDesign(const FreeTypeCalls& freeType, FT_Face face) noexcept {
    FaceDesign design;
    design.unitsPerEm = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(freeType.sfntTable(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        design.ascentUnits = os2->usWinAscent;
        design.cellUnits = std::int64_t{os2->usWinAscent} + os2->usWinDescent;
    } else {
        design.ascentUnits = face->ascender;
        // The header's descender is normally negative, so subtracting it adds: 1900 - (-500) =
        // 2400. usWinDescent above is a positive distance and is added.
        design.cellUnits = std::int64_t{face->ascender} - face->descender;
    }
    design.averageWidthUnits =
        os2 != nullptr && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : averageDigitAdvance(freeType, face);
    return design;
}

bool usable(const FaceDesign& design) noexcept {
    return design.unitsPerEm > 0 && design.cellUnits > 0 && design.ascentUnits > 0 &&
           design.averageWidthUnits > 0;
}

}  // namespace

FT_Library FreeTypeContext::library() noexcept {
    // A failed start of FreeType is not repeated, since calls_ is set by then; when freeTypeCalls
    // gave null, the next call asks again.
    if (!library_ && calls_ == nullptr) {
        calls_ = freeTypeCalls();
        if (calls_ != nullptr) {
            library_.reset(initFreeType(*calls_));
        }
    }
    return library_.get();
}

std::string FreeTypeContext::build() const {
    // Does not start FreeType itself, so the result is empty until library() has succeeded.
    if (!library_) {
        return {};
    }
    FT_Int major = 0;
    FT_Int minor = 0;
    FT_Int patch = 0;
    calls_->libraryVersion(library_.get(), &major, &minor, &patch);
    const std::string file = calls_->library.loadedFile();
    if (!file.starts_with('/') || !oneLine(file)) {
        return {};
    }
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + " " +
           std::string(FileSignature(file.c_str()).word()) + " " + file;
}

FontFace::FontFace(std::shared_ptr<FreeTypeContext> context, FacePointer face, const FaceDesign& design) noexcept
    : context_(std::move(context)), face_(std::move(face)), design_(design) {}

std::shared_ptr<FontFace> FontFace::load(std::shared_ptr<FreeTypeContext> context, const std::string& path,
                                         long index) {
    if (!context || context->library() == nullptr) {
        return nullptr;
    }
    const FreeTypeCalls& freeType = context->calls();
    FT_Face raw = nullptr;
    if (freeType.newFace(context->library(), path.c_str(), index, &raw) != 0) {
        return nullptr;
    }
    // Owned from here on, so the early returns below release the face.
    FacePointer face(raw);
    if (!FT_IS_SCALABLE(raw)) {
        return nullptr;
    }
    // Has to come before measuring, which looks digits up by character code in the selected
    // charmap.
    freeType.selectCharmap(raw, FT_ENCODING_UNICODE);
    const FaceDesign design = measureDesign(freeType, raw);
    if (!usable(design)) {
        return nullptr;
    }
    return std::shared_ptr<FontFace>(new FontFace(std::move(context), std::move(face), design));
}

// The signature is read through path_, as path has been moved from; path_ therefore has to be
// declared before signature_.
FaceFile::FaceFile(std::shared_ptr<FreeTypeContext> context, std::string path, long index)
    : context_(std::move(context)), path_(std::move(path)), index_(index),
      signature_(FileSignature(path_.c_str()).word()) {}

const FontFace* FaceFile::face() noexcept {
    if (tried_) {
        return face_.get();
    }
    // Set before the attempt, so a failure is remembered too and the file is not tried again.
    tried_ = true;
    try {
        // A file replaced since construction gives no face rather than a different one.
        if (FileSignature(path_.c_str()).word() == signature_) {
            face_ = FontFace::load(context_, path_, index_);
        }
    } catch (const std::exception&) {
        // Out of memory: as a face that does not load.
    }
    if (face_) {
        facesLoaded.fetch_add(1, std::memory_order_relaxed);
    }
    return face_.get();
}

std::size_t FaceFile::loadedFaces() noexcept { return facesLoaded.load(std::memory_order_relaxed); }

}  // namespace barcode
