#pragma once

#include <cstdint>
#include <string>

namespace barcode {

// The text of the symbol `step` numbers further on in a numbered series.
//
// UPC-A, UPC-E, EAN-13 and EAN-8 texts are first brought to their data length (padded,
// cut, non-digits replaced by digitFiller); the number then keeps that length, and a sum
// that outgrows it loses its first digit, so the series wraps round to zeros.
//
// Every other symbology counts like a label printer: the trailing run of digits of the
// text as given is the counter, the rest of the text stays as it is, leading zeros are
// kept and a carry lengthens the run (ABC0099 -> ABC0100, ABC999 -> ABC1000). A text that
// does not end in a digit gets the step appended (ABC -> ABC5).
std::string incrementText(std::string text, std::uint32_t step, std::int32_t symbology);

}  // namespace barcode
