#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "symbologies/eanupc/AddOn.h"

namespace barcode::eanupc {

// Book, serial and printed-music numbers as people type them off a cover, made into the
// EAN-13 they are printed as. Hyphens and spaces may stand anywhere between the
// characters, a leading "ISBN", "ISSN" or "ISMN" (with or without ":") is taken, and
// an add-on may follow after "+". The check character of what was typed is verified:
// a wrong one means the number was mistyped, and drawing it would print another
// publication's number.

enum class BookNumberType { Isbn, Issn, Ismn };

enum class BookNumberProblemKind {
    WrongLength,   // length counts the digits (and X) typed
    BadCharacter,  // character and position are set
    WrongCheck,    // given and expected are set; position is where the check stands
    WrongPrefix,   // the 13-digit form does not begin as the kind of number requires
    BadVariant,    // the ISSN variant is not two digits
    BadAddOn,      // addOn says what is wrong with it
};

struct BookNumberProblem {
    BookNumberType type{};
    BookNumberProblemKind kind{};
    std::size_t length = 0;
    std::size_t position = 0;  // 1-based, in the typed text
    char character = 0;
    char given = 0;
    char expected = 0;
    bool checkCharacter = false;  // WrongCheck: a modulo-11 check, which may be X
    std::optional<AddOnProblem> addOn;

    friend bool operator==(const BookNumberProblem&, const BookNumberProblem&) = default;
};

// One line for a user, e.g. "check character 5 does not match, expected X".
[[nodiscard]] std::string describeBookNumberProblem(const BookNumberProblem& problem);

struct BookNumber {
    std::string ean13;          // 13 digits, check digit included
    std::string addOn;          // 2 or 5 digits, or empty
    std::string humanReadable;  // the line printed above the symbol, e.g. "ISBN 978-1-56581-231-4"

    friend bool operator==(const BookNumber&, const BookNumber&) = default;
};

// number is meaningful only when problem is empty.
struct BookNumberEntry {
    BookNumber number;
    std::optional<BookNumberProblem> problem;

    [[nodiscard]] bool ok() const noexcept { return !problem; }
};

// An ISBN-10 (nine digits and a check digit or X; it becomes 978, its nine digits and a
// new check digit) or an ISBN-13 (978 or 979, but not 979-0, which holds ISMNs). The
// human-readable line keeps the hyphens as typed, with 978 put in front of an ISBN-10.
[[nodiscard]] BookNumberEntry isbnEntry(std::string_view typed);

// An ISSN (seven digits and a check digit or X): 977, its seven digits, the two variant
// digits and a new check digit. The issue number is its add-on.
[[nodiscard]] BookNumberEntry issnEntry(std::string_view typed, std::string_view variant = "00");

// An ISMN: 979-0 and nine digits, or the older form of M and the same nine digits, whose
// check digit is the same.
[[nodiscard]] BookNumberEntry ismnEntry(std::string_view typed);

}  // namespace barcode::eanupc
