#pragma once

#include <string_view>

#include "catalogue/EncodedSymbol.h"

namespace barcode {

// A Code 128 symbol of text, each byte 0 to 255 one character (128 to 255 through
// FNC4, as Latin-1). Escapes give the function characters: "\F1" to "\F4" (FNC1 to
// FNC4) and "\\" a backslash; a backslash before anything else stands for itself.
// An FNC4 of the text is written as it stands, and a reader applies it to the character
// after it.
// Code sets A, B and C, their shifts and the FNC4 latch are chosen for the fewest
// symbol characters. `printed` shows the data with control characters as escapes
// (\n, \x1b) and Latin-1 letters as UTF-8; `data` is what a reader reports: the bytes,
// FNC1 as GS (0x1D) except in first place (GS1 data) and right after a single letter
// or digit pair (an industry application), which mark the symbol and are not reported.
[[nodiscard]] EncodedSymbol encodeCode128(std::string_view text);

}  // namespace barcode
