#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <string>

#include "platform/SharedLibrary.h"

namespace barcode {

// The FreeType functions the raster surface calls, from the system's shared library
// opened the first time a glyph has to be rendered: a process whose face and glyphs
// all come from the font cache folder never maps FreeType or the libraries it needs.
struct FreeTypeCalls {
    SharedLibrary library;
    decltype(FT_Init_FreeType)* initFreeType = nullptr;
    decltype(FT_Done_FreeType)* doneFreeType = nullptr;
    decltype(FT_Library_Version)* libraryVersion = nullptr;
    decltype(FT_New_Face)* newFace = nullptr;
    decltype(FT_Done_Face)* doneFace = nullptr;
    decltype(FT_Select_Charmap)* selectCharmap = nullptr;
    decltype(FT_Get_Sfnt_Table)* sfntTable = nullptr;
    decltype(FT_Get_Char_Index)* charIndex = nullptr;
    decltype(FT_Get_Advance)* advance = nullptr;
    decltype(FT_Set_Char_Size)* setCharSize = nullptr;
    decltype(FT_Load_Glyph)* loadGlyph = nullptr;
    decltype(FT_MulFix)* mulFix = nullptr;
    decltype(FT_Outline_Get_CBox)* outlineBox = nullptr;
    decltype(FT_Outline_Translate)* translateOutline = nullptr;
    decltype(FT_Outline_Get_Bitmap)* outlineBitmap = nullptr;

    explicit FreeTypeCalls(const char* file);
};

// The calls, with the library opened on the first call of the process; null when it
// does not load or lacks a function, and freeTypeProblem() says why. Thread-safe.
[[nodiscard]] const FreeTypeCalls* freeTypeCalls() noexcept;
// Empty while FreeType loads, or before anything asked for it.
[[nodiscard]] std::string freeTypeProblem();

}  // namespace barcode
