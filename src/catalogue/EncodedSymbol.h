#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace barcode {

// One symbol of one piece per character; "1" is a bar module, anything else a space.
using ModuleString = std::string;

// Where one printed character of a symbol of narrow and wide elements goes. Both counts
// run on from the character printed before it (from the symbol's left edge for the
// first), so that they stay within a few symbol characters however long the symbol,
// and a long symbol's places take little room: the character is drawn once the bars of
// the next `modules` modules are, and its character cell starts `halfModules` half
// modules further right (half modules, so that a character can be centred under bars
// of an odd width).
struct PrintedPlace {
    std::int16_t modules = 0;
    std::int16_t halfModules = 0;

    friend bool operator==(const PrintedPlace&, const PrintedPlace&) = default;
};

// Bars printed along a symbol's top and bottom edges (and, as a frame, beside it
// outside its quiet zones), so that a slanting scan line cannot read a short part of
// it as a whole symbol. Their width counts modules.
enum class BearerStyle : std::uint8_t { None, Bars, Frame };

struct Bearers {
    BearerStyle style = BearerStyle::None;
    std::int32_t modules = 0;

    friend bool operator==(const Bearers&, const Bearers&) = default;
};

// What an encoder makes of a text, apart from where it draws it: the symbol's modules,
// the characters printed under it, the data a reader reports (check character
// included), and the text the renderer keeps after drawing it. A symbol of narrow and
// wide elements also places each printed character; its bars and spaces are the runs
// of its modules.
struct EncodedSymbol {
    ModuleString modules;  // left to right; a matrix symbol row after row
    std::int32_t rows = 1;
    std::string printed;
    std::string data;
    std::string writtenBackText;
    std::vector<PrintedPlace> printedPlaces;
    // Characters of `modules` that make one module: more than one when a wide element is
    // not a whole number of modules (ITF-14 at 2.5:1 writes half modules), so that a
    // painter sizes quiet zones and bearers in modules and keeps every element whole.
    std::int32_t unitsPerModule = 1;
    Bearers bearers;

    friend bool operator==(const EncodedSymbol&, const EncodedSymbol&) = default;
};

}  // namespace barcode
