/*
 * Checks the data of one element against its dictionary entry and describes the entry's format in
 * words. The total length is judged first, then the data is cut into components from the left, and
 * each component has its characters checked before its linters run. That order matters, because
 * the linters do arithmetic on characters they take to be digits. Problems go through a context
 * that turns an index into the data into a position in the text. A wrong length or a wrong
 * character ends the check of the field, while a failed linter lets it go on.
 */
#include "gs1/FieldChecks.h"

#include <array>
#include <optional>
#include <span>
#include <string>

namespace barcode::gs1 {
namespace {

constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool isUpper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool isLower(char c) noexcept { return c >= 'a' && c <= 'z'; }

bool inSet(CharacterSet set, char c) noexcept {
    constexpr std::string_view cset82Punctuation = "!\"%&'()*+,-./:;<=>?_";
    switch (set) {
        case CharacterSet::Numeric: return isDigit(c);
        case CharacterSet::Cset82:
            return isDigit(c) || isUpper(c) || isLower(c) || cset82Punctuation.find(c) != std::string_view::npos;
        case CharacterSet::Cset39: return isDigit(c) || isUpper(c) || c == '#' || c == '-' || c == '/';
        case CharacterSet::Cset64: return isDigit(c) || isUpper(c) || isLower(c) || c == '-' || c == '_' || c == '=';
    }
    // Reached only for a value that is none of the enumerators.
    return false;
}

// The letters stand in the order of the CharacterSet enumerators, whose value is the index; a new
// or moved enumerator must be matched here.
char setLetter(CharacterSet set) noexcept {
    constexpr std::array<char, 4> letters = {'N', 'X', 'Y', 'Z'};
    return letters[static_cast<std::size_t>(set)];
}

// The least length is not shown, only that it differs: capital X with lengths 1 to 20 gives
// "X..20", and an optional part of exactly four digits gives "[N4]". The sentences for wrong
// characters read the set letter back from this text.
std::string componentFormat(const AiComponent& component) {
    std::string format(1, setLetter(component.characters));
    if (component.minLength != component.maxLength) {
        format += "..";
    }
    format += std::to_string(component.maxLength);
    return component.optional ? std::string("[").append(format).append("]") : format;
}

// Digits weighted 3 and 1 alternately from the right, the check digit last.
char expectedCheckDigit(std::string_view digits) noexcept {
    int sum = 0;
    for (std::size_t i = 0; i + 1 < digits.size(); ++i) {
        // Counts from the digit just left of the check digit, which has weight 3 whatever the
        // length. For 09506000134352 the digits of weight 3 add up to 21 and the others to 15, so
        // the sum is 63 + 15 = 78 and the check digit is 2.
        const int weight = (digits.size() - 2 - i) % 2 == 0 ? 3 : 1;
        sum += weight * (digits[i] - '0');
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Expects digits only, with a value that fits an int; an empty text gives 0.
int number(std::string_view digits) noexcept {
    int value = 0;
    for (const char c : digits) {
        value = 10 * value + (c - '0');
    }
    return value;
}

// month must be 1 to 12, since it becomes an index; isDate checks this before it calls. A
// two-digit year 00 counts as a leap year.
int daysInMonth(int year, int month) noexcept {
    constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && year % 4 == 0 ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// year is all the digits before the month: two of them stand for a year within a
// century either way of today, and every year divisible by 4 in that window is a leap
// year.
bool isDate(std::string_view value, std::size_t yearDigits, bool dayZeroAllowed) noexcept {
    const int year = number(value.substr(0, yearDigits));
    const int month = number(value.substr(yearDigits, 2));
    const int day = number(value.substr(yearDigits + 2, 2));
    if (month < 1 || month > 12) {
        return false;
    }
    // The month is known to be good by now. With two year digits, "261232" fails on day 32, while
    // "260200" passes if day zero is allowed.
    return (day == 0 && dayZeroAllowed) || (day >= 1 && day <= daysInMonth(year, month));
}

// Two digits are an hour alone, four an hour and a minute: "23" passes and "2360" does not.
bool isTime(std::string_view value) noexcept {
    return number(value.substr(0, 2)) <= 23 && (value.size() < 4 || number(value.substr(2, 2)) <= 59);
}

bool isHex(char c) noexcept { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool isPercentEncoded(std::string_view value) noexcept {
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Both hex digits must lie within the value, so a '%' among the last two characters fails
        // before anything past the end is read.
        if (value[i] == '%' && (i + 2 >= value.size() || !isHex(value[i + 1]) || !isHex(value[i + 2]))) {
            return false;
        }
    }
    return true;
}

// nullopt for a linter this library leaves to the application (code lists, coupon
// layouts, coordinates, company prefixes): those need tables that change with every
// release of theirs.
std::optional<bool> passesSimpleLinter(Linter linter, std::string_view value) noexcept {
    switch (linter) {
        case Linter::Hh:
        case Linter::Hhmi: return isTime(value);
        case Linter::Mi:
        case Linter::Ss: return number(value) <= 59;
        case Linter::Nonzero: return value.find_first_not_of('0') != std::string_view::npos;
        case Linter::Zero: return value == "0";
        case Linter::Yesno: return value == "0" || value == "1";
        case Linter::Iso5218: return value == "0" || value == "1" || value == "2" || value == "9";
        case Linter::Winding: return value == "0" || value == "1" || value == "9";
        // A single "0" is the number zero and passes; "05" does not.
        case Linter::Nozeroprefix: return value.size() == 1 || value.front() != '0';
        case Linter::Hasnondigit: return value.find_first_not_of("0123456789") != std::string_view::npos;
        case Linter::Pcenc: return isPercentEncoded(value);
        // The first half is the piece and the second the total: "0205" is piece 2 of 5 and passes,
        // "0502" does not.
        case Linter::Pieceoftotal: {
            const std::size_t half = value.size() / 2;
            const int piece = number(value.substr(0, half));
            const int total = number(value.substr(half));
            return piece >= 1 && total >= 1 && piece <= total;
        }
        default: return std::nullopt;
    }
}

// Checks count characters from the start of the data; a problem names the character's
// place in the text.
struct FieldContext {
    std::string_view ai;
    std::span<const std::size_t> positions;
    // The format of the whole entry, given as the rule of length problems; problems with a
    // character name just their component's format.
    std::string format;
    std::vector<Problem>& problems;

    void add(ProblemKind kind, std::size_t index, std::string rule, std::string found, std::string expected = {}) {
        // positions has one entry more than the data has characters, so index may equal the data's
        // length.
        problems.push_back(
            {kind, std::string(ai), positions[index], std::move(rule), std::move(found), std::move(expected)});
    }
};

void applyLinter(Linter linter, std::string_view value, std::size_t index, FieldContext& field) {
    const std::string rule(linterName(linter));
    switch (linter) {
        case Linter::Csum: {
            const char expected = expectedCheckDigit(value);
            // value must not be empty; checkField calls the linters only while data is left. The
            // problem points at the check digit, not at the start of the component.
            if (value.back() != expected) {
                field.add(ProblemKind::CheckDigit, index + value.size() - 1, rule, std::string(1, value.back()),
                          std::string(1, expected));
            }
            return;
        }
        case Linter::Yymmdd:
        case Linter::Yymmd0:
        case Linter::Yyyymmdd:
            // Month and day take the last four digits, so six digits leave a year of two and eight
            // a year of four.
            if (!isDate(value, value.size() - 4, linter == Linter::Yymmd0)) {
                field.add(ProblemKind::Date, index, rule, std::string(value));
            }
            return;
        default:
            // An empty optional does not equal false, so a linter left to the application reports
            // nothing. Negating the result instead would turn those linters into failures.
            if (passesSimpleLinter(linter, value) == false) {
                field.add(ProblemKind::Content, index, rule, std::string(value));
            }
    }
}

// Returns false when a character is outside the set: the linters then have nothing
// meaningful to look at.
bool checkCharacters(const AiComponent& component, std::string_view value, std::size_t index,
                     FieldContext& field) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!inSet(component.characters, value[i])) {
            field.add(ProblemKind::Character, index + i, componentFormat(component), std::string(1, value[i]));
            // One problem for the first wrong character is enough; those after it are not looked
            // at.
            return false;
        }
    }
    return true;
}

struct LengthRange {
    std::size_t least = 0;
    std::size_t most = 0;
};

// Adds up the components: a required N13 followed by an optional X..17 takes 13 to 30 characters.
LengthRange lengthRange(const AiEntry& entry) noexcept {
    LengthRange range;
    for (std::size_t i = 0; i < entry.componentCount; ++i) {
        const AiComponent& component = entry.components[i];
        range.least += component.optional ? 0 : component.minLength;
        range.most += component.maxLength;
    }
    return range;
}

std::string describe(LengthRange range) {
    return range.least == range.most ? std::to_string(range.most)
                                     : std::to_string(range.least) + " to " + std::to_string(range.most);
}

}  // namespace

std::string formatOf(const AiEntry& entry) {
    std::string format;
    for (std::size_t i = 0; i < entry.componentCount; ++i) {
        if (i > 0) {
            format.push_back(' ');
        }
        format += componentFormat(entry.components[i]);
    }
    return format;
}

// Only the last component has a variable length, so a field of a length in range
// splits into its components in one way; only optional parts can then fall short.
void checkField(const AiEntry& entry, std::string_view ai, std::string_view data,
                std::span<const std::size_t> positions, std::vector<Problem>& problems) {
    FieldContext field{ai, positions, formatOf(entry), problems};
    const LengthRange range = lengthRange(entry);
    if (data.size() < range.least || data.size() > range.most) {
        // Points at the first data character, or, when the data is empty, at the place where it
        // should begin.
        field.add(ProblemKind::Length, 0, field.format, std::to_string(data.size()), describe(range));
        return;
    }
    std::size_t offset = 0;
    // Ends when the data is used up, which is how trailing optional components are left out.
    for (std::size_t i = 0; i < entry.componentCount && offset < data.size(); ++i) {
        const AiComponent& component = entry.components[i];
        // Takes as much as the component can hold; substr cuts this down to what is left, so the
        // last part may be shorter than maxLength.
        const std::string_view value = data.substr(offset, component.maxLength);
        if (value.size() < component.minLength) {
            // An optional part of fixed length begun but not completed.
            field.add(ProblemKind::Length, 0, field.format, std::to_string(data.size()),
                      describe(range));
            return;
        }
        if (!checkCharacters(component, value, offset, field)) {
            return;
        }
        // A component has up to three linters and all of them run, so one value can give several
        // problems.
        for (const Linter linter : component.linters) {
            if (linter != Linter::None) {
                applyLinter(linter, value, offset, field);
            }
        }
        offset += value.size();
    }
}

}  // namespace barcode::gs1
