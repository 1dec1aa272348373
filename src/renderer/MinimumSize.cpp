#include "renderer/MinimumSize.h"

#include <algorithm>
#include <limits>

#include "catalogue/SymbologyRecord.h"

namespace barcode {

std::optional<MinimumSize> minimumSize(std::int32_t symbology, std::size_t textLength) noexcept {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    if (record == nullptr || !record->minimumSize) {
        return std::nullopt;
    }
    // Any text longer than this already needs a width beyond 32 bits.
    const std::size_t length = std::min<std::size_t>(textLength, std::numeric_limits<std::int32_t>::max());
    return MinimumSize{record->minimumSize->width.modulesFor(length), record->minimumSize->heightFactor};
}

EnlargedSize enlargeToMinimum(std::int32_t symbology, std::size_t textLength, std::int64_t width,
                              std::int64_t height) noexcept {
    EnlargedSize size{width, height, false};
    const std::optional<MinimumSize> rule = minimumSize(symbology, textLength);
    if (!rule) {
        return size;
    }
    if (size.width < rule->width) {
        size.width = rule->width;
        size.enlarged = true;
    }
    // A negative minimum width (Symbology9 of an empty text) gives no positive height.
    const std::int64_t minimumHeight = rule->heightFactor * (size.width / rule->width);
    if (size.height < minimumHeight) {
        size.height = minimumHeight;
        size.enlarged = true;
    }
    return size;
}

}  // namespace barcode
