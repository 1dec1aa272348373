#pragma once

#include <string>
#include <string_view>

#include "catalogue/SymbologyRecord.h"
#include "symbologies/eanupc/EanUpcDrawing.h"
#include "catalogue/Characters.h"

namespace barcode::eanupc {

// The eleven-digit UPC-A number that a seven-digit UPC-E text (number system first)
// stands for, by the zero-suppression rules: the last digit says where the zeros go.
std::string expandUpcE(std::string_view sevenDigits);

// Check digit of the expanded number.
char upcECheckDigit(std::string_view sevenDigits) noexcept;

inline constexpr GuardRange upcEGuards[] = {{0, 2}, {45, 50}};
// The number system digit left of the start guard, the check digit right of the end guard.
inline constexpr std::int32_t upcETextModules[] = {1, 11, 18, 25, 32, 39, 46, 59};

inline constexpr EanUpcSymbol upcE{symbologyRecord(Symbology::UpcE), {upcEGuards, upcETextModules}, upcECheckDigit};

// The 51 modules of an 8-digit UPC-E code: number system and check digit have no bars
// of their own; they choose the parity of each of the six encoded digits.
template <PatternProvider Provider>
std::string assembleUpcE(std::string_view code, Provider&& pattern) {
    std::string parity;
    std::string modules;
    std::string work;
    pattern(6 + digitValue(code[0]), digitValue(code[7]), parity);
    pattern(3, 0, modules);
    for (std::size_t k = 1; k <= 6; ++k) {
        const bool even = parity.size() >= k && parity[k - 1] == 'e';
        pattern(even ? 1 : 2, digitValue(code[k]), work);
        modules += work;
    }
    pattern(4, 0, work);
    modules += work;
    return modules;
}

}  // namespace barcode::eanupc
