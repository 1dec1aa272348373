/*
 * Encodes the two- and five-digit add-ons, places them beside a main symbol and cuts them out of
 * typed text. The encoders clean the digits, derive a parity row from them and pass both to
 * assembleAddOn, which picks each digit's number set by that row. splitAddOn is the strict side:
 * it reports bad characters and lengths, where the encoders pad and replace instead.
 */
#include "symbologies/eanupc/AddOn.h"

#include <array>

#include "catalogue/Characters.h"
#include "catalogue/TextConstants.h"
#include "symbologies/eanupc/EanUpcPatterns.h"

namespace barcode::eanupc {
namespace {

// Number sets of the two digits by their value modulo 4.
constexpr std::array<std::string_view, 4> ean2Parity = {"AA", "AB", "BA", "BB"};

// Number sets of the five digits by their weighted sum modulo 10.
constexpr std::array<std::string_view, 10> ean5Parity = {
    "BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA", "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB",
};

std::size_t ean2ParityRow(std::string_view digits) {
    // "34" gives 34 % 4 = 2, the row "BA".
    return static_cast<std::size_t>((digitValue(digits[0]) * 10 + digitValue(digits[1])) % 4);
}

std::size_t ean5ParityRow(std::string_view digits) {
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // "52495" gives 15 + 18 + 12 + 81 + 15 = 141, so row 1, "BABAA".
        sum += digitValue(digits[i]) * (i % 2 == 0 ? 3 : 9);
    }
    return static_cast<std::size_t>(sum % 10);
}

// Guard, then every digit in the number set its parity character names, separated.
EncodedSymbol assembleAddOn(std::string digits, std::string_view parity) {
    EncodedSymbol encoded;
    encoded.modules.assign(addOnGuard);
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (k > 0) {
            encoded.modules += addOnSeparator;
        }
        const DigitPatterns& numberSet = parity[k] == 'A' ? numberSetA : numberSetB;
        encoded.modules += numberSet[static_cast<std::size_t>(digitValue(digits[k]))];
    }
    encoded.printed = digits;
    encoded.data = digits;
    encoded.writtenBackText = std::move(digits);
    return encoded;
}

}  // namespace

EncodedSymbol encodeEan2(std::string_view digits) {
    std::string cleaned = paddedDigits(digits, longPad, ean2Digits);
    // The row is taken from the cleaned digits, the ones drawn, and in a statement of its own:
    // within the call below, the move could empty the string before it is read.
    const std::size_t row = ean2ParityRow(cleaned);
    return assembleAddOn(std::move(cleaned), ean2Parity[row]);
}

EncodedSymbol encodeEan5(std::string_view digits) {
    std::string cleaned = paddedDigits(digits, longPad, ean5Digits);
    const std::size_t row = ean5ParityRow(cleaned);
    return assembleAddOn(std::move(cleaned), ean5Parity[row]);
}

std::optional<EncodedSymbol> encodeAddOn(std::string_view digits) {
    switch (digits.size()) {
        case ean2Digits: return encodeEan2(digits);
        case ean5Digits: return encodeEan5(digits);
        default: return std::nullopt;
    }
}

AddOnGeometry addOnGeometry(const EanUpcGeometry& main, std::int32_t mainSymbolModules, std::int32_t gap) noexcept {
    const std::int32_t m = main.moduleWidth;
    // With a 95-module main symbol, a gap of 7 and 2-pixel modules, the add-on starts (7 + 95 + 7)
    // * 2 = 218 pixels right of main.left.
    return AddOnGeometry{
        .left = main.left + (drawingLeadModules + mainSymbolModules + gap) * m,
        .textTop = main.barTop,
        .barTop = main.barTop + main.fontHeight,
        .barHeight = addOnBarHeight(main.dataBarHeight, main.fontHeight),
    };
}

ModuleString withAddOn(const ModuleString& main, std::int32_t gap, const ModuleString& addOn) {
    ModuleString row = main;
    // A negative gap counts as none; cast unchecked, it would become a huge length.
    row.append(static_cast<std::size_t>(gap > 0 ? gap : 0), '0');
    row += addOn;
    return row;
}

std::string describeAddOnProblem(const AddOnProblem& problem) {
    // Quoted with its "+", so that an empty add-on still shows.
    const std::string quoted = "add-on +" + problem.addOn;
    switch (problem.kind) {
        case AddOnProblemKind::WrongLength:
            return quoted + " has " + std::to_string(problem.addOn.size()) +
                   (problem.addOn.size() == 1 ? " digit" : " digits") + ", expected 2 or 5";
        case AddOnProblemKind::BadCharacter:
            return quoted + ": '" + std::string(1, problem.character) + "' at position " +
                   std::to_string(problem.position) + " is not a digit";
    }
    return quoted;
}

AddOnSplit splitAddOn(Symbology main, std::string_view typed) {
    const std::size_t plus = typed.find('+');
    if (!defaultAddOnGap(main) || plus == std::string_view::npos) {
        return {std::string(typed), {}, std::nullopt};
    }
    AddOnSplit split{std::string(typed.substr(0, plus)), std::string(typed.substr(plus + 1)), std::nullopt};
    // Characters are judged before the length, so "+1x3" is reported for its x and not for having
    // three characters. A second "+" ends up here as a bad character too.
    for (std::size_t i = 0; i < split.addOn.size(); ++i) {
        if (!isDigit(split.addOn[i])) {
            // plus is 0-based and the position 1-based, so the add-on's first character stands at
            // plus + 2: in "123+4x" the x gives 3 + 2 + 1 = 6.
            split.problem = AddOnProblem{AddOnProblemKind::BadCharacter, split.addOn, plus + 2 + i, split.addOn[i]};
            return split;
        }
    }
    if (split.addOn.size() != ean2Digits && split.addOn.size() != ean5Digits) {
        // A bare "+" also ends here, with length 0.
        split.problem = AddOnProblem{AddOnProblemKind::WrongLength, split.addOn, 0, 0};
    }
    return split;
}

}  // namespace barcode::eanupc
