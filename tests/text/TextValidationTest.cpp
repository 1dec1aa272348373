/*
 * Pins down which texts each symbology number accepts, which problem is reported for a refused
 * one, and which characters would be drawn as a filler. isValidText answers 1 or 0, while
 * findTextProblem returns the kind, position and lengths that describeTextProblem puts into words.
 * findEncodingProblem also reports on symbologies such as 10, where isValidText accepts even bytes
 * like 0x80. The last test ties the first two together: isValidText must give 1 exactly where
 * findTextProblem finds nothing.
 */
#include "text/TextValidation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace barcode::testing {
namespace {

using namespace std::string_literals;

struct ValidityCase {
    std::int32_t symbology;
    std::string text;
    std::int32_t expected;
};

// Must stay in the namespace of ValidityCase for GoogleTest to find it. The byte count helps where
// the text holds NUL or other bytes that do not show in a terminal.
void PrintTo(const ValidityCase& c, std::ostream* os) {
    *os << "symbology " << c.symbology << ", text \"" << c.text << "\" (" << c.text.size()
        << " bytes)";
}

class IsValidTextTest : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(IsValidTextTest, JudgesTheText) {
    const ValidityCase& c = GetParam();
    EXPECT_EQ(isValidText(c.text, c.symbology), c.expected);
}

// Literals are split after an escape because a hex escape swallows all hex digits that follow, and
// an octal one up to three digits. The s suffix keeps the text going past its NUL; without it the
// row would hold only "12345". The last row has the right length of eleven, so only the check of
// its bytes can refuse it.
INSTANTIATE_TEST_SUITE_P(UpcA, IsValidTextTest, ::testing::Values(
    ValidityCase{0, "12345678901", 1},
    ValidityCase{0, "00000000000", 1},
    ValidityCase{0, "1234567890", 0},
    ValidityCase{0, "123456789012", 0},
    ValidityCase{0, "", 0},
    ValidityCase{0, "1234567890A", 0},
    ValidityCase{0, "12345 67890", 0},
    ValidityCase{0, "12345\x80" "67890", 0},
    ValidityCase{0, "\xFF" "1234567890", 0},
    ValidityCase{0, "12345\0" "67890"s, 0},
    ValidityCase{0, "\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xB0\xB1", 0}));  // digits + 0x80

// Symbologies 1 and 3 follow the same rule of exactly seven digits.
INSTANTIATE_TEST_SUITE_P(SevenDigit, IsValidTextTest, ::testing::Values(
    ValidityCase{1, "1234567", 1},
    ValidityCase{3, "1234567", 1},
    ValidityCase{1, "123456", 0},
    ValidityCase{3, "12345678", 0},
    ValidityCase{1, "123456a", 0},
    ValidityCase{3, "\x80" "234567", 0},
    ValidityCase{1, "", 0},
    ValidityCase{3, "", 0}));

// The text is the twelve data digits without the check digit, so a full thirteen-digit number is
// refused. "40063813339O" has the right length but ends in the letter O.
INSTANTIATE_TEST_SUITE_P(Ean13, IsValidTextTest, ::testing::Values(
    ValidityCase{2, "400638133393", 1},
    ValidityCase{2, "12345678901", 0},
    ValidityCase{2, "1234567890123", 0},
    ValidityCase{2, "40063813339O", 0},
    ValidityCase{2, "", 0}));

// There is no rule on length here: empty, odd and very long texts pass, and only a byte that is no
// digit is refused.
INSTANTIATE_TEST_SUITE_P(Interleaved2of5, IsValidTextTest, ::testing::Values(
    ValidityCase{4, "", 1},
    ValidityCase{4, "7", 1},
    ValidityCase{4, "12345", 1},
    ValidityCase{4, std::string(101, '9'), 1},
    ValidityCase{4, "123A5", 0},
    ValidityCase{4, "12 34", 0},
    ValidityCase{4, "1234\xFF", 0}));

// Lower case letters are accepted along with upper case ones, but a tab is not, although a space
// is.
INSTANTIATE_TEST_SUITE_P(Code39, IsValidTextTest, ::testing::Values(
    ValidityCase{5, "", 1},
    ValidityCase{5, "CODE 39", 1},
    ValidityCase{5, "code 39+lower", 1},
    ValidityCase{5, "$%*+-./ 0123456789", 1},
    ValidityCase{5, "A,B", 0},
    ValidityCase{5, "#1", 0},
    ValidityCase{5, "A\tB", 0},
    ValidityCase{5, "AB\x80", 0},
    ValidityCase{5, "\xFF", 0},
    ValidityCase{5, "A\0B"s, 0},
    ValidityCase{5, "\xC1", 0}));  // 'A' + 0x80

// Prefix 20 and a length of twelve are both required: "20" alone has the prefix but is too short,
// and "211234567890" has the length but not the prefix.
INSTANTIATE_TEST_SUITE_P(PrefixedEan13, IsValidTextTest, ::testing::Values(
    ValidityCase{6, "201234567890", 1},
    ValidityCase{6, "211234567890", 0},
    ValidityCase{6, "021234567890", 0},
    ValidityCase{6, "2012345678", 0},
    ValidityCase{6, "20123456789", 0},
    ValidityCase{6, "2012345678901", 0},
    ValidityCase{6, "20", 0},
    ValidityCase{6, "2", 0},
    ValidityCase{6, "", 0},
    ValidityCase{6, "2012345X7890", 0}));

// Numbers that name no symbology, down to INT_MIN and up to INT_MAX, accept every text tried here,
// so a lookup by number has to cope with negative and huge values.
INSTANTIATE_TEST_SUITE_P(WithoutRules, IsValidTextTest, ::testing::Values(
    ValidityCase{7, "anything, at all\t#", 1},
    ValidityCase{10, "\x80\xFF", 1},
    ValidityCase{11, "", 1},
    ValidityCase{11, "not a number", 1},
    ValidityCase{-1, "\xFF\0\x80"s, 1},
    ValidityCase{-1, "", 1},
    ValidityCase{INT_MIN, "#", 1},
    ValidityCase{INT_MAX, "\t", 1}));

// Every byte value against the sets written out in full.
bool listedIn(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

TEST(IsValidTextBytesTest, EveryByteAgainstTheListedSets) {
    constexpr std::string_view digits = "0123456789";
    constexpr std::string_view code39 =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz $%*+-./";
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        SCOPED_TRACE(value);
        EXPECT_EQ(isValidText(std::string(1, c), 4), listedIn(digits, c) ? 1 : 0);
        EXPECT_EQ(isValidText(std::string(1, c), 5), listedIn(code39, c) ? 1 : 0);
        // Ten good digits come first, so the length is right at eleven and the tested byte alone
        // decides.
        EXPECT_EQ(isValidText("1234567890" + std::string(1, c), 0), listedIn(digits, c) ? 1 : 0);
    }
}

struct ProblemCase {
    std::int32_t symbology;
    std::string text;
    TextProblemKind kind;
    std::size_t position;  // of a bad character; 0 otherwise
    std::string message;
};

void PrintTo(const ProblemCase& c, std::ostream* os) {
    *os << "symbology " << c.symbology << ", text \"" << c.text << "\"";
}

class FindTextProblemTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(FindTextProblemTest, NamesTheFirstProblem) {
    const ProblemCase& c = GetParam();
    const std::optional<TextProblem> problem = findTextProblem(c.text, c.symbology);
    // Ends the test before the lines below dereference an empty optional.
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->kind, c.kind);
    EXPECT_EQ(problem->position, c.position);
    EXPECT_EQ(describeTextProblem(*problem), c.message);
}

// The rows fix the order of the checks: length, then characters, then prefix. "ABC" is reported
// for its length, not its letters, and "2X1234567890" for its X, not the missing 20. Of several
// bad characters the first is named, as in "12A456B", with positions counted from 1. A byte that
// cannot be printed is given by its hex value alone.
INSTANTIATE_TEST_SUITE_P(Problems, FindTextProblemTest, ::testing::Values(
    ProblemCase{0, "1234567890A", TextProblemKind::BadCharacter, 11,
                "character 'A' (0x41) at position 11 is not a digit"},
    ProblemCase{0, "1234567890", TextProblemKind::WrongLength, 0, "expected 11 digits, got 10"},
    ProblemCase{2, "", TextProblemKind::WrongLength, 0, "expected 12 digits, got 0"},
    ProblemCase{0, "ABC", TextProblemKind::WrongLength, 0, "expected 11 digits, got 3"},
    ProblemCase{1, "12A456B", TextProblemKind::BadCharacter, 3,
                "character 'A' (0x41) at position 3 is not a digit"},
    ProblemCase{4, "12\x80", TextProblemKind::BadCharacter, 3,
                "byte 0x80 at position 3 is not a digit"},
    ProblemCase{5, "AB,C", TextProblemKind::BadCharacter, 3,
                "character ',' (0x2C) at position 3 is not a Code 39 character"},
    ProblemCase{5, "A\tB", TextProblemKind::BadCharacter, 2,
                "byte 0x09 at position 2 is not a Code 39 character"},
    ProblemCase{6, "211234567890", TextProblemKind::MissingPrefix, 0, "must begin with 20"},
    ProblemCase{6, "2X1234567890", TextProblemKind::BadCharacter, 2,
                "character 'X' (0x58) at position 2 is not a digit"}));

TEST(FindTextProblemTest, LengthProblemCarriesBothLengths) {
    const std::optional<TextProblem> problem = findTextProblem("2012345678901", 6);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->expectedLength, 12u);
    EXPECT_EQ(problem->actualLength, 13u);
}

TEST(FindTextProblemTest, BadCharacterCarriesItsByte) {
    const std::optional<TextProblem> problem = findTextProblem("1234\xFF", 4);
    ASSERT_TRUE(problem.has_value());
    // The byte must come back as 255; kept as a signed char it would be -1 and differ from 0xFF.
    EXPECT_EQ(problem->byte, 0xFF);
    EXPECT_EQ(describeTextProblem(*problem), "byte 0xFF at position 5 is not a digit");
}

}  // namespace
}  // namespace barcode::testing

namespace barcode {
namespace {

struct EncodingCase {
    Symbology symbology;
    std::string_view text;
    std::size_t position;  // of the first character drawn as a filler; 0: none
};

// The tool warns with these where isValidText accepts every text.
TEST(FindEncodingProblemTest, NamesTheFirstCharacterDrawnAsAFiller) {
    // Symbology 9 may carry a start and stop letter or neither, but not just one: "A123" is
    // faulted at its first character. A letter between the two, as in "A40C56B", is faulted where
    // it stands.
    const EncodingCase cases[] = {
        {Symbology::Symbology8, "123-45", 0},
        {Symbology::Symbology8, "12A-45", 3},
        {Symbology::Symbology8, "\x80", 1},
        {Symbology::Symbology9, "A40156B", 0},
        {Symbology::Symbology9, "40156", 0},
        {Symbology::Symbology9, "a1-$:/.+2d", 0},
        {Symbology::Symbology9, "A40C56B", 4},
        {Symbology::Symbology9, "A123", 1},
        {Symbology::Symbology9, "12,3", 3},
        {Symbology::Symbology9, "", 0},
        {Symbology::Symbology10, "80523", 0},
        {Symbology::Symbology10, "8052x", 5},
        {Symbology::QrCode, "any \x01 byte", 0},
        {Symbology::Code39, "AB,C", 3},
        {Symbology::UpcA, "1234567890X", 11},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto problem = findEncodingProblem(c.text, static_cast<std::int32_t>(c.symbology));
        // Positions count from 1, which leaves 0 free to mean that no problem is expected.
        if (c.position == 0) {
            EXPECT_FALSE(problem) << describeTextProblem(*problem);
        } else {
            // A failure here leaves the whole test, not just this case, so the cases after it do
            // not run.
            ASSERT_TRUE(problem);
            EXPECT_EQ(problem->kind, TextProblemKind::BadCharacter);
            EXPECT_EQ(problem->position, c.position);
        }
        // isValidText keeps answering as before.
        EXPECT_EQ(isValidText(std::string(c.text), static_cast<std::int32_t>(c.symbology)),
                  findTextProblem(c.text, static_cast<std::int32_t>(c.symbology)) ? 0 : 1);
    }
}

}  // namespace
}  // namespace barcode
