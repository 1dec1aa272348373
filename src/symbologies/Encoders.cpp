#include "symbologies/Encoders.h"

#include <array>

#include "catalogue/SymbologyRecord.h"

namespace barcode {
namespace {

// The linear encoders always make a symbol.
template <EncodedSymbol (*encode)(std::string_view)>
std::optional<EncodedSymbol> alwaysEncodes(std::string_view text) {
    return encode(text);
}

constexpr std::array<Encoder, symbologyRecords.size()> encoders{
    alwaysEncodes<encodeUpcA>,
    alwaysEncodes<encodeUpcE>,
    alwaysEncodes<encodeEan13>,
    alwaysEncodes<encodeEan8>,
    alwaysEncodes<encodeInterleaved2of5>,
    alwaysEncodes<encodeCode39>,
    alwaysEncodes<encodePrefixedEan13>,
    encodeQrCode,
    alwaysEncodes<encodeCode11>,
    alwaysEncodes<encodeCodabar>,
    alwaysEncodes<encodeMsi>,
};

static_assert([] {
    for (const Encoder encoder : encoders) {
        if (encoder == nullptr) {
            return false;
        }
    }
    return true;
}(), "every symbology record has its encoder");

}  // namespace

std::span<const Encoder> encoderTable() noexcept { return encoders; }

Encoder encoderFor(std::int32_t symbology) noexcept {
    return findSymbologyRecord(symbology) != nullptr ? encoders[static_cast<std::size_t>(symbology)] : nullptr;
}

std::optional<EncodedSymbol> encodeSymbol(std::int32_t symbology, std::string_view text) {
    const Encoder encoder = encoderFor(symbology);
    if (encoder == nullptr) {
        return std::nullopt;
    }
    return encoder(text);
}

}  // namespace barcode
