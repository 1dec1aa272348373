#include "EncodedData.h"

#include <array>

#include "renderer/Symbology.h"
#include "text/Characters.h"
#include "text/TextValidation.h"

namespace barcode {
namespace {

// The modulo-10 check digit of the EAN/UPC family: weight 3 on the last data digit,
// then alternately 1 and 3 towards the front.
char checkDigitOf(std::string_view digits) {
    int sum = 0;
    int weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += weight * digitValue(*it);
        weight = 4 - weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// UPC-E carries the check digit of the UPC-A number it stands for: number system,
// manufacturer and item digits with the suppressed zeros put back. By the last digit,
// where each of the eleven digits comes from: 's' the number system, 'a' to 'f' the six
// encoded digits, '0' a suppressed zero.
constexpr std::array<std::string_view, 10> upcEExpansions = {
    "sabf0000cde", "sabf0000cde", "sabf0000cde", "sabc00000de", "sabcd00000e",
    "sabcde0000f", "sabcde0000f", "sabcde0000f", "sabcde0000f", "sabcde0000f",
};

std::string expandedUpcE(std::string_view text) {
    std::string expanded;
    for (const char source : upcEExpansions[static_cast<std::size_t>(digitValue(text[6]))]) {
        if (source == 's') {
            expanded += text[0];
        } else if (source == '0') {
            expanded += '0';
        } else {
            expanded += text[static_cast<std::size_t>(source - 'a' + 1)];
        }
    }
    return expanded;
}

bool allDigits(std::string_view text) {
    for (const char c : text) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return !text.empty();
}

std::string interleaved2of5Digits(std::string_view text) {
    std::string digits = text.size() % 2 == 1 ? std::string(digitFiller) : std::string();
    for (const char c : text) {
        digits += isDigit(c) ? std::string(1, c) : std::string(digitFiller);
    }
    return digits;
}

std::string code39Characters(std::string_view text) {
    std::string characters;
    for (const char c : text) {
        const bool inSet = isValidText(std::string(1, c), static_cast<std::int32_t>(Symbology::Code39)) != 0;
        if (!inSet) {
            characters += '0';
        } else if (isLowerLetter(c)) {
            characters += static_cast<char>(c - 'a' + 'A');
        } else {
            characters += c;
        }
    }
    return characters;
}

}  // namespace

std::string encodedData(std::int32_t symbology, std::string_view givenText, std::string_view writtenBackText) {
    switch (static_cast<Symbology>(symbology)) {
        case Symbology::UpcA:
        case Symbology::Ean13:
        case Symbology::Ean8:
        case Symbology::PrefixedEan13:
            if (!allDigits(writtenBackText)) {
                return std::string(writtenBackText);
            }
            return std::string(writtenBackText) + checkDigitOf(writtenBackText);
        case Symbology::UpcE:
            if (!allDigits(writtenBackText) || writtenBackText.size() != 7) {
                return std::string(writtenBackText);
            }
            return std::string(writtenBackText) + checkDigitOf(expandedUpcE(writtenBackText));
        case Symbology::Interleaved2of5:
            return interleaved2of5Digits(givenText);
        case Symbology::Code39:
            return code39Characters(givenText);
        default:
            return std::string(givenText);
    }
}

}  // namespace barcode
