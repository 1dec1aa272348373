/*
 * Adapts the matrix encoders and the shared painter to common signatures that take the full symbol
 * options. Each encoding function picks its symbology's part of the options; the two GS1 ones
 * first parse and check the text, and encode only if that succeeds. The painting functions differ
 * only in the quiet zone they pass on.
 */
#include "symbologies/matrix/MatrixCodings.h"

#include <vector>

#include "catalogue/SymbologyRecord.h"
#include "symbologies/Encoders.h"
#include "symbologies/matrix/DataMatrix.h"
#include "symbologies/matrix/Gs1QrCode.h"
#include "symbologies/matrix/Pdf417.h"

namespace barcode {

gs1::CheckOptions matrixGs1Checks(const SymbolOptions& options) noexcept {
    gs1::CheckOptions checks = options.gs1;
    // Replaces whatever limit the caller's options carry; the other GS1 checks pass through
    // unchanged.
    checks.maxDataCharacters = 0;
    return checks;
}

std::optional<EncodedSymbol> encodeDataMatrixWith(std::string_view text, const SymbolOptions& options) {
    return encodeDataMatrix(text, options.dataMatrix);
}

namespace {

// The elements of a GS1 element string that passes every check; nothing otherwise.
std::optional<std::vector<Gs1Element>> checkedGs1Elements(std::string_view text, const SymbolOptions& options) {
    const gs1::ElementString parsed = gs1::parseElementString(text, matrixGs1Checks(options));
    // A parse without errors but also without elements is refused too, so the GS1 encoders get at
    // least one element.
    if (!parsed.ok() || parsed.elements.empty()) {
        return std::nullopt;
    }
    std::vector<Gs1Element> elements;
    elements.reserve(parsed.elements.size());
    for (const gs1::Element& element : parsed.elements) {
        // The order and the separator flags must survive this conversion, because the encoded
        // string is built from them alone.
        elements.push_back({element.ai, element.data, element.separatorFollows});
    }
    return elements;
}

}  // namespace

std::optional<EncodedSymbol> encodeGs1DataMatrixWith(std::string_view text, const SymbolOptions& options) {
    const std::optional<std::vector<Gs1Element>> elements = checkedGs1Elements(text, options);
    return elements ? encodeGs1DataMatrix(*elements, options.dataMatrix) : std::nullopt;
}

std::optional<EncodedSymbol> encodeGs1QrCodeWith(std::string_view text, const SymbolOptions& options) {
    const std::optional<std::vector<Gs1Element>> elements = checkedGs1Elements(text, options);
    return elements ? encodeGs1QrCode(*elements, options.qrCode) : std::nullopt;
}

std::optional<EncodedSymbol> encodePdf417With(std::string_view text, const SymbolOptions& options) {
    return encodePdf417(text, options.pdf417);
}

void paintDataMatrix(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol) {
    paintMatrixSymbol(surface, area, barColor, symbol, dataMatrixQuietZoneModules);
}

void paintGs1QrCode(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol) {
    // The margin comes from the symbology's record, so a change there also changes what is drawn
    // here.
    paintMatrixSymbol(surface, area, barColor, symbol, symbologyRecord(Symbology::Gs1QrCode).drawnMarginModules);
}

void paintPdf417(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol) {
    paintMatrixSymbol(surface, area, barColor, symbol, pdf417QuietZoneModules);
}

}  // namespace barcode
