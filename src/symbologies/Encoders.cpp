/*
 * Maps a symbology number to the functions that encode its text and paint its symbol. The number
 * is itself the index into the table of codings, so a row's position is its key. Lookups by number
 * go through findCoding, and its null becomes a null function pointer for the caller to test.
 * Small wrappers bring encoders and painters of differing signatures to the function types the
 * table holds, and encodeSymbol joins lookup and call.
 */
#include "symbologies/Encoders.h"

#include <array>

#include "catalogue/SymbologyRecord.h"
#include "symbologies/code128/Code128.h"
#include "symbologies/code128/Gs1_128.h"
#include "symbologies/itf14/Itf14.h"
#include "symbologies/matrix/MatrixCodings.h"

namespace barcode {
namespace {

// The linear encoders always make a symbol, and have no choices.
template <EncodedSymbol (*encode)(std::string_view)>
std::optional<EncodedSymbol> alwaysEncodes(std::string_view text, const SymbolOptions&) {
    // The encoder is a template argument, so each one yields a plain function that fits the
    // Encoder pointer type.
    return encode(text);
}

std::optional<EncodedSymbol> encodeQrCodeWith(std::string_view text, const SymbolOptions& options) {
    return encodeQrCode(text, options.qrCode);
}

// GS1-128 and ITF-14 make no symbol of data their components refuse; the label plan
// reports why.
std::optional<EncodedSymbol> encodeGs1_128With(std::string_view text, const SymbolOptions& options) {
    Gs1_128Encoding encoding = encodeGs1_128(text, options.gs1);
    // One problem is enough to withhold the symbol. The optional is spelled out because a bare
    // symbol and nullopt have no common type.
    return encoding.problems.empty() ? std::optional<EncodedSymbol>(std::move(encoding.symbol)) : std::nullopt;
}

std::optional<EncodedSymbol> encodeItf14With(std::string_view text, const SymbolOptions& options) {
    Itf14Encoding encoding = encodeItf14(text, options.itf14);
    return encoding.problem ? std::nullopt : std::optional<EncodedSymbol>(std::move(encoding.symbol));
}

// The plain painter of a styled one: the default style.
template <StyledPainter paint>
void unstyled(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol) {
    // The PaintFit is dropped here, since a Painter returns nothing; a caller that needs to know
    // whether the symbol fitted must use the styled painter.
    paint(surface, area, barColor, symbol, PaintStyle{});
}

// Row order is the numbering: Code 39 is 5 because it stands sixth. Moving a row renumbers it and
// those it passes. Code 128 and GS1-128 share a painter and differ in their encoders. A null last
// entry marks a symbology without a styled painter.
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
    {alwaysEncodes<encodeCode128>, unstyled<paintCode128>, paintCode128},
    {encodeGs1_128With, unstyled<paintCode128>, paintCode128},
    {encodeItf14With, unstyled<paintItf14>, paintItf14},
    {encodeDataMatrixWith, paintDataMatrix, nullptr},
    {encodeGs1DataMatrixWith, paintDataMatrix, nullptr},
    {encodePdf417With, paintPdf417, nullptr},
    {encodeGs1QrCodeWith, paintGs1QrCode, nullptr},
});

// Compares the counts only; that the rows follow the records' order has to be kept by hand.
static_assert(codings.size() == symbologyRecords.size(), "every symbology record has its encoder and painter");

const SymbolCoding* findCoding(std::int32_t symbology) noexcept {
    // The check must come before the cast, which would turn a negative number into a huge index.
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

// Null has two meanings here; painterFor tells an unknown number from a symbology that has no
// styled painter.
StyledPainter styledPainterFor(std::int32_t symbology) noexcept {
    const SymbolCoding* coding = findCoding(symbology);
    return coding != nullptr ? coding->paintStyled : nullptr;
}

std::optional<EncodedSymbol> encodeSymbol(std::int32_t symbology, std::string_view text,
                                          const SymbolOptions& options) {
    // An unknown number and a refused text both end as nothing; a caller that must tell them apart
    // can ask encoderFor first.
    const Encoder encoder = encoderFor(symbology);
    if (encoder == nullptr) {
        return std::nullopt;
    }
    return encoder(text, options);
}

}  // namespace barcode
