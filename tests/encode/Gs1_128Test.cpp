/*
 * Encodes GS1 element strings as GS1-128 and checks the result in two ways: a picture of the
 * modules is read back with ZXing, and the symbol must be no wider than the one a peer encoder
 * makes from the same elements. Separate tests cover the printed form, the problems reported for a
 * bad string and the option to accept missing companions.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "encode/ModuleImage.h"
#include "symbologies/code128/Gs1_128.h"

namespace barcode::testing {
namespace {

struct LabelCase {
    std::string name;
    // Input with the application identifiers in round or square brackets.
    std::string elementString;
    std::string data;  // after ]C1, GS between elements

    // GoogleTest finds this by argument lookup and shows the name of the case instead of dumping
    // its fields.
    friend void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }
};

class Gs1_128Labels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Gs1_128Labels, ReadBackAsTheSameElementStringAndNoWiderThanThePeer) {
    const LabelCase& label = GetParam();
    const Gs1_128Encoding encoding = encodeGs1_128(label.elementString);
    // The message calls front(), which is evaluated just when the check fails, and then the list
    // is not empty.
    ASSERT_TRUE(encoding.problems.empty()) << gs1::sentence(encoding.problems.front());
    EXPECT_EQ(encoding.symbol.data, label.data);
    // The written-back text keeps the brackets as typed, unlike the printed form, which uses round
    // ones.
    EXPECT_EQ(encoding.symbol.writtenBackText, label.elementString);
    const ModulePng png(encoding.symbol, 2);
    const auto read = zxingBytes(png.path(), "Code128");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->identifier, "]C1");
    EXPECT_EQ(read->bytes, label.data);
    // The peer takes round brackets only: it gets the printed form.
    const auto peer = peerWidth({"-b", "GS1_128", "--gs1parens", "-d", encoding.symbol.printed});
    ASSERT_TRUE(peer.has_value());
    EXPECT_LE(encoding.symbol.modules.size(), *peer);
    // Being narrower is allowed and is merely reported in the output.
    if (encoding.symbol.modules.size() < *peer) {
        std::cout << "narrower than the peer: " << label.elementString << " " << encoding.symbol.modules.size()
                  << " < " << *peer << " modules\n";
    }
}

// A separator follows a field of variable length when another element comes after it: (10)ABC123
// needs one before (17) but none at the end. Literals are split after \x1d so that the escape does
// not swallow the digits that follow.
INSTANTIATE_TEST_SUITE_P(
    Table, Gs1_128Labels,
    ::testing::Values(
        LabelCase{"Sscc", "(00)106141411234567897", "00106141411234567897"},
        LabelCase{"GtinWithExpiry", "(01)09506000134352(17)261231", "010950600013435217261231"},
        LabelCase{"GtinExpiryLot", "(01)09506000134352(17)261231(10)ABC123", "010950600013435217261231" "10ABC123"},
        LabelCase{"LotInTheMiddle", "(01)09506000134352(10)ABC123(17)261231",
                  "010950600013435210ABC123\x1d" "17261231"},
        LabelCase{"SerialAndWeight", "(01)09506000134352(21)12345678(3103)001250",
                  "010950600013435221" "12345678\x1d" "3103001250"},
        LabelCase{"OddVariableField", "(01)09506000134352(10)1234567(21)A1",
                  "010950600013435210" "1234567\x1d" "21A1"},
        LabelCase{"SquareBrackets", "[00]106141411234567897[02]09506000134352[37]24",
                  "00106141411234567897" "0209506000134352" "3724"}));

TEST(Gs1_128, PrintsAisInRoundBracketsAndSeparatesOnlyWhereNeeded) {
    const Gs1_128Encoding encoding = encodeGs1_128("[01]09506000134352[10]ABC123[17]261231");
    EXPECT_EQ(encoding.symbol.printed, "(01)09506000134352(10)ABC123(17)261231");
}

// Checking goes on after the first problem, so both the check digit and the date are reported, in
// element order.
TEST(Gs1_128, RefusesABadStringWithItsProblemsAndNoModules) {
    const Gs1_128Encoding encoding = encodeGs1_128("(01)09506000134355(17)261232");
    EXPECT_TRUE(encoding.symbol.modules.empty());
    ASSERT_EQ(encoding.problems.size(), 2U);
    EXPECT_EQ(gs1::sentence(encoding.problems[0]), "(01) check digit 5 does not match, expected 2");
    EXPECT_EQ(gs1::sentence(encoding.problems[1]), "(17) 261232: day 32 of December");
}

// (02) alone is refused; in the table above it appears together with (37). The option lets it
// through with its data unchanged.
TEST(Gs1_128, TakesMissingCompanionsWhenAsked) {
    EXPECT_FALSE(encodeGs1_128("(02)09506000134352").problems.empty());
    const Gs1_128Encoding encoding = encodeGs1_128("(02)09506000134352", {.acceptMissingPairs = true});
    EXPECT_TRUE(encoding.problems.empty());
    EXPECT_EQ(encoding.symbol.data, "0209506000134352");
}

}  // namespace
}  // namespace barcode::testing
