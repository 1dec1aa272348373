#pragma once

#include <string_view>

namespace barcode {

// Face of all human-readable text. Retail symbols print their digits in OCR-B.
inline constexpr std::string_view fontFace = "OCR B";

// Replaces every non-digit of a numeric text, fills an odd Interleaved 2 of 5 text up
// to even length, and is read as the narrow inter-character gap of Code 39. The
// encoders take it as the digit 0, so it must stay "0".
inline constexpr std::string_view digitFiller = "0";

// Completes texts before they are cut to 11 or 12 characters (UPC-A, EAN-13).
inline constexpr std::string_view longPad = "000000000000";

// Completes texts before they are cut to 7 characters (UPC-E, EAN-8).
inline constexpr std::string_view shortPad = "0000000";

// Leading digits of every prefixed EAN-13 symbol: 20 lies in the range that GS1 keeps
// for restricted, in-store numbering.
inline constexpr std::string_view ean13Prefix = "20";

// Start and stop character of Code 39.
inline constexpr std::string_view code39StartStop = "*";

// Shown by symbologyName for an index outside the catalogue.
inline constexpr std::string_view badSymbologyMessage = "Unknown barcode symbology.";

// Marks a wide element in an Interleaved 2 of 5 digit pattern.
inline constexpr std::string_view wideElementMark = "1";

// Pad and fill texts of incrementText.
inline constexpr std::string_view elevenPad = "00000000000";
inline constexpr std::string_view counterPad = "00000000000";
inline constexpr std::string_view groupPad = "000";

}  // namespace barcode
