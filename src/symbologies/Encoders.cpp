#include "symbologies/Encoders.h"

#include <array>

#include "catalogue/SymbologyRecord.h"

namespace barcode {
namespace {

// The linear encoders always make a symbol, and have no choices.
template <EncodedSymbol (*encode)(std::string_view)>
std::optional<EncodedSymbol> alwaysEncodes(std::string_view text, const SymbolOptions&) {
    return encode(text);
}

std::optional<EncodedSymbol> encodeQrCodeWith(std::string_view text, const SymbolOptions& options) {
    return encodeQrCode(text, options.qrCode);
}

// The plain painter of a styled one: the default style.
template <StyledPainter paint>
void unstyled(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol) {
    paint(surface, area, barColor, symbol, PaintStyle{});
}

constexpr auto codings = std::to_array<SymbolCoding>({
    {alwaysEncodes<encodeUpcA>, unstyled<paintUpcA>, paintUpcA},
    {alwaysEncodes<encodeUpcE>, unstyled<paintUpcE>, paintUpcE},
    {alwaysEncodes<encodeEan13>, unstyled<paintEan13>, paintEan13},
    {alwaysEncodes<encodeEan8>, unstyled<paintEan8>, paintEan8},
    {alwaysEncodes<encodeInterleaved2of5>, unstyled<paintInterleaved2of5>, paintInterleaved2of5},
    {alwaysEncodes<encodeCode39>, unstyled<paintCode39>, paintCode39},
    {alwaysEncodes<encodePrefixedEan13>, unstyled<paintPrefixedEan13>, paintPrefixedEan13},
    {encodeQrCodeWith, unstyled<paintQrCode>, paintQrCode},
    {alwaysEncodes<encodeCode11>, unstyled<paintCode11>, paintCode11},
    {alwaysEncodes<encodeCodabar>, unstyled<paintCodabar>, paintCodabar},
    {alwaysEncodes<encodeMsi>, unstyled<paintMsi>, paintMsi},
});

static_assert(codings.size() == symbologyRecords.size(), "every symbology record has its encoder and painter");

const SymbolCoding* findCoding(std::int32_t symbology) noexcept {
    return hasSymbologyRecord(symbology) ? &codings[static_cast<std::size_t>(symbology)] : nullptr;
}

}  // namespace

std::span<const SymbolCoding> symbolCodings() noexcept { return codings; }

Encoder encoderFor(std::int32_t symbology) noexcept {
    const SymbolCoding* coding = findCoding(symbology);
    return coding != nullptr ? coding->encode : nullptr;
}

Painter painterFor(std::int32_t symbology) noexcept {
    const SymbolCoding* coding = findCoding(symbology);
    return coding != nullptr ? coding->paint : nullptr;
}

StyledPainter styledPainterFor(std::int32_t symbology) noexcept {
    const SymbolCoding* coding = findCoding(symbology);
    return coding != nullptr ? coding->paintStyled : nullptr;
}

std::optional<EncodedSymbol> encodeSymbol(std::int32_t symbology, std::string_view text,
                                          const SymbolOptions& options) {
    const Encoder encoder = encoderFor(symbology);
    if (encoder == nullptr) {
        return std::nullopt;
    }
    return encoder(text, options);
}

}  // namespace barcode
