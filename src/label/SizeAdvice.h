#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "label/SymbolLayout.h"

namespace barcode {

// For a drawing whose image does not fit the draw bound (see imageSizeProblem): what
// does, in the options a user would change. The largest --size that works at the same
// width or at the same height, else at the largest module width that fits; when the
// margin alone is too large, the largest margin. Empty when the text itself needs too
// large an image.
[[nodiscard]] std::string largestSizeThatWorks(std::int32_t symbology, std::string_view text, DrawingSize drawing,
                                               std::int32_t margin);

}  // namespace barcode
