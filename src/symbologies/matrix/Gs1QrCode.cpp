/*
 * Joins GS1 elements into one string, has it encoded as GS1 data and wraps the resulting grid.
 */
#include "symbologies/matrix/Gs1QrCode.h"

#include <string>

#include "platform/ModuleGrid.h"
#include "symbologies/matrix/MatrixSymbol.h"
#include "symbologies/matrix/QrSymbol.h"

namespace barcode {

std::optional<EncodedSymbol> encodeGs1QrCode(std::span<const Gs1Element> elements, const QrCodeOptions& options) {
    const std::string elementString = gs1ElementString(elements);
    const std::optional<ModuleGrid> grid = encodeQrSymbol(elementString, options.level, QrDataKind::Gs1);
    if (!grid) {
        return std::nullopt;
    }
    // Height 1 keeps modules square; the data holds separators, the written-back text parentheses.
    return matrixSymbolOf(*grid, 1, elementString, gs1HumanReadable(elements));
}

}  // namespace barcode
