#include "symbologies/matrix/DataMatrix.h"

#include <string>

#include "symbologies/matrix/DataMatrixSymbol.h"
#include "symbologies/matrix/MatrixSymbol.h"

namespace barcode {
namespace {

DataMatrixRequest requestFor(const DataMatrixOptions& options) noexcept {
    DataMatrixRequest request;
    request.shape = options.shape;
    request.size = options.size;
    return request;
}

}  // namespace

std::optional<EncodedSymbol> encodeDataMatrix(std::string_view text, const DataMatrixOptions& options) {
    const std::optional<ModuleGrid> grid = encodeEcc200(text, requestFor(options));
    if (!grid) {
        return std::nullopt;
    }
    return matrixSymbolOf(*grid, 1, text, text);
}

std::optional<EncodedSymbol> encodeGs1DataMatrix(std::span<const Gs1Element> elements,
                                                 const DataMatrixOptions& options) {
    const std::string elementString = gs1ElementString(elements);
    if (elementString.empty()) {
        return std::nullopt;
    }
    // The group separator is no character of GS1 data, so it can stand for FNC1: once
    // before the first element, and wherever a separator follows.
    DataMatrixRequest request = requestFor(options);
    request.fnc1Byte = static_cast<std::uint8_t>(gs1Separator);
    const std::optional<ModuleGrid> grid = encodeEcc200(gs1Separator + elementString, request);
    if (!grid) {
        return std::nullopt;
    }
    return matrixSymbolOf(*grid, 1, elementString, gs1HumanReadable(elements));
}

}  // namespace barcode
