#pragma once

#include <string>
#include <string_view>

#include "catalogue/SymbologyRecord.h"
#include "symbologies/eanupc/EanUpcDrawing.h"
#include "catalogue/Characters.h"

namespace barcode::eanupc {

inline constexpr GuardRange ean13Guards[] = {{0, 2}, {45, 49}, {92, 94}};
// The leading digit stands in the left margin; every other digit 1 module right of
// the first module of its own pattern.
inline constexpr std::int32_t ean13TextModules[] = {0, 11, 18, 25, 32, 39, 46, 58, 65, 72, 79, 86, 93};

inline constexpr EanUpcSymbol ean13{symbologyRecord(Symbology::Ean13), {ean13Guards, ean13TextModules}, gs1CheckDigit};
inline constexpr EanUpcSymbol prefixedEan13{symbologyRecord(Symbology::PrefixedEan13), {ean13Guards, ean13TextModules},
                                            gs1CheckDigit};

// The 95 modules of a 13-digit EAN-13 code. The leading digit has no bars: its parity
// text, fetched again before every left-half digit, picks number set A or B for each.
template <PatternProvider Provider>
std::string assembleEan13(std::string_view code, Provider&& pattern) {
    std::string modules;
    std::string work;
    const std::int32_t leadingDigit = digitValue(code[0]);
    pattern(5, 0, modules);
    for (std::size_t k = 1; k <= 6; ++k) {
        pattern(7, leadingDigit, work);
        const bool numberSetA = work.size() >= k && work[k - 1] == 'A';
        pattern(numberSetA ? 1 : 2, digitValue(code[k]), work);
        modules += work;
    }
    pattern(4, 0, work);
    modules += work;
    for (std::size_t k = 7; k <= 12; ++k) {
        pattern(3, digitValue(code[k]), work);
        modules += work;
    }
    pattern(6, 0, work);
    modules += work;
    return modules;
}

// The EAN-13 pieces by selector, shared by both EAN-13 providers.
void assignEan13Piece(std::int32_t selector, std::int32_t digit, std::string& out);

}  // namespace barcode::eanupc
