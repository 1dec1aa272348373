/*
 * Checks the parser for bracketed GS1 element strings and the AI table behind it. Two tables drive
 * most of the work: one of texts that must split into given elements and print back in one form,
 * one of texts that must give a single problem with a given kind, AI, position, rule and sentence.
 * The tests after them cover what tables show poorly: options, pairs of AIs, the limit on data
 * characters and lookups in ranges. The last test runs the generator script and compares its
 * output with the committed table, or skips when the dictionary cannot be found.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures/Decoders.h"
#include "fixtures/ToolFiles.h"
#include "gs1/AiTable.h"
#include "gs1/ElementString.h"

namespace barcode::gs1 {
namespace {

struct GoodCase {
    std::string text;
    // Each element is listed as AI, data, whether a separator follows it, and the position of its
    // opening bracket, counted from 1.
    std::vector<Element> elements;
    std::string printed;

    // gtest finds this by argument-dependent lookup and names the case by its text; without it a
    // failure would print the raw bytes of the struct.
    friend void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.text; }
};

}  // namespace

// Stands outside the unnamed namespaces because argument-dependent lookup does not search them. An
// element prints like (10)ABC123 +FNC1 at 19.
void PrintTo(const Element& element, std::ostream* os) {
    *os << "(" << element.ai << ")" << element.data << (element.separatorFollows ? " +FNC1" : "") << " at "
        << element.position;
}

namespace {

class GoodElementStrings : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodElementStrings, SplitIntoElementsWithTheirSeparators) {
    const ElementString parsed = parseElementString(GetParam().text);
    // The message is built only when the assertion fails, so front() is not called on the empty
    // list of a good parse.
    ASSERT_TRUE(parsed.ok()) << sentence(parsed.problems.front());
    EXPECT_EQ(parsed.elements, GetParam().elements);
    // The printed form has round brackets whatever the input used, drops escapes and shows no
    // separators: [21](A1) comes back as (21)(A1).
    EXPECT_EQ(printedForm(parsed.elements), GetParam().printed);
}

// Positions follow from the lengths: (01) with 14 digits fills 1 to 18, so the next bracket is at
// 19, and (17)261231 adds 10 more, which puts the third at 29. An escape counts as two characters:
// A\(1\) takes six, so (30) also starts at 29.
INSTANTIATE_TEST_SUITE_P(
    Table, GoodElementStrings,
    ::testing::Values(
        GoodCase{"(00)106141411234567897", {{"00", "106141411234567897", false, 1}}, "(00)106141411234567897"},
        // Predefined-length AIs take no separator, the last element none either.
        GoodCase{"(01)09506000134352(17)261231(10)ABC123",
                 {{"01", "09506000134352", false, 1}, {"17", "261231", false, 19}, {"10", "ABC123", false, 29}},
                 "(01)09506000134352(17)261231(10)ABC123"},
        // A variable-length element in the middle is closed by a separator.
        GoodCase{"(01)09506000134352(10)ABC123(17)261200",
                 {{"01", "09506000134352", false, 1}, {"10", "ABC123", true, 19}, {"17", "261200", false, 29}},
                 "(01)09506000134352(10)ABC123(17)261200"},
        GoodCase{"[01]09506000134352[3103]001250[21](A1)",
                 {{"01", "09506000134352", false, 1}, {"3103", "001250", false, 19}, {"21", "(A1)", false, 31}},
                 "(01)09506000134352(3103)001250(21)(A1)"},
        GoodCase{"(01)09506000134352(21)A\\(1\\)(30)12",
                 {{"01", "09506000134352", false, 1}, {"21", "A(1)", true, 19}, {"30", "12", false, 29}},
                 "(01)09506000134352(21)A(1)(30)12"},
        // Leap day, time of day and an optional part of a field.
        GoodCase{"(01)09506000134352(8008)2402291330",
                 {{"01", "09506000134352", false, 1}, {"8008", "2402291330", false, 19}},
                 "(01)09506000134352(8008)2402291330"}));

struct BadCase {
    std::string text;
    ProblemKind kind;
    std::string ai;
    // Where the position points depends on the kind: the offending character, the first data
    // character for a wrong length or a bad date, or the opening bracket for pair and repeat
    // problems.
    std::size_t position;
    std::string rule;
    std::string sentence;

    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.text; }
};

class BadElementStrings : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadElementStrings, AreRefusedNamingAiPositionAndRule) {
    const BadCase& expected = GetParam();
    const ElementString parsed = parseElementString(expected.text);
    // One fault must give one problem, not a trail of follow-ups. The assertion also guards the
    // front() below.
    ASSERT_EQ(parsed.problems.size(), 1U);
    const Problem& problem = parsed.problems.front();
    EXPECT_EQ(problem.kind, expected.kind);
    EXPECT_EQ(problem.ai, expected.ai);
    EXPECT_EQ(problem.position, expected.position);
    EXPECT_EQ(problem.rule, expected.rule);
    EXPECT_EQ(sentence(problem), expected.sentence);
}

// A valid element filling positions 1 to 18, so text appended to it starts at 19. It also supplies
// one of the AIs that (10) needs beside it.
const std::string gtin = "(01)09506000134352";

// Some worked numbers: the 13 digits 0950600013435, weighted 3 and 1 in turn, sum to 78, so the
// check digit is 2 and not 5. In (8008)2612312360 the data starts at 25, and the minutes 60 follow
// eight digits, at 33. In the TooLong case the total is 16 + 10 + 22 + 8 = 56, and the 49th
// counted character, the 1 of the last (10), happens to stand at position 56 too.
INSTANTIATE_TEST_SUITE_P(
    Table, BadElementStrings,
    ::testing::Values(
        BadCase{gtin + "(9876)12", ProblemKind::UnknownAi, "9876", 20, "known AI", "(9876) is not a known AI"},
        BadCase{"(01)0950600013435", ProblemKind::Length, "01", 5, "N14",
                "(01) 13 characters, expected 14 (N14)"},
        BadCase{gtin + "(10)ABCDEFGHIJKLMNOPQRSTU", ProblemKind::Length, "10", 23, "X..20",
                "(10) 21 characters, expected 1 to 20 (X..20)"},
        BadCase{"(01)0950600013435A", ProblemKind::Character, "01", 18, "N14",
                "(01) 'A' at position 18 is not a digit"},
        BadCase{gtin + "(10)AB~C", ProblemKind::Character, "10", 25, "X..20",
                "(10) '~' at position 25 is not in character set 82"},
        // Positions count the text as given, escapes included.
        BadCase{gtin + "(10)\\(\\)~", ProblemKind::Character, "10", 27, "X..20",
                "(10) '~' at position 27 is not in character set 82"},
        BadCase{"(01)09506000134355", ProblemKind::CheckDigit, "01", 18, "csum",
                "(01) check digit 5 does not match, expected 2"},
        BadCase{gtin + "(17)261232", ProblemKind::Date, "17", 23, "yymmd0", "(17) 261232: day 32 of December"},
        BadCase{gtin + "(17)250229", ProblemKind::Date, "17", 23, "yymmd0", "(17) 250229: day 29 of February"},
        BadCase{gtin + "(17)261301", ProblemKind::Date, "17", 23, "yymmd0", "(17) 261301: month 13"},
        // yymmdd, unlike yymmd0, has no day 00.
        BadCase{gtin + "(7003)2612001200", ProblemKind::Date, "7003", 25, "yymmdd", "(7003) 261200: day 0 of December"},
        BadCase{gtin + "(8008)261231236", ProblemKind::Length, "8008", 25, "N6 N2 [N2] [N2]",
                "(8008) 9 characters, expected 8 to 12 (N6 N2 [N2] [N2])"},
        BadCase{gtin + "(8008)2612312360", ProblemKind::Content, "8008", 33, "mi",
                "(8008) 60 fails the check mi"},
        BadCase{"(8006)095060001343520302", ProblemKind::Content, "8006", 21, "pieceoftotal",
                "(8006) 0302 fails the check pieceoftotal"},
        BadCase{"(02)09506000134352", ProblemKind::MissingPair, "02", 1, "req=37", "(02) needs (37) in the same data"},
        BadCase{"(10)ABC", ProblemKind::MissingPair, "10", 1, "req=01,02,03,8006,8026",
                "(10) needs one of (01), (02), (03), (8006), (8026) in the same data"},
        BadCase{gtin + "(21)12(235)12", ProblemKind::ExcludedPair, "21", 19, "ex=235",
                "(21) must not appear with (235)"},
        BadCase{gtin + "(10)A1(10)A2", ProblemKind::Repeated, "10", 25, "one value",
                "(10) has other data at position 19"},
        BadCase{gtin + "(3103)001250(21)ABCDEFGHIJKLMNOPQRST(10)ABCDEF", ProblemKind::TooLong, "", 56,
                "at most 48", "56 data characters (AI digits and data), at most 48"},
        BadCase{"01095060001343", ProblemKind::Syntax, "", 1, "bracketed",
                "expected ( at position 1, found 0"},
        BadCase{"(01", ProblemKind::Syntax, "", 1, "bracketed",
                "expected ) at position 1, found no closing bracket"},
        BadCase{"(1)2", ProblemKind::Syntax, "", 2, "bracketed",
                "expected 2 to 4 digits at position 2, found AI \"1\""}));

TEST(ElementStringPairs, MissingCompanionsAreAcceptedOnRequestButExclusionsNever) {
    const CheckOptions partOfTheItem{.acceptMissingPairs = true};
    // The same text is refused in the table above for lacking (37).
    EXPECT_TRUE(parseElementString("(02)09506000134352", partOfTheItem).ok());
    EXPECT_TRUE(parseElementString("(02)09506000134352(37)12(00)106141411234567897").ok());
    const ElementString excluded = parseElementString(gtin + "(02)09506000134352", partOfTheItem);
    // (02) lacks (37) here as well, which the option forgives, so the exclusion is the one problem
    // left.
    ASSERT_EQ(excluded.problems.size(), 1U);
    EXPECT_EQ(excluded.problems.front().kind, ProblemKind::ExcludedPair);
    // A range's own members exclude one another, but an AI is no conflict with itself.
    EXPECT_EQ(parseElementString(gtin + "(3103)001250(3102)012500").problems.size(), 1U);
    // (3103) and (3203) come from different ranges and may stand together.
    EXPECT_TRUE(parseElementString(gtin + "(3103)001250(3203)002750").ok());
    // Repeating an AI with the same data is accepted; only differing data, as with A1 and A2 in
    // the table, is a problem.
    EXPECT_TRUE(parseElementString(gtin + "(10)A1" + gtin).ok());
}

TEST(ElementStringLimit, CountsAiDigitsAndDataButNotSeparators) {
    // 48 characters exactly, with a separator after (21): accepted.
    const std::string full = gtin + "(21)ABCDEFGHIJ(10)ABCDEFGHIJKLMNOPQR";
    // Takes off two brackets for each of the three AIs: 16 + 12 + 20 = 48.
    ASSERT_EQ(full.size() - 3 * 2, 48U);
    EXPECT_TRUE(parseElementString(full).ok());
    // The 49th character. (10) then holds 19, still within its own 20, so only the total can be
    // what refuses it.
    EXPECT_FALSE(parseElementString(full + "M").ok());
    // A limit of 0 switches the check off.
    EXPECT_TRUE(parseElementString(full + "M", CheckOptions{.maxDataCharacters = 0}).ok());
}

TEST(AiTable, FindsAisInsideRangesOnly) {
    const AiEntry* weight = findAi("3103");
    ASSERT_NE(weight, nullptr);
    // A lookup inside a range gives the entry of the whole range, known by its first AI.
    EXPECT_EQ(weight->first, "3100");
    EXPECT_TRUE(weight->predefinedLength);
    EXPECT_EQ(findAi("3106"), nullptr);
    // A prefix of a known AI is not a match.
    EXPECT_EQ(findAi("310"), nullptr);
    ASSERT_NE(findAi("10"), nullptr);
    EXPECT_FALSE(findAi("10")->predefinedLength);
}

// The committed table is what the script makes of the dictionary it names.
TEST(AiTable, IsWhatTheGeneratorMakesOfTheDictionary) {
    const std::filesystem::path source = BARCODE_SOURCE_DIR;
    std::filesystem::path dictionary;
    // Looks one and two levels above the source folder. The loop does not stop at a hit, so the
    // outer folder wins when both have the file.
    for (const auto& folder : {source.parent_path(), source.parent_path().parent_path()}) {
        if (std::filesystem::exists(folder / "shared/gs1/gs1-syntax-dictionary.txt")) {
            dictionary = folder / "shared/gs1/gs1-syntax-dictionary.txt";
        }
    }
    if (dictionary.empty()) {
        GTEST_SKIP() << "the dictionary is not beside this checkout";
    }
    const testing::ScratchDirectory scratch;
    const auto generated = scratch / "AiTable.generated.cpp";
    const std::string script = (source / "scripts/generate-gs1-table.py").string();
    const testing::CommandResult run =
        testing::runCommand({"/usr/bin/python3", script, dictionary.string(), generated.string()});
    // Ends the test here if the script failed, with its error output, since comparing files would
    // then say little.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testing::fileBytes(generated), testing::fileBytes(source / "src/gs1/AiTable.generated.cpp"));
    // The script is given only the .cpp path and is expected to write the header beside it.
    EXPECT_EQ(testing::fileBytes(scratch / "AiTable.generated.h"),
              testing::fileBytes(source / "src/gs1/AiTable.generated.h"));
    // Pins the release, so moving to another one means changing this literal along with the table.
    EXPECT_EQ(dictionaryRelease, "2026-01-27");
}

}  // namespace
}  // namespace barcode::gs1
