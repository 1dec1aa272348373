#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace barcode {

class GlyphSet;

// The glyphs of the face best matching the family name `face` (or a monospace face when
// the family is not installed), scaled to a cell of `height` pixels and an average width
// of `width` pixels, shared with every earlier request of the same face and size while
// the bounded cache keeps it. Null when no face loads or the size draws nothing.
// Thread-safe; may throw std::bad_alloc.
[[nodiscard]] std::shared_ptr<GlyphSet> sharedGlyphSet(std::string_view face, std::int32_t height,
                                                       std::int32_t width);

}  // namespace barcode
