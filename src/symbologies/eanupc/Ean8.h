#pragma once

#include <string>
#include <string_view>

#include "renderer/TextConstants.h"
#include "symbologies/eanupc/EanUpcDrawing.h"
#include "text/Characters.h"

namespace barcode::eanupc {

inline constexpr GuardRange ean8Guards[] = {{0, 2}, {31, 35}, {64, 66}};
// Every digit at the first module of its own pattern; both margins stay empty.
inline constexpr std::int32_t ean8TextModules[] = {10, 17, 24, 31, 43, 50, 57, 64};

inline constexpr EanUpcSymbol ean8{7, shortPad, {81, ean8Guards, ean8TextModules}, gs1CheckDigit};

// The 67 modules of an 8-digit EAN-8 code.
template <PatternProvider Provider>
std::string assembleEan8(std::string_view code, Provider&& pattern) {
    std::string modules;
    std::string work;
    pattern(4, 0, modules);
    for (std::size_t k = 0; k < 4; ++k) {
        pattern(1, digitValue(code[k]), work);
        modules += work;
    }
    pattern(3, 0, work);
    modules += work;
    for (std::size_t k = 4; k < 8; ++k) {
        pattern(2, digitValue(code[k]), work);
        modules += work;
    }
    pattern(5, 0, work);
    modules += work;
    return modules;
}

}  // namespace barcode::eanupc
