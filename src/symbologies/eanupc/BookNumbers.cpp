#include "symbologies/eanupc/BookNumbers.h"

#include <algorithm>
#include <vector>

#include "catalogue/Characters.h"
#include "symbologies/eanupc/EanUpcDrawing.h"

namespace barcode::eanupc {
namespace {

constexpr bool isSeparator(char c) noexcept { return c == '-' || c == ' '; }

constexpr char upper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The characters that count, each with its 1-based place in the typed text, and the
// same characters with every run of separators between them as one hyphen.
struct Significant {
    std::string characters;
    std::vector<std::size_t> positions;
    std::string hyphenated;
};

BookNumberProblem problemOf(BookNumberType type, BookNumberProblemKind kind) {
    BookNumberProblem problem;
    problem.type = type;
    problem.kind = kind;
    return problem;
}

std::string_view typeName(BookNumberType type) {
    switch (type) {
        case BookNumberType::Isbn: return "ISBN";
        case BookNumberType::Issn: return "ISSN";
        case BookNumberType::Ismn: return "ISMN";
    }
    return "";
}

// "-10" or "-13" after "ISBN", as copyright pages print it: "ISBN-13: 978-...".
bool isbnLengthLabel(std::string_view rest) {
    const bool label = rest.starts_with("-10") || rest.starts_with("-13");
    return label && rest.size() > 3 && (rest[3] == ':' || rest[3] == ' ');
}

// Where the number starts: after a leading "ISBN" (any case, "ISBN:" and "ISBN-13:"
// too) and the separators that follow it, as copied from a book.
std::size_t afterLabel(std::string_view text, BookNumberType type) {
    const std::string_view name = typeName(type);
    if (text.size() < name.size() ||
        !std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) { return a == upper(b); })) {
        return 0;
    }
    std::size_t start = name.size();
    if (type == BookNumberType::Isbn && isbnLengthLabel(text.substr(start))) {
        start += 3;
    }
    if (start < text.size() && text[start] == ':') {
        ++start;
    }
    while (start < text.size() && isSeparator(text[start])) {
        ++start;
    }
    return start;
}

// Digits and the one letter the number may hold (X for a modulo-11 check, M for the
// older ISMN), upper-cased; anything else is a bad character.
std::optional<BookNumberProblem> collect(std::string_view text, std::size_t start, BookNumberType type, char letter,
                                         Significant& out) {
    bool separatorPending = false;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = upper(text[i]);
        if (isSeparator(c)) {
            separatorPending = !out.characters.empty();
            continue;
        }
        if (!isDigit(c) && c != letter) {
            BookNumberProblem problem = problemOf(type, BookNumberProblemKind::BadCharacter);
            problem.position = i + 1;
            problem.character = text[i];
            return problem;
        }
        if (separatorPending) {
            out.hyphenated.push_back('-');
            separatorPending = false;
        }
        out.characters.push_back(c);
        out.positions.push_back(i + 1);
        out.hyphenated.push_back(c);
    }
    return std::nullopt;
}

// The letter is only allowed at one place; elsewhere it is a bad character.
std::optional<BookNumberProblem> letterOutside(const Significant& number, BookNumberType type, std::size_t allowedAt) {
    for (std::size_t i = 0; i < number.characters.size(); ++i) {
        if (!isDigit(number.characters[i]) && i != allowedAt) {
            BookNumberProblem problem = problemOf(type, BookNumberProblemKind::BadCharacter);
            problem.position = number.positions[i];
            problem.character = number.characters[i];
            return problem;
        }
    }
    return std::nullopt;
}

BookNumberProblem wrongLength(BookNumberType type, const Significant& number) {
    BookNumberProblem problem = problemOf(type, BookNumberProblemKind::WrongLength);
    problem.length = number.characters.size();
    return problem;
}

BookNumberProblem wrongPrefix(BookNumberType type) { return problemOf(type, BookNumberProblemKind::WrongPrefix); }

// Modulo 11 with weights falling to 2 at the digit before the check; 10 is written X.
char modulo11Check(std::string_view digits) noexcept {
    int sum = 0;
    int weight = static_cast<int>(digits.size()) + 1;
    for (const char c : digits) {
        sum += digitValue(c) * weight--;
    }
    const int check = (11 - sum % 11) % 11;
    return check == 10 ? 'X' : static_cast<char>('0' + check);
}

// The last significant character is the check; a wrong one is named with the right one.
std::optional<BookNumberProblem> checkMismatch(BookNumberType type, const Significant& number, char expected,
                                               bool checkCharacter) {
    const char given = number.characters.back();
    if (given == expected) {
        return std::nullopt;
    }
    BookNumberProblem problem = problemOf(type, BookNumberProblemKind::WrongCheck);
    problem.position = number.positions.back();
    problem.given = given;
    problem.expected = expected;
    problem.checkCharacter = checkCharacter;
    return problem;
}

// A prefix that the EAN-13 form puts before (or in place of the first characters of) a
// typed number, written with or without its hyphen as the number was typed.
struct Prefix {
    std::string_view plain;
    std::string_view hyphenated;
};

// The typed number with its first `dropped` characters (and the hyphen after them)
// replaced by prefix, hyphenated as the rest was typed, and its check character by
// the EAN-13's check digit.
std::string reprefixed(const Significant& number, std::size_t dropped, const Prefix& prefix, char checkDigit) {
    std::string rest = number.hyphenated;
    std::size_t cut = 0;
    for (std::size_t seen = 0; cut < rest.size() && seen < dropped; ++cut) {
        seen += rest[cut] != '-' ? 1 : 0;
    }
    if (cut < rest.size() && rest[cut] == '-') {
        ++cut;
    }
    rest.erase(0, cut);
    rest.back() = checkDigit;
    const bool hyphens = number.hyphenated.find('-') != std::string::npos;
    return std::string(hyphens ? prefix.hyphenated : prefix.plain) + rest;
}

struct Prepared {
    Significant number;
    std::string addOn;
    std::optional<BookNumberProblem> problem;
};

Prepared prepare(std::string_view typed, BookNumberType type, char letter) {
    Prepared prepared;
    const AddOnSplit split = splitAddOn(Symbology::Ean13, typed);
    if (split.problem) {
        prepared.problem = problemOf(type, BookNumberProblemKind::BadAddOn);
        prepared.problem->addOn = split.problem;
        return prepared;
    }
    prepared.addOn = split.addOn;
    prepared.problem = collect(split.main, afterLabel(split.main, type), type, letter, prepared.number);
    return prepared;
}

BookNumberEntry fromEan13(std::string ean13, std::string addOn, BookNumberType type, std::string_view line) {
    return {BookNumber{std::move(ean13), std::move(addOn), std::string(typeName(type)) + " " + std::string(line)},
            std::nullopt};
}

BookNumberEntry failed(BookNumberProblem problem) { return {{}, std::move(problem)}; }

std::string withGs1Check(std::string twelve) {
    twelve.push_back(gs1CheckDigit(twelve));
    return twelve;
}

// A 13-digit form whose prefix has been judged: its own check digit verified.
BookNumberEntry thirteenDigits(const Prepared& prepared, BookNumberType type) {
    const Significant& number = prepared.number;
    const std::string ean13 = withGs1Check(number.characters.substr(0, 12));
    if (auto problem = checkMismatch(type, number, ean13.back(), false)) {
        return failed(*problem);
    }
    return fromEan13(ean13, prepared.addOn, type, number.hyphenated);
}

}  // namespace

std::string describeBookNumberProblem(const BookNumberProblem& problem) {
    const std::string name(typeName(problem.type));
    switch (problem.kind) {
        case BookNumberProblemKind::WrongLength: {
            const std::string_view expected = problem.type == BookNumberType::Isbn   ? "10 or 13 characters"
                                              : problem.type == BookNumberType::Issn ? "8 characters"
                                                                                     : "13 digits, or M and 9 digits";
            return name + " has " + std::to_string(problem.length) + " characters, expected " + std::string(expected);
        }
        case BookNumberProblemKind::BadCharacter:
            return "'" + std::string(1, problem.character) + "' at position " + std::to_string(problem.position) +
                   " has no place in an " + name;
        case BookNumberProblemKind::WrongCheck:
            return std::string(problem.checkCharacter ? "check character " : "check digit ") + problem.given +
                   " does not match, expected " + problem.expected;
        case BookNumberProblemKind::WrongPrefix:
            return problem.type == BookNumberType::Isbn
                       ? "a 13-digit ISBN begins with 978 or 979 (979-0 numbers are ISMNs)"
                       : "a 13-digit ISMN begins with 979-0";
        case BookNumberProblemKind::BadVariant: return "the ISSN variant must be two digits";
        case BookNumberProblemKind::BadAddOn: return problem.addOn ? describeAddOnProblem(*problem.addOn) : "";
    }
    return name;
}

BookNumberEntry isbnEntry(std::string_view typed) {
    constexpr BookNumberType type = BookNumberType::Isbn;
    const Prepared prepared = prepare(typed, type, 'X');
    if (prepared.problem) {
        return failed(*prepared.problem);
    }
    const Significant& number = prepared.number;
    const std::size_t length = number.characters.size();
    if (length != 10 && length != 13) {
        return failed(wrongLength(type, number));
    }
    // X is a check character of ISBN-10 only.
    if (auto problem = letterOutside(number, type, length == 10 ? 9 : length)) {
        return failed(*problem);
    }
    if (length == 13) {
        const std::string_view digits = number.characters;
        if (!(digits.starts_with("978") || digits.starts_with("979")) || digits.starts_with("9790")) {
            return failed(wrongPrefix(type));
        }
        return thirteenDigits(prepared, type);
    }
    const std::string_view nine = std::string_view(number.characters).substr(0, 9);
    if (auto problem = checkMismatch(type, number, modulo11Check(nine), true)) {
        return failed(*problem);
    }
    const std::string ean13 = withGs1Check("978" + std::string(nine));
    return fromEan13(ean13, prepared.addOn, type, reprefixed(number, 0, Prefix{"978", "978-"}, ean13.back()));
}

BookNumberEntry issnEntry(std::string_view typed, std::string_view variant) {
    constexpr BookNumberType type = BookNumberType::Issn;
    if (variant.size() != 2 || !std::all_of(variant.begin(), variant.end(), isDigit)) {
        return failed(problemOf(type, BookNumberProblemKind::BadVariant));
    }
    const Prepared prepared = prepare(typed, type, 'X');
    if (prepared.problem) {
        return failed(*prepared.problem);
    }
    const Significant& number = prepared.number;
    if (number.characters.size() != 8) {
        return failed(wrongLength(type, number));
    }
    if (auto problem = letterOutside(number, type, 7)) {
        return failed(*problem);
    }
    const std::string_view seven = std::string_view(number.characters).substr(0, 7);
    if (auto problem = checkMismatch(type, number, modulo11Check(seven), true)) {
        return failed(*problem);
    }
    // An ISSN is always written in two groups of four, whatever was typed.
    const std::string line = number.characters.substr(0, 4) + "-" + number.characters.substr(4);
    return fromEan13(withGs1Check("977" + std::string(seven) + std::string(variant)), prepared.addOn, type, line);
}

BookNumberEntry ismnEntry(std::string_view typed) {
    constexpr BookNumberType type = BookNumberType::Ismn;
    const Prepared prepared = prepare(typed, type, 'M');
    if (prepared.problem) {
        return failed(*prepared.problem);
    }
    const Significant& number = prepared.number;
    const bool olderForm = !number.characters.empty() && number.characters.front() == 'M';
    if (auto problem = letterOutside(number, type, 0)) {
        return failed(*problem);
    }
    if (olderForm) {
        if (number.characters.size() != 10) {
            return failed(wrongLength(type, number));
        }
        // M stands for 979-0 and weighs what they weigh, so the check digit carries over.
        const std::string ean13 = withGs1Check("9790" + number.characters.substr(1, 8));
        if (auto problem = checkMismatch(type, number, ean13.back(), false)) {
            return failed(*problem);
        }
        return fromEan13(ean13, prepared.addOn, type, reprefixed(number, 1, Prefix{"9790", "979-0-"}, ean13.back()));
    }
    if (number.characters.size() != 13) {
        return failed(wrongLength(type, number));
    }
    if (!number.characters.starts_with("9790")) {
        return failed(wrongPrefix(type));
    }
    return thirteenDigits(prepared, type);
}

}  // namespace barcode::eanupc
