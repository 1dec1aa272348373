/*
 * Resolves a typed name to a symbology by scanning the records in numeric order, short name before
 * aliases; the first match wins.
 */
#include "catalogue/SymbologyRecord.h"

#include <algorithm>

namespace barcode {
namespace {

constexpr char lowerCase(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameNameIgnoringCase(std::string_view a, std::string_view b) noexcept {
    // The size test must come first: this std::equal reads as many characters from b as a holds.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerCase(x) == lowerCase(y); });
}

bool isCalled(const SymbologyRecord& record, std::string_view name) noexcept {
    if (record.shortName.empty()) {
        return false;
    }
    return sameNameIgnoringCase(record.shortName, name) ||
           std::any_of(record.aliases.begin(), record.aliases.end(), [name](std::string_view alias) {
               // Unfilled slots of the four aliases are empty views, which an empty name would
               // otherwise match.
               return !alias.empty() && sameNameIgnoringCase(alias, name);
           });
}

}  // namespace

std::optional<Symbology> symbologyNamed(std::string_view name) noexcept {
    for (const SymbologyRecord& record : symbologyRecords) {
        if (isCalled(record, name)) {
            return record.symbology;
        }
    }
    return std::nullopt;
}

}  // namespace barcode
