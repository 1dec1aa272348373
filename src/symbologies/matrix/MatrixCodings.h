#pragma once

#include <optional>
#include <string_view>

#include "catalogue/EncodedSymbol.h"
#include "gs1/ElementString.h"
#include "surface/DrawSurface.h"
#include "surface/Geometry.h"
#include "symbologies/SymbolOptions.h"

namespace barcode {

// The checks a GS1 element string for a matrix symbol passes: the pair rule as asked,
// and no limit of its own on the data, which the symbol's capacity bounds.
[[nodiscard]] gs1::CheckOptions matrixGs1Checks(const SymbolOptions& options) noexcept;

// The encoder table's entries for Data Matrix, GS1 DataMatrix and GS1 QR Code (the
// element string as typed, in brackets; nothing when a check fails) and PDF417.
[[nodiscard]] std::optional<EncodedSymbol> encodeDataMatrixWith(std::string_view text, const SymbolOptions& options);
[[nodiscard]] std::optional<EncodedSymbol> encodeGs1DataMatrixWith(std::string_view text,
                                                                   const SymbolOptions& options);
[[nodiscard]] std::optional<EncodedSymbol> encodeGs1QrCodeWith(std::string_view text, const SymbolOptions& options);
[[nodiscard]] std::optional<EncodedSymbol> encodePdf417With(std::string_view text, const SymbolOptions& options);

// Whole-pixel square modules inside each symbology's own quiet zone.
void paintDataMatrix(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol);
void paintGs1QrCode(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol);
void paintPdf417(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol);

}  // namespace barcode
