#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace barcode::gs1 {

// What is wrong with an element string, as a value: the sentence is made from it on
// demand, so that hosts can show, translate or test it field by field.
enum class ProblemKind : std::uint8_t {
    Syntax,        // not in bracketed form; found names what stands there
    UnknownAi,     // the dictionary has no such AI
    Length,        // found characters, expected the range the AI takes
    Character,     // found is a character outside the AI's character set
    CheckDigit,    // found is the check digit given, expected the right one
    Date,          // found is the date that does not exist
    Content,       // found fails the check named in rule
    MissingPair,   // the AI needs one of the AIs in expected beside it
    ExcludedPair,  // found is an AI that must not appear beside this one
    Repeated,      // the AI came before with other data, found at that position
    TooLong,       // found data characters, expected the most a symbol takes
};

struct Problem {
    ProblemKind kind = ProblemKind::Syntax;
    std::string ai;             // empty for a problem of the whole string
    std::size_t position = 0;   // 1-based, in the text as given
    std::string rule;           // the dictionary's rule: "N14", "X..20", "csum", "yymmd0", "req=37", …
    std::string found;
    std::string expected;

    friend bool operator==(const Problem&, const Problem&) = default;
};

// One line of plain text, e.g. "(17) 261232: day 32 of December" or
// "(01) check digit 5 does not match, expected 2"; quoted characters that are not
// printable show as escapes.
[[nodiscard]] std::string sentence(const Problem& problem);
// The sentence and, where it names no position of its own, ", at position N" (none for
// a problem of the whole string): what a user is told.
[[nodiscard]] std::string locatedSentence(const Problem& problem);

struct Element {
    std::string ai;
    std::string data;
    // A separator (FNC1, or GS where a reader reports it) comes after this element: its
    // AI has no predefined length and another element follows.
    bool separatorFollows = false;
    std::size_t position = 0;  // 1-based, of the bracket that opens the AI

    friend bool operator==(const Element&, const Element&) = default;
};

// The most data characters (AI digits and data, separators not counted) one linear
// symbol carries.
inline constexpr std::size_t linearSymbolDataLimit = 48;

struct CheckOptions {
    // An AI whose companion AIs (the dictionary's "req") are missing is accepted: the
    // symbol carries part of an item's data and another symbol on the item the rest.
    // AIs that must not appear together are refused whatever this says.
    bool acceptMissingPairs = false;
    // 0 for no limit: a matrix symbol carries more than a linear one.
    std::size_t maxDataCharacters = linearSymbolDataLimit;
};

struct ElementString {
    std::vector<Element> elements;
    std::vector<Problem> problems;  // in the order of the text; empty when every check passed

    [[nodiscard]] bool ok() const noexcept { return problems.empty(); }
};

// Parses "(01)09506000134352(17)261231(10)ABC123", or the same with square brackets,
// and checks every element against the dictionary. In the round-bracket form a
// backslash before a bracket makes it data ("(10)A\(1\)"); square brackets never
// occur in GS1 data, so in that form round ones are data as they stand.
[[nodiscard]] ElementString parseElementString(std::string_view text, const CheckOptions& options = {});

// "(01)09506000134352(17)261231": the AIs in round brackets, as printed under a symbol.
[[nodiscard]] std::string printedForm(std::span<const Element> elements);

}  // namespace barcode::gs1
