#include "SymbolLayout.h"

#include "renderer/MinimumSize.h"
#include "renderer/Symbology.h"

namespace barcode {
namespace {

// Bar height, in modules, of a drawing that reads well with a hand-held scanner.
std::int64_t preferredHeightModules(std::int32_t symbology) noexcept {
    switch (static_cast<Symbology>(symbology)) {
        case Symbology::UpcA:
        case Symbology::Ean13:
        case Symbology::PrefixedEan13:
        case Symbology::UpcE: return 76;
        case Symbology::Ean8: return 65;
        case Symbology::Interleaved2of5:
        case Symbology::Code39: return 50;
        default: return 0;
    }
}

constexpr std::int32_t preferredModuleWidth = 3;

}  // namespace

DrawingSize enlargedToMinimum(std::int32_t symbology, std::size_t textLength, DrawingSize requested) noexcept {
    const EnlargedSize size = enlargeToMinimum(symbology, textLength, requested.width, requested.height);
    return {size.width, size.height};
}

DrawingSize drawingSizeForModule(std::int32_t symbology, std::size_t textLength, std::int32_t moduleWidth) noexcept {
    const std::int64_t height = preferredHeightModules(symbology);
    const std::optional<MinimumSize> rule = minimumSize(symbology, textLength);
    if (!rule || height == 0) {
        return {};
    }
    return {rule->width * moduleWidth, height * moduleWidth};
}

DrawingSize defaultDrawingSize(std::int32_t symbology, std::size_t textLength) noexcept {
    return drawingSizeForModule(symbology, textLength, preferredModuleWidth);
}

}  // namespace barcode
