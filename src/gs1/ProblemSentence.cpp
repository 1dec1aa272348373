/*
 * Makes one line of English from a problem value. The kind of the problem picks the wording, and
 * the fields that the checks filled in supply the numbers and characters. The AI, if there is one,
 * goes in front in brackets, and a position is added behind where the wording has none. The
 * functions rely on the shapes the checks give those fields, such as a date made of digits or a
 * rule that begins with a set letter.
 */
#include <array>
#include <cstdio>
#include <string>

#include "gs1/ElementString.h"

namespace barcode::gs1 {
namespace {

// Control characters and bytes beyond ASCII as \xNN, so that a sentence is one line of
// plain text whatever the text held.
std::string quoted(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Without the cast a byte from 0x80 up could be a negative char and would fall on the
        // wrong side of these comparisons.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            // Room for the backslash, the x, two hex digits and the terminator; the zeroed array
            // is appended as a C string.
            std::array<char, 5> escape{};
            std::snprintf(escape.data(), escape.size(), "\\x%02x", static_cast<unsigned>(byte));
            out += escape.data();
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Puts each AI in brackets and keeps the '+' signs: "02+37,01" with separator ", " becomes
// "(02)+(37), (01)".
std::string aiList(std::string_view list, std::string_view separator) {
    std::string out;
    std::string ai;
    const auto flush = [&] {
        out.append("(").append(ai).append(")");
        ai.clear();
    };
    for (const char c : list) {
        if (c == ',' || c == '+') {
            flush();
            out.append(c == ',' ? separator : std::string_view("+"));
        } else {
            ai.push_back(c);
        }
    }
    // No separator follows the last AI, so it is still waiting in ai.
    flush();
    return out;
}

std::string dateSentence(const Problem& problem) {
    constexpr std::array<const char*, 12> months = {"January", "February", "March",     "April",
                                                    "May",     "June",     "July",      "August",
                                                    "September", "October", "November", "December"};
    // found must be digits that end in two for the month and two for the day, as the date linters
    // report it; with fewer than four characters the subtraction below would wrap around.
    const std::string& date = problem.found;
    const std::size_t yearDigits = date.size() - 4;
    const int month = std::stoi(date.substr(yearDigits, 2));
    const int day = std::stoi(date.substr(yearDigits + 2, 2));
    // A wrong month is named alone, since a day cannot be judged without it: "261301" gives
    // "261301: month 13".
    if (month < 1 || month > 12) {
        return date + ": month " + std::to_string(month);
    }
    return date + ": day " + std::to_string(day) + " of " + months[static_cast<std::size_t>(month - 1)];
}

std::string characterSentence(const Problem& problem) {
    // The format of an optional component begins with '[', as in "[X..17]", so its set letter is
    // the second character.
    const char set = problem.rule.front() == '[' ? problem.rule[1] : problem.rule.front();
    const char* what = set == 'N'   ? "a digit"
                       : set == 'Y' ? "in character set 39"
                       : set == 'Z' ? "in character set 64"
                                    : "in character set 82";
    std::string text(1, '\'');
    text.append(quoted(problem.found)).append("' at position ").append(std::to_string(problem.position));
    return text.append(" is not ").append(what);
}

std::string body(const Problem& problem) {
    switch (problem.kind) {
        case ProblemKind::Syntax:
            return "expected " + problem.expected + " at position " + std::to_string(problem.position) + ", found " +
                   quoted(problem.found);
        case ProblemKind::UnknownAi: return "is not a known AI";
        case ProblemKind::Length:
            return problem.found + " characters, expected " + problem.expected + " (" + problem.rule + ")";
        case ProblemKind::Character: return characterSentence(problem);
        case ProblemKind::CheckDigit:
            return "check digit " + problem.found + " does not match, expected " + problem.expected;
        case ProblemKind::Date: return dateSentence(problem);
        case ProblemKind::Content: return quoted(problem.found) + " fails the check " + problem.rule;
        case ProblemKind::MissingPair:
            // A comma means there are alternatives. A group without one, such as "02+37", is
            // needed as a whole, and "one of" would be wrong.
            return "needs " + std::string(problem.expected.find_first_of(",") == std::string::npos ? "" : "one of ") +
                   aiList(problem.expected, ", ") + " in the same data";
        case ProblemKind::ExcludedPair: return "must not appear with (" + problem.found + ")";
        case ProblemKind::Repeated: return "has other data at position " + problem.found;
        case ProblemKind::TooLong:
            return problem.found + " data characters (AI digits and data), at most " + problem.expected;
    }
    // The switch has no default, so a compiler can warn about a new kind without a sentence; this
    // line serves values outside the enumeration.
    return {};
}

}  // namespace

std::string sentence(const Problem& problem) {
    const std::string text = body(problem);
    return problem.ai.empty() ? text : "(" + problem.ai + ") " + text;
}

std::string locatedSentence(const Problem& problem) {
    std::string text = sentence(problem);
    // Only a sentence about one character names its position already.
    if (problem.position != 0 && problem.kind != ProblemKind::Character && problem.kind != ProblemKind::Syntax) {
        // Position 0 stands for no position, as real ones count from 1.
        text += ", at position " + std::to_string(problem.position);
    }
    return text;
}

}  // namespace barcode::gs1
