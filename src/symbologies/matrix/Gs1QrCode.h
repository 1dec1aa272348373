#pragma once

#include <optional>
#include <span>

#include "catalogue/EncodedSymbol.h"
#include "symbologies/matrix/Gs1Elements.h"
#include "symbologies/matrix/QrCodeOptions.h"

namespace barcode {

// A GS1 QR Code of checked elements at the level asked: the FNC1-first mode, then the
// elements with a group separator after each element a separator follows. A reader
// reports the elements with group separators.
[[nodiscard]] std::optional<EncodedSymbol> encodeGs1QrCode(std::span<const Gs1Element> elements,
                                                           const QrCodeOptions& options = {});

}  // namespace barcode
