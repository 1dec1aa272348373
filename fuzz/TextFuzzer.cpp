// isValidText and incrementText on arbitrary bytes, steps and symbology values. The
// retail symbologies number with a fixed length, so their result is always a valid text
// and exactly the sum written in that many digits; the others count on the trailing run
// of digits (Codabar's before its stop character) and leave everything before it alone.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue/TextConstants.h"
#include "text/TextNumbering.h"
#include "text/TextValidation.h"

namespace barcode {
namespace {

constexpr std::size_t maxTextLength = 4096;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t fixedLength(std::int32_t symbology) {
    switch (symbology) {
        case 0: return 11;
        case 1:
        case 3: return 7;
        case 2: return 12;
        default: return 0;
    }
}

bool allOf(std::string_view text, bool (*accepted)(char)) {
    for (const char c : text) {
        if (!accepted(c)) {
            return false;
        }
    }
    return true;
}

bool isCode39Character(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return isAsciiDigit(c) || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           std::string_view(" $%*+-./").find(c) != std::string_view::npos;
}

bool expectedValidity(std::string_view text, std::int32_t symbology) {
    switch (symbology) {
        case 0:
        case 1:
        case 2:
        case 3: return text.size() == fixedLength(symbology) && allOf(text, isAsciiDigit);
        case 4: return allOf(text, isAsciiDigit);
        case 5: return allOf(text, isCode39Character);
        case 6: return text.size() == 12 && allOf(text, isAsciiDigit) && text.starts_with(ean13Prefix);
        default: return true;
    }
}

std::uint64_t valueOf(std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::string zeroPadded(std::string digits, std::size_t width) {
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), '0');
    }
    return digits;
}

// A sum longer than the data length loses its first digit, so the series wraps.
std::string nextFixedNumber(std::string_view digits, std::uint32_t step) {
    const std::string sum = std::to_string(valueOf(digits) + step);
    return sum.size() > digits.size() ? sum.substr(1, digits.size()) : zeroPadded(sum, digits.size());
}

void checkFixedLength(const std::string& text, std::uint32_t step, std::int32_t symbology, std::size_t length) {
    const std::string next = incrementText(text, step, symbology);
    require(next.size() == length);
    require(isValidText(next, symbology) == 1);
    if (isValidText(text, symbology) == 1) {
        require(next == nextFixedNumber(text, step));
        require(incrementText(text, 0, symbology) == text);
    }
}

// The prefixed EAN-13 counts the ten digits after its prefix and keeps the prefix.
void checkAfterPrefix(const std::string& text, std::uint32_t step) {
    const std::string next = incrementText(text, step, 6);
    require(next.size() == 12);
    require(isValidText(next, 6) == 1);
    if (isValidText(text, 6) == 1) {
        require(next == std::string(ean13Prefix) + nextFixedNumber(std::string_view(text).substr(2), step));
        require(incrementText(text, 0, 6) == text);
    }
}

bool isCodabarStartStop(char c) { return (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd'); }

// Codabar counts in front of the stop character of a text that carries its own start
// and stop: its length of the text's end that the counter leaves alone.
std::size_t stopLength(std::string_view text, std::int32_t symbology) {
    const bool carried = text.size() >= 2 && isCodabarStartStop(text.front()) && isCodabarStartStop(text.back());
    return symbology == 9 && carried ? 1 : 0;
}

// Counters up to 18 digits are checked against 64-bit arithmetic; longer ones only
// keep everything in front of the part a step can reach.
void checkTrailingCounter(const std::string& text, std::uint32_t step, std::int32_t symbology) {
    if (step == 0) {
        require(incrementText(text, step, symbology) == text);
        return;
    }
    const std::string_view counted = std::string_view(text).substr(0, text.size() - stopLength(text, symbology));
    const std::string_view stop = std::string_view(text).substr(counted.size());
    std::size_t runStart = counted.size();
    while (runStart > 0 && isAsciiDigit(counted[runStart - 1])) {
        --runStart;
    }
    const std::string_view head = counted.substr(0, runStart);
    const std::string_view run = counted.substr(runStart);
    const std::string next = incrementText(text, step, symbology);
    require(next.size() >= text.size());
    require(next.compare(0, head.size(), head) == 0);
    require(std::string_view(next).ends_with(stop));
    const std::string_view number = std::string_view(next).substr(head.size(), next.size() - head.size() - stop.size());
    for (const char c : number) {
        require(isAsciiDigit(c));
    }
    if (run.size() <= 18) {
        require(number == zeroPadded(std::to_string(valueOf(run) + step), run.size()));
    }
}

// ITF-14 counts its 13 data digits as EAN-13 counts its 12: whatever the text, the next
// one is 13 digits, and a text of 13 digits is counted in their width. (The label plan,
// not isValidText, judges its texts.)
void checkItf14(const std::string& text, std::uint32_t step) {
    const std::string next = incrementText(text, step, 13);
    require(next.size() == 13 && allOf(next, isAsciiDigit));
    if (text.size() == 13 && allOf(text, isAsciiDigit)) {
        require(next == nextFixedNumber(text, step));
    }
}

// GS1-128 counts the last element that ends in digits: a text that ends in one counts
// as a label printer's, and no text ever gets shorter.
void checkLastGs1Element(const std::string& text, std::uint32_t step) {
    const std::string next = incrementText(text, step, 12);
    require(next.size() >= text.size());
    if (step == 0) {
        require(next == text);
    } else if (!text.empty() && isAsciiDigit(text.back())) {
        require(next == incrementText(text, step, 11));
    }
}

}  // namespace
}  // namespace barcode

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace barcode;
    FuzzedDataProvider input(data, size);
    const auto symbology =
        input.ConsumeBool() ? input.ConsumeIntegralInRange<std::int32_t>(-3, 13) : input.ConsumeIntegral<std::int32_t>();
    const auto step = input.ConsumeIntegral<std::uint32_t>();
    const std::string text = input.ConsumeRandomLengthString(maxTextLength);

    require(isValidText(text, symbology) == (expectedValidity(text, symbology) ? 1 : 0));
    if (const std::size_t length = fixedLength(symbology); length != 0) {
        checkFixedLength(text, step, symbology, length);
    } else if (symbology == 6) {
        checkAfterPrefix(text, step);
    } else if (symbology == 12) {
        checkLastGs1Element(text, step);
    } else if (symbology == 13) {
        checkItf14(text, step);
    } else {
        checkTrailingCounter(text, step, symbology);
    }
    return 0;
}
