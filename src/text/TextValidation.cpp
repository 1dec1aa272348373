/*
 * Checks a text against the rules of its symbology and words the first failure for a user. The
 * rules come from the symbology's record, where findTextProblem tests length, then characters,
 * then prefix. findEncodingProblem runs that check first and then scans the characters even where
 * the record leaves its text rule switched off. Both hand back a TextProblem, which
 * describeTextProblem turns into one line; nothing is kept between calls.
 */
#include "text/TextValidation.h"


#include "catalogue/TextConstants.h"
#include "catalogue/Characters.h"

namespace barcode {
namespace {

// The symbol characters of Code 39 besides digits and letters. All of them lie below
// 0x80, so a byte from 0x80 up never matches.
constexpr std::string_view code39Symbols = " $%*+-./";

constexpr bool isCode39Character(char c) noexcept {
    return isDigit(c) || isUpperLetter(c) || isLowerLetter(c) ||
           code39Symbols.find(c) != std::string_view::npos;
}

// Codabar's data characters besides digits; like the Code 39 symbols all below 0x80.
constexpr std::string_view codabarSymbols = "-$:/.+";

constexpr bool belongsTo(CharacterSet set, char c) noexcept {
    switch (set) {
        case CharacterSet::Digits:
            return isDigit(c);
        case CharacterSet::Code39:
            return isCode39Character(c);
        case CharacterSet::Code11:
            return isDigit(c) || c == '-';
        case CharacterSet::Codabar:
            return isDigit(c) || isCodabarStartStop(c) || codabarSymbols.find(c) != std::string_view::npos;
        case CharacterSet::Any:
            return true;
    }
    // Reached only for a value that is no enumerator; such a set admits no character.
    return false;
}

std::optional<TextProblem> firstBadCharacter(std::string_view text, CharacterSet set) noexcept {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!belongsTo(set, text[i])) {
            TextProblem problem{TextProblemKind::BadCharacter, set};
            problem.byte = static_cast<unsigned char>(text[i]);
            problem.position = i + 1;
            return problem;
        }
    }
    return std::nullopt;
}

// The high four bits pick the first digit and the low four the second: 0xB0 gives indexes 11 and
// 0, so "0xB0".
std::string hexByte(unsigned char byte) {
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    return {'0', 'x', hexDigits[byte >> 4], hexDigits[byte & 0x0F]};
}

constexpr bool isPrintable(unsigned char byte) noexcept { return byte >= 0x20 && byte < 0x7F; }

std::string_view characterNoun(CharacterSet set) noexcept {
    switch (set) {
        case CharacterSet::Digits:
            return "a digit";
        case CharacterSet::Code39:
            return "a Code 39 character";
        case CharacterSet::Code11:
            return "a Code 11 character";
        case CharacterSet::Codabar:
            return "a Codabar data character";
        case CharacterSet::Any:
            break;
    }
    return "allowed";
}

// A letter A in third place of a digits-only text gives "character 'A' (0x41) at position 3 is not
// a digit"; a control byte or one from 0x7F up is named by its hex value alone.
std::string describeBadCharacter(const TextProblem& problem) {
    std::string message;
    if (isPrintable(problem.byte)) {
        message = "character '";
        message += static_cast<char>(problem.byte);
        message += "' (" + hexByte(problem.byte) + ")";
    } else {
        message = "byte " + hexByte(problem.byte);
    }
    message += " at position " + std::to_string(problem.position) + " is not ";
    message += characterNoun(problem.allowed);
    return message;
}

}  // namespace

std::optional<TextProblem> findTextProblem(std::string_view text, std::int32_t symbology) noexcept {
    const SymbologyRecord* rule = findSymbologyRecord(symbology);
    if (rule == nullptr || !rule->textRuleApplies) {
        return std::nullopt;
    }
    // Records without a dataLength take any length. Length is judged before content, so a short
    // text that also holds a letter is reported as too short.
    if (rule->dataLength && text.size() != *rule->dataLength) {
        TextProblem problem{TextProblemKind::WrongLength, rule->characters};
        problem.expectedLength = *rule->dataLength;
        problem.actualLength = text.size();
        return problem;
    }
    if (auto bad = firstBadCharacter(text, rule->characters)) {
        return bad;
    }
    // substr cuts at the end of the text, so a text shorter than the prefix compares unequal
    // instead of throwing, which would end the program in a noexcept function.
    if (!rule->fixedPrefix.empty() && text.substr(0, rule->fixedPrefix.size()) != rule->fixedPrefix) {
        return TextProblem{TextProblemKind::MissingPrefix, rule->characters};
    }
    return std::nullopt;
}

std::optional<TextProblem> findEncodingProblem(std::string_view text, std::int32_t symbology) noexcept {
    if (auto problem = findTextProblem(text, symbology)) {
        return problem;
    }
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    if (record == nullptr || record->characters == CharacterSet::Any) {
        return std::nullopt;
    }
    // This scan matters for records whose textRuleApplies is false; for the others findTextProblem
    // has already passed the same characters.
    if (record->characters != CharacterSet::Codabar) {
        return firstBadCharacter(text, record->characters);
    }
    // Start and stop characters belong at both ends only; inside the data they are
    // drawn as the filler.
    const std::size_t ends = carriesCodabarStartStop(text) ? 1 : 0;
    // For "A12B" ends is 1 and data is "12". The subtraction needs carriesCodabarStartStop to hold
    // only for texts of two or more characters, otherwise the length would wrap.
    const std::string_view data = text.substr(ends, text.size() - 2 * ends);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // belongsTo accepts start and stop characters as Codabar, so they need a test of their own
        // here.
        if (isCodabarStartStop(data[i]) || !belongsTo(CharacterSet::Codabar, data[i])) {
            TextProblem problem{TextProblemKind::BadCharacter, CharacterSet::Codabar};
            problem.byte = static_cast<unsigned char>(data[i]);
            // Counted in the whole text: in "A1B2C" the inner B has i = 1, and 1 + 1 + 1 gives
            // position 3.
            problem.position = ends + i + 1;
            return problem;
        }
    }
    return std::nullopt;
}

// Symbologies after the renderer's eleven are judged by the label plan, not here.
std::int32_t isValidText(std::string text, std::int32_t symbology) noexcept {
    // A found problem becomes 0 and its absence 1. The left operand is tested first, so an
    // uncatalogued symbology gives 1 without its text being looked at.
    return isCatalogued(symbology) && findTextProblem(text, symbology) ? 0 : 1;
}

std::string describeTextProblem(const TextProblem& problem) {
    switch (problem.kind) {
        case TextProblemKind::WrongLength:
            return "expected " + std::to_string(problem.expectedLength) + " digits, got " +
                   std::to_string(problem.actualLength);
        case TextProblemKind::BadCharacter:
            return describeBadCharacter(problem);
        case TextProblemKind::MissingPrefix:
            return "must begin with " + std::string(ean13Prefix);
    }
    return "invalid text";
}

}  // namespace barcode
