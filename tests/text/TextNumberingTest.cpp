#include "text/TextNumbering.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "text/TextValidation.h"

namespace barcode::testing {
namespace {

using namespace std::string_literals;

struct NumberingCase {
    std::int32_t symbology;
    std::string text;
    std::uint32_t step;
    std::string expected;
};

void PrintTo(const NumberingCase& c, std::ostream* os) {
    *os << "symbology " << c.symbology << ", \"" << c.text << "\" + " << c.step;
}

class IncrementTextTest : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(IncrementTextTest, GivesTheNextText) {
    const NumberingCase& c = GetParam();
    EXPECT_EQ(incrementText(c.text, c.step, c.symbology), c.expected);
}

INSTANTIATE_TEST_SUITE_P(StepZeroNormalises, IncrementTextTest, ::testing::Values(
    NumberingCase{0, "12345678901", 0, "12345678901"},
    NumberingCase{0, "123", 0, "12300000000"},
    NumberingCase{0, "", 0, "00000000000"},
    NumberingCase{0, "1234567890123", 0, "12345678901"},
    NumberingCase{0, "12A45B78901", 0, "12045078901"},
    NumberingCase{0, "12\x80" "45\xFF" "78901", 0, "12045078901"},
    NumberingCase{0, "1\xB9", 0, "10000000000"},  // '9' + 0x80 is no digit
    NumberingCase{1, "12", 0, "1200000"},
    NumberingCase{3, "123456789", 0, "1234567"},
    NumberingCase{2, "4", 0, "400000000000"},
    NumberingCase{2, "1 2", 0, "102000000000"}));

INSTANTIATE_TEST_SUITE_P(FixedLength, IncrementTextTest, ::testing::Values(
    NumberingCase{0, "00000000009", 1, "00000000010"},
    NumberingCase{0, "00000000000", 5, "00000000005"},
    NumberingCase{0, "12345678901", 1, "12345678902"},
    NumberingCase{2, "400638133390", 24, "400638133414"},
    NumberingCase{2, "", 5, "000000000005"},
    NumberingCase{1, "0000099", 1, "0000100"},
    NumberingCase{3, "1234567", 1000, "1235567"},
    NumberingCase{0, "1234567890123ABC", 1, "12345678902"},
    NumberingCase{0, "ABCDEFGHIJK", 1, "00000000001"},
    NumberingCase{0, "1234A", 10, "12340000010"}));

// The low group of four digits: carries into the high group and keeps its leading zeros.
INSTANTIATE_TEST_SUITE_P(Groups, IncrementTextTest, ::testing::Values(
    NumberingCase{2, "000000009999", 1, "000000010000"},
    NumberingCase{2, "000000019999", 6, "000000020005"},
    NumberingCase{2, "000000120012", 0, "000000120012"},
    NumberingCase{2, "000000120345", 0, "000000120345"},
    NumberingCase{0, "00000009998", 3, "00000010001"},
    NumberingCase{3, "0099999", 1, "0100000"},
    NumberingCase{2, "000000000999", 1, "000000001000"}));

// A sum longer than the data length loses its first digit.
INSTANTIATE_TEST_SUITE_P(Overflow, IncrementTextTest, ::testing::Values(
    NumberingCase{0, "99999999999", 1, "00000000000"},
    NumberingCase{0, "99999999999", 2, "00000000001"},
    NumberingCase{1, "9999999", 1, "0000000"},
    NumberingCase{3, "9999999", 1, "0000000"},
    NumberingCase{3, "9999995", 10, "0000005"},
    NumberingCase{2, "999999999995", 10, "000000000005"},
    // 4294967295 has ten digits: the seven after its first are kept.
    NumberingCase{1, "0000000", 4294967295u, "2949672"},
    NumberingCase{3, "0000000", 4294967295u, "2949672"},
    NumberingCase{3, "1234567", 4294967295u, "2962018"},        // 4296201862
    NumberingCase{2, "999999999999", 4294967295u, "004294967294"},  // 1004294967294
    NumberingCase{0, "", 4294967295u, "04294967295"}));

// The prefixed EAN-13 counts the ten digits after its prefix and wraps within them, so
// a series never leaves the prefix's range.
INSTANTIATE_TEST_SUITE_P(AfterPrefix, IncrementTextTest, ::testing::Values(
    NumberingCase{6, "201234567890", 1, "201234567891"},
    NumberingCase{6, "209999999999", 1, "200000000000"},
    NumberingCase{6, "209999999990", 15, "200000000005"},
    NumberingCase{6, "4006", 0, "204006000000"},
    NumberingCase{6, "20x", 2, "200000000002"},
    NumberingCase{6, "2012345678901234", 1, "201234567891"},
    NumberingCase{6, "200000000000", 4294967295u, "204294967295"}));

// Any other symbology counts the trailing digits of the text as given.
INSTANTIATE_TEST_SUITE_P(TrailingCounter, IncrementTextTest, ::testing::Values(
    NumberingCase{5, "ABC0099", 1, "ABC0100"},
    NumberingCase{5, "ABC", 5, "ABC5"},
    // A step of 0 is the same label again, whatever the text ends with.
    NumberingCase{5, "ABC", 0, "ABC"},
    NumberingCase{5, "ABC999", 1, "ABC1000"},
    NumberingCase{5, "ABC0099", 0, "ABC0099"},
    NumberingCase{4, "", 0, ""},
    NumberingCase{4, "", 7, "7"},
    NumberingCase{4, "0000", 1, "0001"},
    NumberingCase{4, "0000", 4294967295u, "4294967295"},
    NumberingCase{-1, "LOT-0009", 4294967295u, "LOT-4294967304"},
    NumberingCase{11, "12AB34", 66, "12AB100"},
    NumberingCase{7, "A1B2", 8, "A1B10"},
    NumberingCase{INT_MIN, "9", 1, "10"},
    NumberingCase{INT_MAX, "a\0" "9"s, 2, "a\0" "11"s},
    NumberingCase{10, "\x80\xFF" "19", 1, "\x80\xFF" "20"},
    NumberingCase{5, "12\x80", 1, "12\x80" "1"},
    NumberingCase{5, "12\xB9", 1, "12\xB9" "1"},  // '9' + 0x80 ends no digit run
    NumberingCase{5, "SN" + std::string(40, '9'), 1, "SN1" + std::string(40, '0')},
    // 9999999999 + 4294967295 = 14294967294
    NumberingCase{4, std::string(30, '0') + "9999999999", 4294967295u,
                  std::string(29, '0') + "14294967294"},
    NumberingCase{4, "1" + std::string(38, '0') + "5", 4294967295u,
                  "1" + std::string(29, '0') + "4294967300"}));

// Code 11 and MSI count as a label printer does; Codabar counts the digits before the
// stop character of a text that carries its own start and stop.
INSTANTIATE_TEST_SUITE_P(WidthRatio, IncrementTextTest, ::testing::Values(
    NumberingCase{9, "A0099B", 1, "A0100B"},
    NumberingCase{9, "a999d", 1, "a1000d"},
    NumberingCase{9, "C12-0099D", 4294967295u, "C12-4294967394D"},
    NumberingCase{9, "A0099B", 0, "A0099B"},
    NumberingCase{9, "AB", 5, "A5B"},
    NumberingCase{9, "0099", 1, "0100"},
    NumberingCase{9, "A0099", 1, "A0100"},
    NumberingCase{9, "B", 1, "B1"},
    NumberingCase{5, "A0099B", 1, "A0099B1"},
    NumberingCase{8, "123-0099", 1, "123-0100"},
    NumberingCase{10, "0099", 1, "0100"},
    NumberingCase{10, "999", 1, "1000"}));

// Code 128 counts as a label printer does; GS1-128 counts the digits that end the last
// element ending in digits, leaving the elements after it and the AIs as they are;
// ITF-14 counts as the EAN/UPC symbologies do, in its 13 data digits.
INSTANTIATE_TEST_SUITE_P(Logistics, IncrementTextTest, ::testing::Values(
    NumberingCase{11, "BOX-0099", 1, "BOX-0100"},
    NumberingCase{11, "BOX", 3, "BOX3"},
    NumberingCase{12, "(01)09506000134352(21)123", 1, "(01)09506000134352(21)124"},
    NumberingCase{12, "(01)09506000134352(21)999", 2, "(01)09506000134352(21)1001"},
    NumberingCase{12, "(21)A0099(10)ABC", 1, "(21)A0100(10)ABC"},
    NumberingCase{12, "[21]17[10]X", 5, "[21]22[10]X"},
    NumberingCase{12, "(10)A\\(1\\)", 1, "(10)A\\(1\\)1"},
    NumberingCase{12, "(21)123", 0, "(21)123"},
    NumberingCase{13, "1540014128876", 1, "1540014128877"},
    NumberingCase{13, "9999999999999", 1, "0000000000000"}));

// What a fixed-length series must come to: the sum with leading zeros to the data
// length, or, when longer, the digits after its first.
std::string expectedFixed(std::uint64_t value, std::uint32_t step, int length) {
    char sum[32];
    std::snprintf(sum, sizeof sum, "%0*llu", length, static_cast<unsigned long long>(value + step));
    const std::string text(sum);
    return text.size() > static_cast<std::size_t>(length) ? text.substr(1, length) : text;
}

std::string randomDigits(std::mt19937_64& random, int length) {
    std::uniform_int_distribution<int> digit(0, 9);
    std::string text;
    for (int i = 0; i < length; ++i) {
        text.push_back(static_cast<char>('0' + digit(random)));
    }
    return text;
}

std::uint32_t randomStep(std::mt19937_64& random) {
    switch (random() % 4) {
        case 0:
            return 0;
        case 1:
            return 4294967295u;
        case 2:
            return static_cast<std::uint32_t>(random() % 100);
        default:
            return static_cast<std::uint32_t>(random());
    }
}

TEST(IncrementTextPropertyTest, ValidFixedLengthTextsStayValidAndCountCorrectly) {
    struct Layout {
        std::int32_t symbology;
        int length;
    };
    constexpr Layout layouts[] = {{0, 11}, {1, 7}, {2, 12}, {3, 7}};
    std::mt19937_64 random(20240511);
    for (const Layout layout : layouts) {
        for (int round = 0; round < 2000; ++round) {
            const std::string text = randomDigits(random, layout.length);
            const std::uint32_t step = randomStep(random);
            SCOPED_TRACE(std::to_string(layout.symbology) + ": " + text + " + " +
                         std::to_string(step));
            const std::string next = incrementText(text, step, layout.symbology);
            ASSERT_EQ(next.size(), static_cast<std::size_t>(layout.length));
            ASSERT_EQ(isValidText(next, layout.symbology), 1);
            ASSERT_EQ(next, expectedFixed(std::stoull(text), step, layout.length));
        }
    }
}

TEST(IncrementTextPropertyTest, TrailingCounterAddsTheStepKeepingTheWidth) {
    std::mt19937_64 random(7);
    for (int round = 0; round < 2000; ++round) {
        const int width = static_cast<int>(random() % 10);
        const std::string head = random() % 2 == 0 ? "LOT-" : "";
        const std::string digits = randomDigits(random, width);
        const std::uint32_t step = randomStep(random);
        SCOPED_TRACE(head + digits + " + " + std::to_string(step));
        const std::uint64_t value = digits.empty() ? 0 : std::stoull(digits);
        char sum[32];
        std::snprintf(sum, sizeof sum, "%0*llu", width,
                      static_cast<unsigned long long>(value + step));
        // A step of 0 keeps the text as it is, even one without digits.
        ASSERT_EQ(incrementText(head + digits, step, 5), step == 0 ? head + digits : head + sum);
    }
}

}  // namespace
}  // namespace barcode::testing
