#include "renderer/MinimumSize.h"

#include <algorithm>
#include <limits>

#include "renderer/Symbology.h"

namespace barcode {

std::optional<MinimumSize> minimumSize(std::int32_t symbology, std::size_t textLength) noexcept {
    if (!isCatalogued(symbology)) {
        return std::nullopt;
    }
    // Any text longer than this already needs a width beyond 32 bits.
    const auto length = static_cast<std::int64_t>(
        std::min<std::size_t>(textLength, std::numeric_limits<std::int32_t>::max()));
    switch (static_cast<Symbology>(symbology)) {
        case Symbology::UpcA:
        case Symbology::Ean13:
        case Symbology::PrefixedEan13: return MinimumSize{109, 18};
        case Symbology::UpcE: return MinimumSize{65, 18};
        case Symbology::Ean8: return MinimumSize{81, 18};
        case Symbology::Interleaved2of5: return MinimumSize{7 * (length + length % 2) + 8, 12};
        case Symbology::Code39: return MinimumSize{13 * (length + 2) - 1, 22};
        case Symbology::Symbology8: return MinimumSize{8 * (length + 2) - 1, 22};
        case Symbology::Symbology9: return MinimumSize{11 * length - 1, 22};
        case Symbology::Symbology10: return MinimumSize{12 * (length + 2) - 5, 22};
        case Symbology::Symbology7: break;
    }
    return std::nullopt;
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
