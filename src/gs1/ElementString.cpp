/*
 * Turns bracketed GS1 text into elements and a list of problems, and prints elements back in round
 * brackets. The parser walks the text once from left to right, cuts it into AIs and their data,
 * and has the data of a known AI checked on the spot. A syntax problem ends the walk, and the
 * checks that compare elements with one another are then skipped, because the list of elements is
 * incomplete. Otherwise repeats, forbidden and required companions and the total size follow in
 * that order, all adding to the same problem list.
 */
#include "gs1/ElementString.h"

#include <string>

#include "gs1/AiTable.h"
#include "gs1/FieldChecks.h"

namespace barcode::gs1 {
namespace {

constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

struct Brackets {
    char open;
    char close;
    bool escapes;  // a backslash makes the bracket after it data
};

// Keeps a view of the text and a reference to the result, so both must outlive it. It serves for
// one run, since at_ moves forward and is not set back.
class Parser {
public:
    Parser(std::string_view text, ElementString& result) : text_(text), result_(result) {}

    void run() {
        if (text_.empty()) {
            syntax(0, "nothing", "(");
            return;
        }
        // The first character settles the bracket form for the whole text; the other kind of
        // bracket is then ordinary data.
        if (text_.front() != '(' && text_.front() != '[') {
            syntax(0, std::string(1, text_.front()), "(");
            return;
        }
        brackets_ = text_.front() == '(' ? Brackets{'(', ')', true} : Brackets{'[', ']', false};
        // takeData stops at an opening bracket or at the end of the text, so at_ is on an opening
        // bracket whenever element is called.
        while (at_ < text_.size() && element()) {
        }
    }

private:
    // Takes a 0-based index and stores the 1-based position.
    void syntax(std::size_t index, std::string found, std::string expected) {
        result_.problems.push_back({ProblemKind::Syntax, {}, index + 1, "bracketed", std::move(found),
                                    std::move(expected)});
    }

    bool element() {
        const std::size_t opening = at_++;
        const std::size_t close = text_.find(brackets_.close, at_);
        if (close == std::string_view::npos) {
            syntax(opening, "no closing bracket", std::string(1, brackets_.close));
            return false;
        }
        const std::string_view ai = text_.substr(at_, close - at_);
        // This comes before the lookup, so findAi sees nothing but two to four digits. "(1)" and
        // "(1a)" end the parse here.
        if (ai.size() < 2 || ai.size() > 4 || ai.find_first_not_of("0123456789") != std::string_view::npos) {
            syntax(at_, "AI \"" + std::string(ai) + "\"", "2 to 4 digits");
            return false;
        }
        at_ = close + 1;
        std::vector<std::size_t> positions;
        std::string data = takeData(positions);
        Element element{std::string(ai), data, false, opening + 1};
        if (const AiEntry* entry = findAi(ai)) {
            checkField(*entry, ai, data, positions, result_.problems);
            element.separatorFollows = !entry->predefinedLength;
        } else {
            // The position is that of the AI's first digit: opening is 0-based and points at the
            // bracket, so a bracket at index 0 gives position 2.
            result_.problems.push_back({ProblemKind::UnknownAi, std::string(ai), opening + 2, "known AI", {}, {}});
            element.separatorFollows = true;
        }
        // The element is kept even when its data failed a check or its AI is unknown, so the later
        // checks see it too.
        result_.elements.push_back(std::move(element));
        return true;
    }

    // Data runs to the next opening bracket that is not escaped; positions gets the
    // 1-based place of each of its characters and of the one after it.
    std::string takeData(std::vector<std::size_t>& positions) {
        std::string data;
        while (at_ < text_.size() && text_[at_] != brackets_.open) {
            // A backslash counts as an escape when a bracket of the current form follows it;
            // elsewhere it stays in the data. For "(10)A\(1\)" the data is "A(1)" and positions
            // holds 5, 7, 8, 10 and 11.
            const bool escaped = brackets_.escapes && text_[at_] == '\\' && at_ + 1 < text_.size() &&
                                 (text_[at_ + 1] == brackets_.open || text_[at_ + 1] == brackets_.close);
            at_ += escaped ? 1 : 0;
            positions.push_back(at_ + 1);
            data.push_back(text_[at_++]);
        }
        // The extra entry gives a problem a place to point at even when the data is empty.
        positions.push_back(at_ + 1);
        return data;
    }

    std::string_view text_;
    ElementString& result_;
    Brackets brackets_{};
    std::size_t at_ = 0;
};

// 'n' in a pattern stands for any digit.
bool matches(std::string_view pattern, std::string_view ai) noexcept {
    if (pattern.size() != ai.size()) {
        return false;
    }
    for (std::size_t i = 0; i < ai.size(); ++i) {
        if (pattern[i] != ai[i] && !(pattern[i] == 'n' && isDigit(ai[i]))) {
            return false;
        }
    }
    return true;
}

// Visits the parts of list in order. An empty list has no parts, so an entry without rules causes
// no visit, and a separator at the very end adds no empty part.
template <typename Visit>
void forEachPart(std::string_view list, char separator, Visit visit) {
    while (!list.empty()) {
        const std::size_t end = list.find(separator);
        visit(list.substr(0, end));
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    }
}

bool present(const std::vector<Element>& elements, std::string_view pattern) noexcept {
    for (const Element& element : elements) {
        if (matches(pattern, element.ai)) {
            return true;
        }
    }
    return false;
}

// The commas are split first and the '+' signs within each alternative after them: "01,02+37" is
// met by 01 alone or by 02 and 37 together.
bool satisfied(const std::vector<Element>& elements, std::string_view alternatives) {
    bool any = false;
    forEachPart(alternatives, ',', [&](std::string_view alternative) {
        bool all = true;
        forEachPart(alternative, '+', [&](std::string_view pattern) { all = all && present(elements, pattern); });
        any = any || all;
    });
    return any;
}

// Looks for the same pair seen from the other side. When two AIs exclude each other, the problem
// stored for the first one names the second as found, and the second then adds none.
bool reportedAlready(const std::vector<Problem>& problems, const Element& element, const Element& other) {
    for (const Problem& problem : problems) {
        if (problem.kind == ProblemKind::ExcludedPair && problem.ai == other.ai && problem.found == element.ai) {
            return true;
        }
    }
    return false;
}

void checkExclusions(const Element& element, const AiEntry& entry, const std::vector<Element>& elements,
                     std::vector<Problem>& problems) {
    forEachPart(entry.excludes, ',', [&](std::string_view pattern) {
        for (const Element& other : elements) {
            // Comparing the AIs keeps an element from excluding itself where a pattern covers its
            // own AI.
            if (other.ai != element.ai && matches(pattern, other.ai) && !reportedAlready(problems, element, other)) {
                problems.push_back({ProblemKind::ExcludedPair, element.ai, element.position,
                                    "ex=" + std::string(entry.excludes), other.ai, {}});
            }
        }
    });
}

void checkRequirements(const Element& element, const AiEntry& entry, const std::vector<Element>& elements,
                       std::vector<Problem>& problems) {
    forEachPart(entry.companions, ' ', [&](std::string_view group) {
        // Each unmet group gives a problem of its own, so an AI with two groups can be reported
        // twice.
        if (!satisfied(elements, group)) {
            problems.push_back({ProblemKind::MissingPair, element.ai, element.position, "req=" + std::string(group),
                                {}, std::string(group)});
        }
    });
}

// One item has one value for each AI: the same element twice is harmless, two values
// contradict each other.
void checkRepeats(const std::vector<Element>& elements, std::vector<Problem>& problems) {
    for (auto element = elements.begin(); element != elements.end(); ++element) {
        for (auto earlier = elements.begin(); earlier != element; ++earlier) {
            if (earlier->ai == element->ai && earlier->data != element->data) {
                problems.push_back({ProblemKind::Repeated, element->ai, element->position, "one value",
                                    std::to_string(earlier->position), {}});
                // Stops at the earliest element that contradicts this one, so an element adds at
                // most one problem. With data A, B, A under one AI, the second points at the first
                // and the third at the second.
                break;
            }
        }
    }
}

void checkPairs(const std::vector<Element>& elements, const CheckOptions& options, std::vector<Problem>& problems) {
    checkRepeats(elements, problems);
    for (const Element& element : elements) {
        const AiEntry* entry = findAi(element.ai);
        if (entry == nullptr) {
            // An AI outside the dictionary has no pairing rules; the parser has reported it
            // already.
            continue;
        }
        checkExclusions(element, *entry, elements, problems);
        if (!options.acceptMissingPairs) {
            checkRequirements(element, *entry, elements, problems);
        }
    }
}

// Points at the first character past the limit, counting AI digits and data.
void checkDataLimit(const std::vector<Element>& elements, std::size_t limit, std::vector<Problem>& problems) {
    std::size_t total = 0;
    std::size_t position = 0;
    for (const Element& element : elements) {
        const std::size_t size = element.ai.size() + element.data.size();
        // Holds for the one element that crosses the limit, because total stays above the limit
        // afterwards.
        if (total <= limit && total + size > limit) {
            const std::size_t into = limit - total;
            // Steps over the opening bracket, and over the closing one too when the limit falls in
            // the data. With limit 48, total 44 and AI 10 opening at position 50, into is 4: the
            // two digits and two data characters fit, and the position is 50 + 1 + 4 + 1 = 56, the
            // third data character.
            position = element.position + 1 + into + (into >= element.ai.size() ? 1 : 0);
        }
        total += size;
    }
    if (total > limit) {
        problems.push_back({ProblemKind::TooLong, {}, position, "at most " + std::to_string(limit),
                            std::to_string(total), std::to_string(limit)});
    }
}

}  // namespace

ElementString parseElementString(std::string_view text, const CheckOptions& options) {
    ElementString result;
    Parser(text, result).run();
    if (!result.elements.empty()) {
        // The parser sets the flag from the AI alone; nothing comes after the last element, so it
        // needs no separator.
        result.elements.back().separatorFollows = false;
    }
    // The parser stops at its first syntax problem, so such a problem can only be the last one in
    // the list.
    if (!result.problems.empty() && result.problems.back().kind == ProblemKind::Syntax) {
        return result;
    }
    checkPairs(result.elements, options, result.problems);
    if (options.maxDataCharacters > 0) {
        checkDataLimit(result.elements, options.maxDataCharacters, result.problems);
    }
    return result;
}

// The data goes in as it stands, so a bracket within it gets no backslash, and elements parsed
// from square brackets come out in round ones.
std::string printedForm(std::span<const Element> elements) {
    std::string printed;
    for (const Element& element : elements) {
        printed.append("(").append(element.ai).append(")").append(element.data);
    }
    return printed;
}

}  // namespace barcode::gs1
