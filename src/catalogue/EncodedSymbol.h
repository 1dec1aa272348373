#pragma once

#include <cstdint>
#include <string>

namespace barcode {

// One symbol of one piece per character; "1" is a bar module, anything else a space.
using ModuleString = std::string;

// What an encoder makes of a text, apart from where it draws it: the symbol's modules,
// the characters printed under it, the data a reader reports (check character
// included), and the text the renderer keeps after drawing it.
struct EncodedSymbol {
    ModuleString modules;  // left to right; a matrix symbol row after row
    std::int32_t rows = 1;
    std::string printed;
    std::string data;
    std::string writtenBackText;

    friend bool operator==(const EncodedSymbol&, const EncodedSymbol&) = default;
};

}  // namespace barcode
