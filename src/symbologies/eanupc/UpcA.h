#pragma once

#include <string>
#include <string_view>

#include "renderer/TextConstants.h"
#include "symbologies/eanupc/EanUpcDrawing.h"
#include "text/Characters.h"

namespace barcode::eanupc {

inline constexpr GuardRange upcAGuards[] = {{0, 2}, {45, 49}, {92, 94}};
// The number system digit stands left of the start guard, the check digit right of
// the end guard; digit 6 sits 6 modules before digit 7.
inline constexpr std::int32_t upcATextModules[] = {0, 12, 20, 28, 36, 44, 60, 66, 74, 82, 90, 103};

inline constexpr EanUpcSymbol upcA{11, longPad, {109, upcAGuards, upcATextModules}, gs1CheckDigit};

// The 95 modules of a 12-digit UPC-A code, piece by piece from the provider.
template <PatternProvider Provider>
std::string assembleUpcA(std::string_view code, Provider&& pattern) {
    std::string modules;
    std::string work;
    pattern(3, 0, modules);
    for (std::size_t p = 0; p < 6; ++p) {
        pattern(1, digitValue(code[p]), work);
        modules += work;
    }
    pattern(5, 0, work);
    modules += work;
    for (std::size_t p = 6; p < 12; ++p) {
        pattern(2, digitValue(code[p]), work);
        modules += work;
    }
    pattern(4, 0, work);
    modules += work;
    return modules;
}

}  // namespace barcode::eanupc
