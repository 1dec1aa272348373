#pragma once

#include <string>
#include <string_view>

#include "catalogue/SymbologyRecord.h"
#include "symbologies/eanupc/EanUpcDrawing.h"

namespace barcode::eanupc {

inline constexpr GuardRange ean8Guards[] = {{0, 2}, {31, 35}, {64, 66}};
// Every digit at the first module of its own pattern; both margins stay empty.
inline constexpr std::int32_t ean8TextModules[] = {10, 17, 24, 31, 43, 50, 57, 64};

inline constexpr EanUpcSymbol ean8{symbologyRecord(Symbology::Ean8), {ean8Guards, ean8TextModules}, gs1CheckDigit};

// The 67 modules of an 8-digit EAN-8 code.
template <PatternProvider Provider>
std::string assembleEan8(std::string_view code, Provider&& pattern) {
    return assembleHalves(code, HalvesSelectors{4, 1, 3, 2, 5}, pattern);
}

}  // namespace barcode::eanupc
