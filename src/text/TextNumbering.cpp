#include "text/TextNumbering.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "catalogue/SymbologyRecord.h"
#include "catalogue/TextConstants.h"
#include "catalogue/Characters.h"

namespace barcode {
namespace {

// A number written in plain decimal: no sign, no leading zeros, zero as "0" (the text
// of digitFiller).
class PlainDecimal {
public:
    explicit PlainDecimal(std::uint64_t value) noexcept
        : size_(static_cast<std::size_t>(
              std::to_chars(digits_.data(), digits_.data() + digits_.size(), value).ptr -
              digits_.data())) {}

    std::string_view text() const noexcept { return {digits_.data(), size_}; }

private:
    std::array<char, 20> digits_{};  // holds every 64-bit value
    std::size_t size_;
};

// The first `count` characters of text; none for a count of zero or below.
std::string_view leadingCharacters(std::string_view text, std::ptrdiff_t count) noexcept {
    return text.substr(0, static_cast<std::size_t>(
                              std::clamp<std::ptrdiff_t>(count, 0, std::ssize(text))));
}

std::size_t trailingDigitRunWidth(std::string_view text) noexcept {
    std::size_t width = 0;
    while (width < text.size() && isDigit(text[text.size() - 1 - width])) {
        ++width;
    }
    return width;
}

struct NumberingLayout {
    std::size_t length;
    std::string_view pad;
};

// At most 12 digits, so the value fits 64 bits with room for any step.
std::int64_t decimalValue(std::string_view digits) noexcept {
    std::int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + digitValue(c);
    }
    return value;
}

// The number as a high group and a low group of four digits; the low group is filled
// with leading zeros up to four digits, or up to the run's width when that is smaller.
std::string groupedNumber(std::int64_t number, std::size_t runWidth) {
    const PlainDecimal high(static_cast<std::uint64_t>(number / 10000));
    const PlainDecimal low(static_cast<std::uint64_t>(number % 10000));
    const auto lowWidth = static_cast<std::ptrdiff_t>(std::min<std::size_t>(runWidth, 4));
    std::string text;
    if (high.text() != digitFiller) {
        text = high.text();
    }
    text += leadingCharacters(groupPad, lowWidth - std::ssize(low.text()));
    text += low.text();
    return text;
}

std::string incrementFixedLength(std::string_view text, std::uint32_t step,
                                 NumberingLayout layout) {
    const std::string cleaned = paddedDigits(text, layout.pad, layout.length);
    const std::size_t runWidth = trailingDigitRunWidth(cleaned);
    const std::string_view head = std::string_view(cleaned).substr(0, cleaned.size() - runWidth);
    const std::int64_t number =
        decimalValue(std::string_view(cleaned).substr(head.size())) + std::int64_t{step};

    const std::string numberText = groupedNumber(number, runWidth);
    if (numberText.size() > layout.length) {
        return numberText.substr(1, layout.length);
    }
    std::string result(head);
    result += leadingCharacters(counterPad, static_cast<std::ptrdiff_t>(runWidth) -
                                                std::ssize(numberText));
    result += numberText;
    return result;
}

// The step is added to the digit string itself, one digit and its carry at a time, so a
// run of any length is counted exactly. `pending` is what is still to be added at the
// current digit: the rest of the step plus the carry.
std::string incrementTrailingCounter(std::string text, std::uint32_t step) {
    const std::size_t runStart = text.size() - trailingDigitRunWidth(text);
    std::uint64_t pending = step;
    for (std::size_t i = text.size(); i > runStart && pending != 0; --i) {
        const std::uint64_t sum = static_cast<std::uint64_t>(digitValue(text[i - 1])) + pending;
        text[i - 1] = static_cast<char>('0' + sum % 10);
        pending = sum / 10;
    }
    if (pending != 0 || runStart == text.size()) {
        text.insert(runStart, PlainDecimal(pending).text());
    }
    return text;
}

// The digits after the prefix, as the encoder completes and cleans the text, counted in
// their own width: a series that outgrows them wraps to zeros instead of changing the
// prefix.
std::string incrementAfterPrefix(std::string_view text, std::uint32_t step, const SymbologyRecord& record) {
    const std::string_view prefix = record.fixedPrefix;
    std::string prefixed(text.starts_with(prefix) ? "" : prefix);
    prefixed += text;
    const std::string cleaned = paddedDigits(prefixed, record.pad, *record.dataLength);
    const NumberingLayout rest{*record.dataLength - prefix.size(), record.numberingPad};
    return std::string(prefix) + incrementFixedLength(std::string_view(cleaned).substr(prefix.size()), step, rest);
}

// Where the data of the last element of a bracketed GS1 element string that ends in a
// digit stops; none when no element does. An element runs from an opening bracket that
// no backslash escapes to the next one.
std::optional<std::size_t> lastNumericElementEnd(std::string_view text) noexcept {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool opens = (text[i] == '(' || text[i] == '[') && (i == 0 || text[i - 1] != '\\');
        if (opens && i > 0 && isDigit(text[i - 1])) {
            found = i;
        }
    }
    if (!text.empty() && isDigit(text.back())) {
        found = text.size();
    }
    return found;
}

// The digits that end the last element ending in digits count on, as a label printer's
// counter does (a serial (21)123 becomes (21)124); the elements after it stay.
std::string incrementLastGs1Element(const std::string& text, std::uint32_t step) {
    const std::optional<std::size_t> end = lastNumericElementEnd(text);
    if (!end) {
        return incrementTrailingCounter(text, step);
    }
    return incrementTrailingCounter(text.substr(0, *end), step) + text.substr(*end);
}

}  // namespace

std::string incrementText(std::string text, std::uint32_t step, std::int32_t symbology) {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    const NumberingRule rule = record == nullptr ? NumberingRule::LabelPrinter : record->numbering;
    switch (rule) {
        case NumberingRule::FixedDigits:
            return incrementFixedLength(text, step, NumberingLayout{*record->dataLength, record->numberingPad});
        case NumberingRule::AfterPrefix:
            return incrementAfterPrefix(text, step, *record);
        case NumberingRule::LabelPrinter:
        case NumberingRule::CounterBeforeStop:
        case NumberingRule::LastGs1Element:
            break;
    }
    // A step of 0 names the same label again, never a longer text.
    if (step == 0) {
        return text;
    }
    if (rule == NumberingRule::LastGs1Element) {
        return incrementLastGs1Element(text, step);
    }
    if (rule == NumberingRule::CounterBeforeStop && carriesCodabarStartStop(text)) {
        const char stop = text.back();
        text.pop_back();
        std::string counted = incrementTrailingCounter(std::move(text), step);
        counted.push_back(stop);
        return counted;
    }
    return incrementTrailingCounter(std::move(text), step);
}

}  // namespace barcode
