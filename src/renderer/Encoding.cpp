#include "renderer/BarcodeRenderer.h"
#include "catalogue/Symbology.h"
#include "symbologies/Encoders.h"

namespace barcode {

// The renderer draws its eleven; the symbologies after them are drawn through the label plan.
std::optional<EncodedSymbol> BarcodeRenderer::encodedSymbol(std::int32_t symbology, std::string_view text) {
    if (!isCatalogued(symbology)) {
        return std::nullopt;
    }
    return encodeSymbol(symbology, text);
}

}  // namespace barcode
