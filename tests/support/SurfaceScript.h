#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace barcode::testing {

// Reads a script of drawing calls from bytes — fills, rows of bars, text and copies, on
// a surface over a host's pixels, on one over part of those pixels, and on off-screen
// surfaces made from the host's — and plays it on the raster surface and on the
// reference surface. Every byte string is a script; one that runs out ends it. The
// images are compared whenever the script reads them, and at its end. Empty when they
// were always alike, else where they first differed.
[[nodiscard]] std::string firstDifferenceInScript(std::span<const std::uint8_t> script);

}  // namespace barcode::testing
