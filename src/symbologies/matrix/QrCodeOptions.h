#pragma once

#include <optional>
#include <string_view>

#include "catalogue/EncodedSymbol.h"
#include "platform/QrMatrix.h"

namespace barcode {

struct QrCodeOptions {
    QrErrorCorrection level = QrErrorCorrection::M;
};

// The smallest QR Code of the level that holds the bytes of text. A text that is valid
// UTF-8 and not plain ASCII carries the UTF-8 character set header, so that readers
// show it as typed; any other text is 8-bit data as given. Nothing for an empty text or
// one no version holds.
[[nodiscard]] std::optional<EncodedSymbol> encodeQrCode(std::string_view text, const QrCodeOptions& options);

}  // namespace barcode
