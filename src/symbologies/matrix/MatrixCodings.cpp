#include "symbologies/matrix/MatrixCodings.h"

#include <vector>

#include "symbologies/Encoders.h"
#include "symbologies/matrix/DataMatrix.h"
#include "symbologies/matrix/Pdf417.h"

namespace barcode {

gs1::CheckOptions matrixGs1Checks(const SymbolOptions& options) noexcept {
    gs1::CheckOptions checks = options.gs1;
    checks.maxDataCharacters = 0;
    return checks;
}

std::optional<EncodedSymbol> encodeDataMatrixWith(std::string_view text, const SymbolOptions& options) {
    return encodeDataMatrix(text, options.dataMatrix);
}

std::optional<EncodedSymbol> encodeGs1DataMatrixWith(std::string_view text, const SymbolOptions& options) {
    const gs1::ElementString parsed = gs1::parseElementString(text, matrixGs1Checks(options));
    if (!parsed.ok() || parsed.elements.empty()) {
        return std::nullopt;
    }
    std::vector<Gs1Element> elements;
    elements.reserve(parsed.elements.size());
    for (const gs1::Element& element : parsed.elements) {
        elements.push_back({element.ai, element.data, element.separatorFollows});
    }
    return encodeGs1DataMatrix(elements, options.dataMatrix);
}

std::optional<EncodedSymbol> encodePdf417With(std::string_view text, const SymbolOptions& options) {
    return encodePdf417(text, options.pdf417);
}

void paintDataMatrix(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol) {
    paintMatrixSymbol(surface, area, barColor, symbol, dataMatrixQuietZoneModules);
}

void paintPdf417(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol) {
    paintMatrixSymbol(surface, area, barColor, symbol, pdf417QuietZoneModules);
}

}  // namespace barcode
