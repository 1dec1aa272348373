#include "catalogue/Symbology.h"
#include "renderer/BarcodeRenderer.h"

namespace barcode {

std::optional<EncodedSymbol> BarcodeRenderer::encodedSymbol(std::int32_t symbology, std::string_view text) {
    switch (static_cast<Symbology>(isCatalogued(symbology) ? symbology : -1)) {
        case Symbology::UpcA: return encodeUpcA(text);
        case Symbology::UpcE: return encodeUpcE(text);
        case Symbology::Ean13: return encodeEan13(text);
        case Symbology::Ean8: return encodeEan8(text);
        case Symbology::Interleaved2of5: return encodeInterleaved2of5(text);
        case Symbology::Code39: return encodeCode39(text);
        case Symbology::PrefixedEan13: return encodePrefixedEan13(text);
        case Symbology::QrCode: return encodeQrCode(text);
        case Symbology::Symbology8: return encodeCode11(text);
        case Symbology::Symbology9: return encodeCodabar(text);
        case Symbology::Symbology10: return encodeMsi(text);
        default: return std::nullopt;
    }
}

}  // namespace barcode
