/*
 * Checks a text of 13 or 14 digits and writes it as interleaved 2 of 5 bars for ITF-14. Validation
 * comes first and yields either a problem, which sentence() puts into words, or a text whose
 * digits the writer can use as table indexes. The writer then appends start, seven digit pairs and
 * stop to the symbol's module string.
 */
#include "symbologies/itf14/Itf14.h"

#include "symbologies/widthratio/Interleaved2of5Patterns.h"

namespace barcode {
namespace {

constexpr std::size_t gtinDigits = 14;
constexpr std::int32_t narrowHalves = 2;
constexpr std::string_view startElements = "0000";  // narrow bar, space, bar, space
constexpr std::string_view stopElements = "100";    // wide bar, narrow space, narrow bar

// Weights alternate 3, 1 from the left, so the thirteenth digit also counts three times. For
// "1540014128876" the sum is 3 * 25 + 22 = 97, giving check digit 3. The outer % 10 turns a result
// of 10 into 0.
char checkDigitOf(std::string_view firstThirteen) noexcept {
    int sum = 0;
    for (std::size_t i = 0; i < firstThirteen.size(); ++i) {
        sum += (i % 2 == 0 ? 3 : 1) * (firstThirteen[i] - '0');
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Reports the first problem found. The order matters: the length is settled before substr takes 13
// characters, and all characters are known to be digits before the check digit is computed from
// them.
std::optional<Itf14Problem> problemOf(std::string_view text, const Itf14Options& options) {
    using Kind = Itf14Problem::Kind;
    if (options.wideHalves < 4 || options.wideHalves > 6) {
        return Itf14Problem{Kind::Ratio, 0, std::to_string(options.wideHalves), "4 to 6 half narrow elements"};
    }
    if (text.size() != gtinDigits - 1 && text.size() != gtinDigits) {
        return Itf14Problem{Kind::Length, 0, std::to_string(text.size()), "13 or 14"};
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return Itf14Problem{Kind::Character, i + 1, std::string(1, text[i]), "a digit"};
        }
    }
    const char expected = checkDigitOf(text.substr(0, gtinDigits - 1));
    if (text.size() == gtinDigits && text.back() != expected) {
        return Itf14Problem{Kind::CheckDigit, gtinDigits, std::string(1, text.back()), std::string(1, expected)};
    }
    return std::nullopt;
}

// Appends to the caller's module string, which must outlive the writer. With wideHalves 5 the stop
// elements become "111110011": five bar characters, two space, two bar.
class HalfModuleWriter {
public:
    HalfModuleWriter(ModuleString& modules, std::int32_t wideHalves) : modules_(modules), wideHalves_(wideHalves) {}

    void element(bool bar, bool wide) {
        modules_.append(static_cast<std::size_t>(wide ? wideHalves_ : narrowHalves), bar ? '1' : '0');
    }
    void elements(std::string_view widths) {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            element(i % 2 == 0, widths[i] == '1');
        }
    }
    // The first digit of a pair in the bars, the second in the spaces between them.
    void pair(char barDigit, char spaceDigit) {
        // Both characters must be '0' to '9', as they index the table unchecked.
        const std::string_view bars = interleaved2of5::digitPatterns[static_cast<std::size_t>(barDigit - '0')];
        const std::string_view spaces = interleaved2of5::digitPatterns[static_cast<std::size_t>(spaceDigit - '0')];
        for (std::size_t i = 0; i < bars.size(); ++i) {
            element(true, bars[i] == '1');
            element(false, spaces[i] == '1');
        }
    }

private:
    ModuleString& modules_;
    std::int32_t wideHalves_;
};

}  // namespace

std::string sentence(const Itf14Problem& problem) {
    using Kind = Itf14Problem::Kind;
    switch (problem.kind) {
        case Kind::Length: return problem.found + " digits, expected 13 or 14";
        case Kind::Character:
            return std::string(1, '\'').append(problem.found).append("' at position ").append(
                std::to_string(problem.position)).append(" is not a digit");
        case Kind::CheckDigit: return "check digit " + problem.found + " does not match, expected " + problem.expected;
        case Kind::Ratio: return "a wide element of " + problem.found + " half narrow elements, expected 4 to 6";
    }
    return {};
}

Itf14Encoding encodeItf14(std::string_view text, const Itf14Options& options) {
    Itf14Encoding encoding;
    encoding.problem = problemOf(text, options);
    if (encoding.problem) {
        return encoding;
    }
    std::string digits(text.substr(0, gtinDigits - 1));
    // For 14 digits this restores the check digit already verified; for 13 it adds the missing
    // one. The count is therefore always even, and digits[i + 1] below stays in range.
    digits.push_back(checkDigitOf(digits));
    EncodedSymbol& symbol = encoding.symbol;
    HalfModuleWriter writer(symbol.modules, options.wideHalves);
    writer.elements(startElements);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        writer.pair(digits[i], digits[i + 1]);
    }
    writer.elements(stopElements);
    symbol.printed = digits;
    symbol.data = digits;
    // Keeps the text as given, so a 13-digit input stays at 13 here while printed and data carry
    // 14.
    symbol.writtenBackText = text;
    symbol.unitsPerModule = narrowHalves;
    symbol.bearers = {options.bearer, options.bearer == BearerStyle::None ? 0 : options.bearerModules};
    return encoding;
}

}  // namespace barcode
