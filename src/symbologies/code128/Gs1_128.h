#pragma once

#include <string_view>
#include <vector>

#include "catalogue/EncodedSymbol.h"
#include "gs1/ElementString.h"

namespace barcode {

// A GS1-128 symbol, or the problems that keep an element string from being one.
struct Gs1_128Encoding {
    EncodedSymbol symbol;               // no modules when problems is not empty
    std::vector<gs1::Problem> problems;
};

// A GS1-128 symbol of a bracketed element string ("(01)09506000134352(17)261231"):
// FNC1 first, FNC1 after each element of no predefined length that is not last.
// `printed` shows the AIs in round brackets; `data` is what a reader reports after the
// "]C1" identifier, GS (0x1D) in place of each separating FNC1. The data limit of
// options applies as given (48 by default).
[[nodiscard]] Gs1_128Encoding encodeGs1_128(std::string_view elementString, const gs1::CheckOptions& options = {});

}  // namespace barcode
