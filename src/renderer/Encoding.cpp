#include "renderer/BarcodeRenderer.h"
#include "symbologies/Encoders.h"

namespace barcode {

std::optional<EncodedSymbol> BarcodeRenderer::encodedSymbol(std::int32_t symbology, std::string_view text) {
    return encodeSymbol(symbology, text);
}

}  // namespace barcode
