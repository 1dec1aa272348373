#pragma once

#include <string>

#include "label/LabelPlan.h"

namespace barcode {

// For a label whose image does not fit the draw bound: what does, in the options a user
// would change, counting the quiet zones and the margin as the image does. The largest
// --size that works at the same width or at the same height, else at the largest module
// width that fits; when the margin alone is too large, the largest margin. Empty when
// no size of the symbol fits.
[[nodiscard]] std::string largestSizeThatWorks(const LabelPlan& plan);

}  // namespace barcode
