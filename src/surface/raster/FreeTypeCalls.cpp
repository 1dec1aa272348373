#include "surface/raster/FreeTypeCalls.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

namespace barcode {

FreeTypeCalls::FreeTypeCalls(const char* file) : library(file) {
    library.bind(initFreeType, "FT_Init_FreeType");
    library.bind(doneFreeType, "FT_Done_FreeType");
    library.bind(libraryVersion, "FT_Library_Version");
    library.bind(newFace, "FT_New_Face");
    library.bind(doneFace, "FT_Done_Face");
    library.bind(selectCharmap, "FT_Select_Charmap");
    library.bind(sfntTable, "FT_Get_Sfnt_Table");
    library.bind(charIndex, "FT_Get_Char_Index");
    library.bind(advance, "FT_Get_Advance");
    library.bind(setCharSize, "FT_Set_Char_Size");
    library.bind(loadGlyph, "FT_Load_Glyph");
    library.bind(mulFix, "FT_MulFix");
    library.bind(outlineBox, "FT_Outline_Get_CBox");
    library.bind(translateOutline, "FT_Outline_Translate");
    library.bind(outlineBitmap, "FT_Outline_Get_Bitmap");
}

namespace {

struct LoadedFreeType {
    std::once_flag opened;
    std::unique_ptr<FreeTypeCalls> calls;
    std::string problem;
    std::atomic<bool> tried{false};
};

// Never destroyed: glyph sets that go with the process's static objects store their
// glyphs through it, whatever the order those objects are destroyed in.
LoadedFreeType& freeTypeState() noexcept {
    static LoadedFreeType& freeType = *new LoadedFreeType;
    return freeType;
}

// Fills loaded with the calls, or with why there are none.
void open(LoadedFreeType& loaded) noexcept {
    try {
        loaded.calls = std::make_unique<FreeTypeCalls>(BARCODE_FREETYPE_LIBRARY);
        if (!loaded.calls->library.usable()) {
            loaded.problem = loaded.calls->library.problem();
            loaded.calls.reset();
        }
    } catch (const std::exception&) {
        // Out of memory: no FreeType, and the sentence of it if it fits.
        loaded.calls.reset();
        try {
            loaded.problem = "cannot load " BARCODE_FREETYPE_LIBRARY ": out of memory";
        } catch (const std::exception&) {
        }
    }
    loaded.tried.store(true, std::memory_order_release);
}

LoadedFreeType& openedFreeType() noexcept {
    LoadedFreeType& loaded = freeTypeState();
    std::call_once(loaded.opened, [&loaded]() noexcept { open(loaded); });
    return loaded;
}

}  // namespace

const FreeTypeCalls* freeTypeCalls() noexcept { return openedFreeType().calls.get(); }

std::string freeTypeProblem() {
    const LoadedFreeType& freeType = freeTypeState();
    return freeType.tried.load(std::memory_order_acquire) ? freeType.problem : std::string();
}

}  // namespace barcode
