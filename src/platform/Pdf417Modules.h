#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/ModuleGrid.h"

namespace barcode {

// A PDF417 symbol of bytes (each byte as given, 0x00 included) at an error-correction
// level from 0 to 8: one grid row for each row of the symbol, start and stop patterns
// included, no quiet zone. Nothing for an empty text, a level outside 0 to 8, data no
// symbol holds, or when the encoder fails. Defined by the platform library that wraps
// the PDF417 encoding library.
[[nodiscard]] std::optional<ModuleGrid> encodePdf417Modules(std::string_view bytes,
                                                            std::int32_t errorCorrectionLevel) noexcept;

}  // namespace barcode
