// The tool's text handling: what messages show, what file names become and which names
// of a series collide.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlainText.h"
#include "SeriesNames.h"
#include "SeriesPlan.h"
#include "catalogue/Symbology.h"
#include "catalogue/SymbologyRecord.h"
#include "label/LabelPlan.h"
#include "text/TextNumbering.h"

namespace barcode::testing {
namespace {

// Drives the tool's text functions with tables of inputs and wanted results, as plain calls
// without drawing a symbol or touching a file. The cases run from single bytes to whole series:
// message escaping first, then file names built from texts, then the search for two equal names in
// a list. The last tests tie names to encoding: encodedText is pinned by fixed values, then serves
// as the yardstick for the names SeriesTextNames derives while a series counts up.
TEST(PlainTextTest, ControlsAndBrokenUtf8AreEscapedAndTheRestShownAsItIs) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // Some literals are split because a hex escape swallows every hex digit after it: in
    // "\xc2\x9b" "31m" the 3 and 1 would otherwise join the escape. The text with a NUL needs its
    // explicit length of 8, or the string would end at "nul".
    const std::vector<Case> cases = {
        {"plain ASCII ~!", "plain ASCII ~!"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\x1b]0;title\a", "\\x1b]0;title\\x07"},
        {"line\nnext\r\tend", "line\\nnext\\r\\tend"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},              // C1 CSI, valid UTF-8 but a control
        {"\xc2\xa0", "\xc2\xa0"},                          // the first code point after C1
        {"\xc0\xaf", "\\xc0\\xaf"},                        // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},               // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},      // above U+10FFFF
        {"cut \xe2\x82", "cut \\xe2\\x82"},                // a sequence the text ends inside
        {"\xe2" "A", "\\xe2" "A"},                         // a lead byte without its continuation
        // Characters that show nothing or turn the text around, at both ends of each range.
        {"\xef\xbb\xbf" "400638133393", "\\ufeff400638133393"},
        {"a\xe2\x80\x8b" "b\xe2\x80\x8f", "a\\u200bb\\u200f"},
        {"\xe2\x80\xaa" "x\xe2\x80\xae", "\\u202ax\\u202e"},
        {"\xe2\x81\xa6" "y\xe2\x81\xa9", "\\u2066y\\u2069"},
        {"\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xef\xbb\xbe",
         "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xef\xbb\xbe"},  // their neighbours show
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.shown);
        EXPECT_EQ(escapedPlainText(testCase.text), testCase.shown);
    }
}

TEST(PlainTextTest, FileNamesFromTextsReplaceWhatMessagesWouldEscape) {
    struct Case {
        std::string text;
        std::string name;
    };
    // One underscore stands for each replaced byte, not each character: the two bytes c2 9b give
    // "__". A slash from the text is replaced too, although a message would show it, so "a/b"
    // stays one name inside out/ and opens no folder.
    const std::vector<Case> cases = {
        {"A\x1b[31mB", "out/A_[31mB.png"},
        {"\xff\xfe" "x", "out/__x.png"},
        {"caf\xc3\xa9", "out/caf\xc3\xa9.png"},
        {"\xc2\x9b", "out/__.png"},
        {"\xe2\x82", "out/__.png"},
        {"a/b\x7f", "out/a_b_.png"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(seriesFileName("out/{text}.png", testCase.text, 0, 1), testCase.name);
    }
}

// Adds the names in order and keeps duplicates, so the positions in a NameCollision are indexes
// into the vector given here.
NameList namesOf(const std::vector<std::string>& names) {
    NameList list;
    for (const auto& name : names) {
        list.add(name);
    }
    return list;
}

TEST(NameCollisionTest, FindsTheEarliestEntryWhoseNameIsTaken) {
    struct Case {
        std::vector<std::string> names;
        bool folderIgnoresCase;
        std::optional<NameCollision> expected;
    };
    // The expected pair is the earlier entry, then the later one, counted from 0. The smallest
    // later index wins: in a, b, c, b, a the pairs are 1 with 3 and 0 with 4, so {1, 3} is found
    // although a's first entry comes sooner. Where case is ignored, folder names fold as well: X/a
    // meets x/A.
    const std::vector<Case> cases = {
        {{"a", "b", "c"}, false, std::nullopt},
        {{}, false, std::nullopt},
        {{"x/a", "x/b", "x/c", "x/b", "x/a"}, false, NameCollision{1, 3}},
        {{"x/a", "x/b", "x/a", "x/b"}, false, NameCollision{0, 2}},
        {{"x/A", "x/b", "x/a"}, false, std::nullopt},
        {{"x/A", "x/b", "x/a"}, true, NameCollision{0, 2}},
        {{"X/a", "x/b", "x/A"}, true, NameCollision{0, 2}},
        // Byte for byte comes first here; letter case would only find a later one.
        {{"p", "Q", "p", "q"}, true, NameCollision{0, 2}},
        {{"Q", "p", "q", "p"}, true, NameCollision{0, 2}},
        {{"\xc3\xa9", "\xc3\x89"}, true, std::nullopt},  // only ASCII letters fold
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(::testing::PrintToString(testCase.names));
        // Gives one answer for every folder; which folders are asked about is left to the next
        // test.
        const auto found = firstNameCollision(namesOf(testCase.names),
                                              [&](const std::string&) { return testCase.folderIgnoresCase; });
        EXPECT_EQ(found, testCase.expected);
    }
}

TEST(NameCollisionTest, AsksAboutLetterCaseOnlyWhereTheAnswerDecides) {
    std::vector<std::string> asked;
    // Records each question before answering yes, so the list shows both which folders were asked
    // about and how often.
    const auto judge = [&asked](const std::string& folder) {
        asked.push_back(folder);
        return true;
    };
    EXPECT_FALSE(firstNameCollision(namesOf({"out/1.png", "out/2.png", "out/3.png"}), judge));
    // The exact pair ends at entry 1, before b/y at entry 3 could collide with b/Y. The
    // parentheses around NameCollision keep the macro from splitting its arguments at the comma
    // inside the braces.
    EXPECT_EQ(firstNameCollision(namesOf({"a/x", "a/x", "b/Y", "b/y"}), judge), (NameCollision{0, 1}));
    EXPECT_TRUE(asked.empty()) << "no names differ only in case, or the answer could not come first";
    // Here b/y at entry 2 comes before the exact repeat at entry 3, so the answer decides the
    // result. The folder is asked about once, without its slash.
    EXPECT_EQ(firstNameCollision(namesOf({"a/x", "b/Y", "b/y", "a/x"}), judge), (NameCollision{1, 2}));
    EXPECT_EQ(asked, std::vector<std::string>{"b"});
}

TEST(NameCollisionTest, NamesAreWhatTheSymbolEncodesWithoutACheckDigit) {
    struct Case {
        Symbology symbology;
        std::string text;
        std::string encoded;
    };
    // UPC-A turns the letter into 0 and fills up to 11 digits on the right, while Interleaved 2 of
    // 5 pads on the left. The thirteenth EAN-13 digit is dropped as the check digit, and the
    // prefixed form puts 20 before 123 and fills up to 12.
    const std::vector<Case> cases = {
        {Symbology::UpcA, "12a", "12000000000"},
        {Symbology::Ean13, "4006381333931", "400638133393"},
        {Symbology::PrefixedEan13, "123", "201230000000"},
        {Symbology::Code39, "ab-1", "AB-1"},
        {Symbology::Interleaved2of5, "123", "0123"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(encodedText(static_cast<std::int32_t>(testCase.symbology), testCase.text),
                  testCase.encoded);
    }
}

// A series learns its {text} names from the plans it makes of its first text and of
// each new length; every name must be the one encoding that text gives, on both sides
// of a length the symbol reads differently (Interleaved 2 of 5 pads odd lengths).
TEST(NameCollisionTest, SeriesNamesAreWhatEncodingEachTextGives) {
    struct Case {
        std::int32_t symbology;
        std::string firstText;
    };
    std::vector<Case> cases = {
        {static_cast<std::int32_t>(Symbology::Interleaved2of5), "96"},
        {static_cast<std::int32_t>(Symbology::Code39), "ab-98"},
        {static_cast<std::int32_t>(Symbology::Code39), "AB-98"},
        {static_cast<std::int32_t>(Symbology::Ean13), "4006381333931"},
        {static_cast<std::int32_t>(Symbology::UpcE), "0123459"},
    };
    // Adds the sample text of each catalogue record, so a symbology new to that table is covered
    // without a case written here.
    for (const SymbologyRecord& record : symbologyRecords) {
        cases.push_back({static_cast<std::int32_t>(record.symbology), std::string(record.sampleText)});
    }
    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.symbology) + " from '" + testCase.firstText + "'");
        LabelRequest request;
        request.symbology = testCase.symbology;
        request.text = testCase.firstText;
        const LabelPlan first = planLabel(request);
        SeriesTextNames names;
        names.learn(first);
        // Counting starts from the text the plan carries, not from the one requested.
        std::string text = first.text;
        std::size_t plannedLength = text.size();
        for (int label = 0; label < 8; ++label) {
            if (label > 0) {
                text = incrementText(text, 1, testCase.symbology);
            }
            // Learns again only when the length changes, and before the name is asked for.
            // Planning every text would hide a wrong name, since the names between two plans are
            // the ones under test. From 96, four labels share one plan; a step from 99 to 100
            // needs another.
            if (text.size() != plannedLength) {
                request.text = text;
                names.learn(planLabel(request));
                plannedLength = text.size();
            }
            EXPECT_EQ(names.of(testCase.symbology, text), encodedText(testCase.symbology, text)) << text;
        }
    }
}

}  // namespace
}  // namespace barcode::testing
