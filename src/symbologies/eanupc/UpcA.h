#pragma once

#include <string>
#include <string_view>

#include "catalogue/SymbologyRecord.h"
#include "symbologies/eanupc/EanUpcDrawing.h"

namespace barcode::eanupc {

inline constexpr GuardRange upcAGuards[] = {{0, 2}, {45, 49}, {92, 94}};
// The number system digit stands left of the start guard, the check digit right of
// the end guard; digit 6 sits 6 modules before digit 7.
inline constexpr std::int32_t upcATextModules[] = {0, 12, 20, 28, 36, 44, 60, 66, 74, 82, 90, 103};

inline constexpr EanUpcSymbol upcA{symbologyRecord(Symbology::UpcA), {upcAGuards, upcATextModules}, gs1CheckDigit};

// The 95 modules of a 12-digit UPC-A code.
template <PatternProvider Provider>
std::string assembleUpcA(std::string_view code, Provider&& pattern) {
    return assembleHalves(code, HalvesSelectors{3, 1, 5, 2, 4}, pattern);
}

}  // namespace barcode::eanupc
