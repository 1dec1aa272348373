#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace barcode {

class GlyphSet;

// How glyph outlines become coverage: anti-aliased grey levels, or monochrome pixels
// that are either fully covered or not at all.
enum class TextRendering : std::uint8_t { Antialiased, Monochrome };

// The face text of a family name is drawn with.
struct FaceReport {
    enum class Kind : std::uint8_t {
        Requested,  // the family itself
        Fallback,   // fontconfig's best match when the family is not installed
        None,       // no face loads at all, and text draws nothing
    };
    Kind kind = Kind::None;
    std::string family;  // the face's family name; empty for None
    std::string file;    // the font file; empty for None
    long index = 0;      // which face of the file
};

// Where the faces fontconfig chose are kept for later processes (see FaceCache.h), so
// that they open their face without loading fontconfig: nowhere unless the host asks,
// as the command-line tool does with defaultFontCacheFolder(). An empty folder turns
// keeping off again. Applies to faces resolved from now on; thread-safe.
void setFontCacheFolder(std::string folder);
// $XDG_CACHE_HOME/barcoderender, else ~/.cache/barcoderender; empty when neither names
// an absolute folder.
[[nodiscard]] std::string defaultFontCacheFolder();

// The face that text of family `face` is drawn with, resolved once for the process and
// shared with every font of that family. A face the face cache names is reported as its
// entry names it, without loading FreeType; text is drawn with it when its glyphs are in
// the glyph cache, or its file loads as the face the entry names, and with fontconfig's
// choice otherwise. Thread-safe; may throw std::bad_alloc.
[[nodiscard]] FaceReport reportFace(std::string_view face);

// Why fontconfig could not be asked for a face ("cannot load libfontconfig.so.1: ..."),
// for the sentence of a face that is None; empty while it could, or was never needed.
// Thread-safe; may throw std::bad_alloc.
[[nodiscard]] std::string fontLookupProblem();

// The glyphs of the face best matching the family name `face` (or a monospace face when
// the family is not installed), scaled to a cell of `height` pixels and an average width
// of `width` pixels and rendered as `rendering` says, shared with every earlier request
// of the same face, size and rendering while the bounded cache keeps it. Null when no
// face loads or the
// size draws nothing. Thread-safe; may throw std::bad_alloc.
[[nodiscard]] std::shared_ptr<GlyphSet> sharedGlyphSet(std::string_view face, std::int32_t height,
                                                       std::int32_t width, TextRendering rendering);

// How many characters this thread has drawn without their glyph because no face loaded
// to render it (FreeType or the font file missing since the glyph cache was filled): a
// painting during which it grows lacks some of its text. Never decreases.
[[nodiscard]] std::uint64_t glyphsLostOnThisThread() noexcept;

// Stores in the glyph cache the glyphs rendered since they were last kept, for every set
// in use: for a process that ends without taking its objects apart. Thread-safe.
void keepRenderedGlyphs() noexcept;

// The rendering of fonts created from now on, for the whole process; fonts created
// before keep theirs. Anti-aliased unless set otherwise.
void setMonochromeText(bool monochrome) noexcept;
[[nodiscard]] TextRendering textRendering() noexcept;

}  // namespace barcode
