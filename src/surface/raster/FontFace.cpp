#include "surface/raster/FontFace.h"

#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <exception>

#include "surface/raster/CacheFolder.h"

namespace barcode {

namespace {

FT_Library initFreeType() noexcept {
    FT_Library library = nullptr;
    return FT_Init_FreeType(&library) == 0 ? library : nullptr;
}

// Faces without a usable average width in their OS/2 table are measured by their
// digits, the characters barcodes print.
std::int64_t averageDigitAdvance(FT_Face face) noexcept {
    std::int64_t total = 0;
    std::int64_t counted = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        FT_Fixed advance = 0;
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(digit));
        if (index != 0 && FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance) == 0 && advance > 0) {
            total += advance;
            ++counted;
        }
    }
    return counted == 0 ? 0 : total / counted;
}

// A font's character cell: usWinAscent plus usWinDescent of the OS/2 table, which is
// what a requested cell height means, or the horizontal header's ascender and descender
// when a face has no OS/2 table.
FaceDesign measureDesign(FT_Face face) noexcept {
    FaceDesign design;
    design.unitsPerEm = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        design.ascentUnits = os2->usWinAscent;
        design.cellUnits = std::int64_t{os2->usWinAscent} + os2->usWinDescent;
    } else {
        design.ascentUnits = face->ascender;
        design.cellUnits = std::int64_t{face->ascender} - face->descender;
    }
    design.averageWidthUnits =
        os2 != nullptr && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : averageDigitAdvance(face);
    return design;
}

bool usable(const FaceDesign& design) noexcept {
    return design.unitsPerEm > 0 && design.cellUnits > 0 && design.ascentUnits > 0 &&
           design.averageWidthUnits > 0;
}

}  // namespace

FT_Library FreeTypeContext::library() noexcept {
    if (!library_) {
        library_.reset(initFreeType());
    }
    return library_.get();
}

FontFace::FontFace(std::shared_ptr<FreeTypeContext> context, FacePointer face, const FaceDesign& design) noexcept
    : context_(std::move(context)), face_(std::move(face)), design_(design) {}

std::shared_ptr<FontFace> FontFace::load(std::shared_ptr<FreeTypeContext> context, const std::string& path,
                                         long index) {
    if (!context || context->library() == nullptr) {
        return nullptr;
    }
    FT_Face raw = nullptr;
    if (FT_New_Face(context->library(), path.c_str(), index, &raw) != 0) {
        return nullptr;
    }
    FacePointer face(raw);
    if (!FT_IS_SCALABLE(raw)) {
        return nullptr;
    }
    FT_Select_Charmap(raw, FT_ENCODING_UNICODE);
    const FaceDesign design = measureDesign(raw);
    if (!usable(design)) {
        return nullptr;
    }
    return std::shared_ptr<FontFace>(new FontFace(std::move(context), std::move(face), design));
}

FaceFile::FaceFile(std::shared_ptr<FreeTypeContext> context, std::string path, long index)
    : context_(std::move(context)), path_(std::move(path)), index_(index),
      signature_(FileSignature(path_.c_str()).word()) {}

const FontFace* FaceFile::face() noexcept {
    if (tried_) {
        return face_.get();
    }
    tried_ = true;
    try {
        if (FileSignature(path_.c_str()).word() == signature_) {
            face_ = FontFace::load(context_, path_, index_);
        }
    } catch (const std::exception&) {
        // Out of memory: as a face that does not load.
    }
    return face_.get();
}

}  // namespace barcode
