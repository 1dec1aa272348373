#include "SymbolLayout.h"

#include <algorithm>
#include <array>

#include "renderer/Symbology.h"

namespace barcode {
namespace {

// Drawing width in modules and the minimum height in modules (the renderer's k) of
// the symbologies that draw a symbol.
struct ModuleRule {
    std::int64_t widthModules = 0;
    std::int64_t minimumHeightModules = 0;
    std::int64_t preferredHeightModules = 0;
};

ModuleRule ruleFor(std::int32_t symbology, std::size_t textLength) noexcept {
    const auto length = static_cast<std::int64_t>(textLength);
    switch (static_cast<Symbology>(symbology)) {
        case Symbology::UpcA:
        case Symbology::Ean13:
        case Symbology::PrefixedEan13:
            return {109, 18, 76};
        case Symbology::UpcE:
            return {65, 18, 76};
        case Symbology::Ean8:
            return {81, 18, 65};
        case Symbology::Interleaved2of5:
            return {7 * (length + length % 2) + 8, 12, 50};
        case Symbology::Code39:
            return {13 * (length + 2) - 1, 22, 50};
        default:
            return {};
    }
}

constexpr std::int32_t preferredModuleWidth = 3;

}  // namespace

DrawingSize enlargedToMinimum(std::int32_t symbology, std::size_t textLength, DrawingSize requested) noexcept {
    const ModuleRule rule = ruleFor(symbology, textLength);
    if (rule.widthModules <= 0) {
        return requested;
    }
    DrawingSize size = requested;
    size.width = std::max(size.width, rule.widthModules);
    const std::int64_t moduleWidth = size.width / rule.widthModules;
    size.height = std::max(size.height, rule.minimumHeightModules * moduleWidth);
    return size;
}

DrawingSize drawingSizeForModule(std::int32_t symbology, std::size_t textLength, std::int32_t moduleWidth) noexcept {
    const ModuleRule rule = ruleFor(symbology, textLength);
    return {rule.widthModules * moduleWidth, rule.preferredHeightModules * moduleWidth};
}

DrawingSize defaultDrawingSize(std::int32_t symbology, std::size_t textLength) noexcept {
    return drawingSizeForModule(symbology, textLength, preferredModuleWidth);
}

}  // namespace barcode
