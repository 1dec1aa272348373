/*
 * Checks how a typed number is prepared for the renderer and which texts are reported as hard to
 * scan. enteredText takes a symbology number and a text and gives back either the text to draw or
 * an error; a table pairs each input with one of the two. scanProblem returns an optional
 * sentence, absent when it has nothing to report. Messages are matched by a fragment, so the rest
 * of their wording can change without touching the tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "label/DataEntry.h"
#include "catalogue/Symbology.h"

namespace barcode {
namespace {

struct EntryCase {
    Symbology symbology;
    std::string_view given;
    std::string_view text;   // what the renderer gets; empty when refused
    std::string_view error;  // part of the message; empty when accepted
};

TEST(EnteredText, CompleteNumbersLoseAMatchingCheckDigitAndRefuseAWrongOne) {
    // The UPC-E digit comes from the expanded number: 0425261 ends in 1 and stands for
    // 04210000526, whose odd places sum to 13, times 3 is 39, plus 7 from the even places is 46,
    // and 4 completes 50.
    const EntryCase cases[] = {
        {Symbology::Ean13, "4006381333931", "400638133393", ""},
        {Symbology::Ean13, "4006381333932", "", "check digit 2 does not match, expected 1"},
        {Symbology::UpcA, "036000291452", "03600029145", ""},
        {Symbology::UpcA, "036000291450", "", "expected 2"},
        {Symbology::Ean8, "96385074", "9638507", ""},
        {Symbology::Ean8, "96385070", "", "expected 4"},
        // UPC-E carries the check digit of its UPC-A expansion.
        {Symbology::UpcE, "04252614", "0425261", ""},
        {Symbology::UpcE, "04252610", "", "expected 4"},
        {Symbology::PrefixedEan13, "2040063813337", "204006381333", ""},
        {Symbology::PrefixedEan13, "2040063813330", "", "expected 7"},
        // Data without check digit, other lengths, non-digits and numbers outside the
        // prefix are left to the text rules.
        {Symbology::Ean13, "400638133393", "400638133393", ""},
        {Symbology::Ean13, "40063813339312", "40063813339312", ""},
        {Symbology::Ean13, "400638133393x", "400638133393x", ""},
        {Symbology::PrefixedEan13, "4006381333931", "4006381333931", ""},
        {Symbology::Code39, "1234567890123", "1234567890123", ""},
        {Symbology::Interleaved2of5, "1234567890123", "1234567890123", ""},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(std::string(c.given));
        const EnteredText entered = enteredText(static_cast<std::int32_t>(c.symbology), c.given);
        if (c.error.empty()) {
            EXPECT_TRUE(entered.ok()) << entered.error;
            EXPECT_EQ(entered.text, c.text);
        } else {
            EXPECT_FALSE(entered.ok());
            EXPECT_NE(entered.error.find(c.error), std::string::npos) << entered.error;
        }
    }
}

TEST(ScanProblem, NamesSymbolsThatReadersRefuse) {
    const auto problem = [](Symbology symbology, std::string_view text) {
        return scanProblem(static_cast<std::int32_t>(symbology), text);
    };
    EXPECT_FALSE(problem(Symbology::Code39, "CODE 39"));
    const auto star = problem(Symbology::Code39, "AB*C");
    ASSERT_TRUE(star);
    // Positions count from 1, so the star in AB*C is at 3.
    EXPECT_NE(star->find("position 3"), std::string::npos) << *star;
    EXPECT_FALSE(problem(Symbology::UpcE, "0425261"));
    // Number systems 0 and 1 pass, and an empty text has no first digit to judge.
    EXPECT_FALSE(problem(Symbology::UpcE, "1425261"));
    EXPECT_FALSE(problem(Symbology::UpcE, ""));
    for (const std::string_view text : {"2425261", "9425261"}) {
        const auto system = problem(Symbology::UpcE, text);
        ASSERT_TRUE(system) << text;
        EXPECT_NE(system->find(std::string("number system ") + text[0]), std::string::npos) << *system;
    }
    EXPECT_FALSE(problem(Symbology::Ean13, "*"));
}

}  // namespace
}  // namespace barcode
