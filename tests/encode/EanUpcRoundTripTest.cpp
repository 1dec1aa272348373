/*
 * Renders UPC and EAN symbols to PNG at several module widths and checks that two independent
 * readers, zbar and zxing-cpp, return the data with its check digit. One table of cases feeds both
 * suites, filtered for zbar, and is combined with the widths, so each pair becomes a test of its
 * own. Both suites end in expectRead, which accepts the different ways a reader may report the
 * same bars.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/Symbology.h"
#include "fixtures/Decoders.h"

namespace barcode::testing {
namespace {

// A text and what a scanner must read from its symbol: the data with its check digit.
// UPC-E may be reported as its eight digits or expanded to the twelve of UPC-A.
struct ScanCase {
    Symbology symbology;
    std::string text;
    std::string reads;
    std::string readsExpanded;  // UPC-E only

    // GoogleTest finds this by argument-dependent lookup and uses it to print the case when a test
    // fails.
    friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << '"' << c.text << "\" reads " << c.reads; }
};

// PrefixedEan13 falls to the default along with Ean13, since its symbol is an ordinary EAN-13.
std::string formatOf(Symbology symbology) {
    switch (symbology) {
        case Symbology::UpcA: return "UPC-A";
        case Symbology::UpcE: return "UPC-E";
        case Symbology::Ean8: return "EAN-8";
        default: return "EAN-13";
    }
}

// Some texts are deliberately irregular. A character that is no digit is read as 0: 96-8507 gives
// 9608507 and check digit 3. A thirteenth digit that is wrong is replaced: 4006381333939 reads as
// 4006381333931. PrefixedEan13 puts 20 before the first ten digits of 400638133393, leaves a text
// already starting with 20 as it is, and fills an empty one with zeros. For 9638507 the weights 3
// and 1 from the right sum to 86, so the check digit is 4.
const std::vector<ScanCase> scanCases = {
    {Symbology::UpcA, "12345678901", "123456789012", ""},
    {Symbology::UpcA, "03600029145", "036000291452", ""},
    {Symbology::UpcA, "98765432109", "987654321098", ""},
    {Symbology::UpcA, "72527273070", "725272730706", ""},
    {Symbology::UpcA, "1234567890X", "123456789005", ""},
    // One text per leading digit 1 to 9, so every parity row is read.
    {Symbology::Ean13, "400638133393", "4006381333931", ""},
    {Symbology::Ean13, "590123412345", "5901234123457", ""},
    {Symbology::Ean13, "978020137962", "9780201379624", ""},
    {Symbology::Ean13, "123456789012", "1234567890128", ""},
    {Symbology::Ean13, "211111111111", "2111111111115", ""},
    {Symbology::Ean13, "377777777777", "3777777777776", ""},
    {Symbology::Ean13, "612345678901", "6123456789016", ""},
    {Symbology::Ean13, "734567890123", "7345678901239", ""},
    {Symbology::Ean13, "890123456789", "8901234567890", ""},
    {Symbology::Ean13, "4006381333939", "4006381333931", ""},
    {Symbology::Ean8, "9638507", "96385074", ""},
    {Symbology::Ean8, "5512345", "55123457", ""},
    {Symbology::Ean8, "7351353", "73513537", ""},
    {Symbology::Ean8, "4719512", "47195127", ""},
    {Symbology::Ean8, "96-8507", "96085073", ""},
    {Symbology::UpcE, "0425261", "04252614", "042100005264"},
    {Symbology::UpcE, "0123456", "01234565", "012345000065"},
    {Symbology::UpcE, "0654321", "06543217", "065100004327"},
    {Symbology::UpcE, "0123453", "01234531", "012300000451"},
    {Symbology::UpcE, "0123454", "01234543", "012340000053"},
    {Symbology::UpcE, "1234567", "12345670", "123456000070"},
    {Symbology::UpcE, "1425261", "14252611", "142100005261"},
    {Symbology::UpcE, "1987654", "19876544", "198760000054"},
    {Symbology::PrefixedEan13, "201234567890", "2012345678903", ""},
    {Symbology::PrefixedEan13, "400638133393", "2040063813337", ""},
    {Symbology::PrefixedEan13, "", "2000000000008", ""},
};

using ScanParam = std::tuple<ScanCase, std::int32_t>;

std::string scanName(const ::testing::TestParamInfo<ScanParam>& info) {
    const ScanCase& c = std::get<0>(info.param);
    // The Prefixed tag keeps names unique: 400638133393 occurs under both Ean13 and PrefixedEan13,
    // which share a format name.
    std::string name = formatOf(c.symbology) + (c.symbology == Symbology::PrefixedEan13 ? "Prefixed" : "") + "_" +
                       (c.text.empty() ? "empty" : c.text) + "_module" + std::to_string(std::get<1>(info.param));
    // Test names may not hold hyphens, so UPC-A becomes UPC_A and 96-8507 becomes 96_8507.
    for (char& ch : name) {
        // The cast is needed because std::isalnum is undefined for negative values, which a plain
        // char can have.
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}

void expectRead(const std::optional<DecodedSymbol>& decoded, const ScanCase& c) {
    ASSERT_TRUE(decoded.has_value()) << "nothing decoded";
    // A UPC-A symbol is an EAN-13 symbol with a leading 0, and may be reported so.
    if (decoded->format == "EAN-13" && c.symbology == Symbology::UpcA) {
        EXPECT_EQ(decoded->text, "0" + c.reads);
        return;
    }
    // Here the reader has expanded the symbol and names it UPC-A, so the format check further down
    // would fail and is skipped.
    if (c.symbology == Symbology::UpcE && decoded->format == "UPC-A") {
        EXPECT_EQ(decoded->text, c.readsExpanded);
        return;
    }
    EXPECT_EQ(decoded->format, formatOf(c.symbology));
    // A reader may also keep the name UPC-E yet give twelve digits: 0425261 can come back as
    // 04252614 or as 042100005264.
    if (c.symbology == Symbology::UpcE && decoded->text.size() == 12) {
        EXPECT_EQ(decoded->text, c.readsExpanded);
    } else {
        EXPECT_EQ(decoded->text, c.reads);
    }
}

// Two fixtures, though both are empty, let each reader have its own list of cases and widths.
class EanUpcZbarRoundTrip : public ::testing::TestWithParam<ScanParam> {};
class EanUpcZxingRoundTrip : public ::testing::TestWithParam<ScanParam> {};

TEST_P(EanUpcZbarRoundTrip, ReadsTheDataAndCheckDigit) {
    const auto& [c, moduleWidth] = GetParam();
    const RenderedPng png = renderToPng(static_cast<std::int32_t>(c.symbology), c.text, moduleWidth);
    // An empty path means that no picture was made, which is reported here rather than as a
    // reader's failure.
    ASSERT_FALSE(png.path().empty());
    expectRead(decodeWithZbar(png), c);
}

TEST_P(EanUpcZxingRoundTrip, ReadsTheDataAndCheckDigit) {
    const auto& [c, moduleWidth] = GetParam();
    const RenderedPng png = renderToPng(static_cast<std::int32_t>(c.symbology), c.text, moduleWidth);
    ASSERT_FALSE(png.path().empty());
    expectRead(decodeWithZxing(png), c);
}

// zbar reads UPC-E of number system 0 only, and misreads some symbols of one-pixel
// modules; the zxing-cpp reader takes both.
std::vector<ScanCase> zbarReadable() {
    std::vector<ScanCase> cases;
    for (const ScanCase& c : scanCases) {
        // The first digit of a UPC-E text is its number system, so this drops the three texts
        // starting with 1 and leaves 28 of the 31 cases.
        if (c.symbology != Symbology::UpcE || c.text.starts_with('0')) {
            cases.push_back(c);
        }
    }
    return cases;
}

// Widths start at 2 for zbar, giving 28 x 3 = 84 tests; zxing-cpp below also takes width 1, giving
// 31 x 4 = 124.
INSTANTIATE_TEST_SUITE_P(Cases, EanUpcZbarRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(zbarReadable()), ::testing::Values(2, 3, 4)), scanName);
INSTANTIATE_TEST_SUITE_P(Cases, EanUpcZxingRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(scanCases), ::testing::Values(1, 2, 3, 4)), scanName);

}  // namespace
}  // namespace barcode::testing
