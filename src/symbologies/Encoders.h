#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "catalogue/EncodedSymbol.h"

namespace barcode {

// What each encoder makes of a text: its modules, printed characters and data. Every
// one is a free function of the text alone, so a label can be encoded once and drawn
// from what it made.
[[nodiscard]] EncodedSymbol encodeUpcA(std::string_view text);
[[nodiscard]] EncodedSymbol encodeUpcE(std::string_view text);
[[nodiscard]] EncodedSymbol encodeEan13(std::string_view text);
[[nodiscard]] EncodedSymbol encodeEan8(std::string_view text);
[[nodiscard]] EncodedSymbol encodeInterleaved2of5(std::string_view text);
[[nodiscard]] EncodedSymbol encodeCode39(std::string_view text);
[[nodiscard]] EncodedSymbol encodePrefixedEan13(std::string_view text);
// Nothing for a text no QR Code symbol holds.
[[nodiscard]] std::optional<EncodedSymbol> encodeQrCode(std::string_view text);
[[nodiscard]] EncodedSymbol encodeCode11(std::string_view text);
[[nodiscard]] EncodedSymbol encodeCodabar(std::string_view text);
[[nodiscard]] EncodedSymbol encodeMsi(std::string_view text);

// An encoder as the table holds it: nothing when the text makes no symbol.
using Encoder = std::optional<EncodedSymbol> (*)(std::string_view text);

// One encoder per symbology record, in the records' order.
[[nodiscard]] std::span<const Encoder> encoderTable() noexcept;

// The encoder of symbology; null for a number no record has.
[[nodiscard]] Encoder encoderFor(std::int32_t symbology) noexcept;

// What symbology's encoder makes of text; nothing for a number no record has or a text
// that makes no symbol.
[[nodiscard]] std::optional<EncodedSymbol> encodeSymbol(std::int32_t symbology, std::string_view text);

}  // namespace barcode
