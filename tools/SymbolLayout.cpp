/*
 * Works out drawing sizes from a symbology and a text's length: defaultDrawingSize goes through
 * drawingSizeForModule, which scales the catalogue's module counts, while enlargedToMinimum hands
 * a requested size to the renderer's own rule.
 */
#include "SymbolLayout.h"

#include "renderer/MinimumSize.h"
#include "catalogue/SymbologyRecord.h"

namespace barcode {
namespace {

constexpr std::int32_t preferredModuleWidth = 3;

}  // namespace

DrawingSize enlargedToMinimum(std::int32_t symbology, std::size_t textLength, DrawingSize requested) noexcept {
    const EnlargedSize size = enlargeToMinimum(symbology, textLength, requested.width, requested.height);
    return {size.width, size.height};
}

DrawingSize drawingSizeForModule(std::int32_t symbology, std::size_t textLength, std::int32_t moduleWidth) noexcept {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    // An unknown symbology, or one whose record has no preferred height, gives 0x0 rather than an
    // error.
    if (record == nullptr || record->preferredHeightModules == 0) {
        return {};
    }
    return {record->drawingModules.modulesFor(textLength) * moduleWidth,
            std::int64_t{record->preferredHeightModules} * moduleWidth};
}

DrawingSize defaultDrawingSize(std::int32_t symbology, std::size_t textLength) noexcept {
    return drawingSizeForModule(symbology, textLength, preferredModuleWidth);
}

}  // namespace barcode
