#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/EncodedSymbol.h"
#include "catalogue/Symbology.h"
#include "symbologies/eanupc/EanUpcDrawing.h"

namespace barcode::eanupc {

// The two- and five-digit supplements printed beside an EAN-13, UPC-A or UPC-E symbol:
// an issue number on a magazine, a price on a book. Each is a small symbol of its own,
// read together with the main one.

inline constexpr std::size_t ean2Digits = 2;
inline constexpr std::size_t ean5Digits = 5;

// Guard, then each digit's 7 modules with a 2-module separator between digits.
inline constexpr std::string_view addOnGuard = "1011";
inline constexpr std::string_view addOnSeparator = "01";
inline constexpr std::int32_t ean2Modules = 20;
inline constexpr std::int32_t ean5Modules = 47;

// The symbol of two digits. Their value modulo 4 picks the number sets (A or B) of the
// two digits. Like the main encoders it never refuses: a short text is completed with
// zeros and every non-digit becomes the digit filler.
[[nodiscard]] EncodedSymbol encodeEan2(std::string_view digits);

// The symbol of five digits. A weighted sum of the digits (3 for the 1st, 3rd and 5th,
// 9 for the 2nd and 4th) modulo 10 picks their number sets; it is not printed, a reader
// recomputes it. Text clean-up as encodeEan2.
[[nodiscard]] EncodedSymbol encodeEan5(std::string_view digits);

// encodeEan2 or encodeEan5 by the length of digits; nothing for any other length.
[[nodiscard]] std::optional<EncodedSymbol> encodeAddOn(std::string_view digits);

// --- Layout the painter follows -------------------------------------------------------

// Gap between the main symbol's last bar module and the add-on's guard, in modules. A
// reader needs at least 7 to tell the two symbols apart, and need not look further than
// 12 for an add-on. zxing-cpp looks no further than 10: a label read back with it keeps
// the gap at 10 or less.
inline constexpr std::int32_t addOnGapMinimum = 7;
inline constexpr std::int32_t addOnGapMaximum = 12;
constexpr bool isAddOnGap(std::int32_t modules) noexcept {
    return modules >= addOnGapMinimum && modules <= addOnGapMaximum;
}

// The gap drawn when none is asked for, by main symbology; nothing for a symbology that
// takes no add-on. After UPC-A the gap is 9, because the check digit printed right of
// its end guard needs the room; these are the gaps other encoders draw, so module
// strings compare with theirs.
constexpr std::optional<std::int32_t> defaultAddOnGap(Symbology main) noexcept {
    switch (main) {
        case Symbology::Ean13:
        case Symbology::PrefixedEan13:
        case Symbology::UpcE: return 7;
        case Symbology::UpcA: return 9;
        default: return std::nullopt;
    }
}

// Light modules a reader needs after the add-on's last bar to know that it has ended.
inline constexpr std::int32_t addOnQuietZone = 5;

// The add-on's digits are printed above its bars, not below: the space below belongs to
// the main symbol's digits, and the bars end level with the main symbol's data bars.
// Its bars therefore start one digit height lower than the main symbol's data bars.
constexpr std::int32_t addOnBarHeight(std::int32_t mainDataBarHeight, std::int32_t digitHeight) noexcept {
    return mainDataBarHeight - digitHeight;
}

// Where digit k (0-based) of an add-on is printed, in modules from the add-on's first
// guard module: 1 module right of the first module of its own pattern, as the main
// symbol's digits are.
constexpr std::int32_t addOnTextModule(std::size_t k) noexcept {
    return static_cast<std::int32_t>(addOnGuard.size() + 1 + k * (7 + addOnSeparator.size()));
}

// Modules an EAN/UPC drawing keeps left of its symbol, for the leading digit.
inline constexpr std::int32_t drawingLeadModules = 7;

// Modules across a drawing of main symbol and add-on: the lead, the main symbol, the
// gap, the add-on and its quiet zone. The main drawing's own right margin lies within
// the gap, which is never narrower.
constexpr std::int32_t drawingModulesWithAddOn(std::int32_t mainSymbolModules, std::int32_t gap,
                                               std::int32_t addOnModules) noexcept {
    return drawingLeadModules + mainSymbolModules + gap + addOnModules + addOnQuietZone;
}

// Where the add-on stands in a drawing whose main symbol has the given geometry, in
// pixels.
struct AddOnGeometry {
    std::int32_t left;       // the add-on's first guard module
    std::int32_t textTop;    // its digits, level with the top of the main symbol's bars
    std::int32_t barTop;     // one digit height lower
    std::int32_t barHeight;  // ending level with the main symbol's data bars

    friend bool operator==(const AddOnGeometry&, const AddOnGeometry&) = default;
};

[[nodiscard]] AddOnGeometry addOnGeometry(const EanUpcGeometry& main, std::int32_t mainSymbolModules,
                                          std::int32_t gap) noexcept;

// One row of modules from the main symbol's first module to the add-on's last: main,
// the gap as space modules, add-on. No quiet zone on either side.
[[nodiscard]] ModuleString withAddOn(const ModuleString& main, std::int32_t gap, const ModuleString& addOn);

// --- Typed text -----------------------------------------------------------------------

enum class AddOnProblemKind {
    WrongLength,   // the add-on has neither 2 nor 5 characters
    BadCharacter,  // a character of the add-on is not a digit
};

// Why the add-on typed after "+" cannot be drawn. addOn quotes it as typed, so a user
// learns which part of the text is at fault.
struct AddOnProblem {
    AddOnProblemKind kind{};
    std::string addOn;
    std::size_t position = 0;  // BadCharacter: 1-based, in the whole typed text
    char character = 0;        // BadCharacter

    friend bool operator==(const AddOnProblem&, const AddOnProblem&) = default;
};

// One line for a user, e.g. "add-on +123 has 3 digits, expected 2 or 5".
[[nodiscard]] std::string describeAddOnProblem(const AddOnProblem& problem);

// A typed text cut at its first "+" into main number and add-on. For a symbology that
// takes no add-on the whole text is the main number, since "+" may be data there (Code
// 39). The add-on is empty when none was typed; when problem is set, main still holds
// the main number, for messages that quote it.
struct AddOnSplit {
    std::string main;
    std::string addOn;
    std::optional<AddOnProblem> problem;

    friend bool operator==(const AddOnSplit&, const AddOnSplit&) = default;
};

[[nodiscard]] AddOnSplit splitAddOn(Symbology main, std::string_view typed);

}  // namespace barcode::eanupc
