/*
 * Runs the barcode tool as a child process and judges it by its exit code, its standard error, the
 * files left in a scratch folder and what independent readers make of the pictures. A typical test
 * names an output inside that folder, asserts that the run succeeded, then hands the picture to
 * zxing-cpp or zbar, or measures a pixel row with runWidths. The runs of one test share the
 * folder, so a listing of its entries also shows that the refused runs left nothing behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fixtures/Decoders.h"
#include "fixtures/ToolFiles.h"

// Code 128, GS1-128 and ITF-14 through the tool: refused GS1 data, the ITF-14 drawing
// as the readers and a ruler see it, and the reader's view of GS1 content.
namespace barcode::testing {
namespace {

class CliLogisticsTest : public ::testing::Test {
protected:
    // Takes the arguments by value because the program itself has to be put in front of them:
    // runCommand expects the program as the first element, as the ZXingReader calls show.
    static CommandResult tool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), BARCODE_RENDER_TOOL);
        return runCommand(arguments);
    }

    // Placeholders pass through unchanged: "{index}.png" becomes a path in the folder that still
    // holds {index}, which the tool fills in.
    std::string at(std::string_view name) const { return (folder_ / name).string(); }

    // googletest builds a new fixture object for each test, so files are shared by the runs within
    // a test but not between tests.
    ScratchDirectory folder_;
};

// The bytes of the Code 128 symbol the zxing-cpp reader finds, FNC1 separators as GS.
std::string code128Bytes(const std::string& png) {
    // The reader's exit code is dropped, so a symbol it cannot find shows up as text that differs
    // from the expected content.
    return runCommand({"ZXingReader", "-bytes", "-format", "Code128", png}).out;
}

// Widths of the dark and light runs along row y, from the first dark pixel to the last.
std::vector<std::uint32_t> runWidths(const Png& png, std::uint32_t y) {
    // One colour channel, bits 8 to 15, is enough to tell black from white; values under half of
    // its range count as dark.
    const auto dark = [&](std::uint32_t x) { return (png.pixel(x, y) >> 8 & 0xFF) < 0x80; };
    std::uint32_t first = 0;
    while (first < png.width && !dark(first)) {
        ++first;
    }
    // last is one past the final dark pixel. On a row without any, first has reached the width,
    // neither this loop nor the one below runs, and the result is empty.
    std::uint32_t last = png.width;
    while (last > first && !dark(last - 1)) {
        --last;
    }
    std::vector<std::uint32_t> runs;
    // Both ends of the range are dark, so the runs alternate, starting and ending with a dark one.
    // A row of 2 light, 3 dark, 1 light, 1 dark and 2 light pixels gives 3, 1, 1.
    for (std::uint32_t x = first; x < last;) {
        std::uint32_t end = x + 1;
        while (end < last && dark(end) == dark(x)) {
            ++end;
        }
        runs.push_back(end - x);
        x = end;
    }
    return runs;
}

TEST_F(CliLogisticsTest, BadGs1DataIsRefusedNamingTheAiItsPositionAndTheRuleAndNothingIsWritten) {
    struct Case {
        std::string text;
        std::string reason;
    };
    // Each element is within its own length, so it is the sum that is refused: 2 + 14 for (01) and
    // 2 + 20 for each of (10) and (21) make 60, brackets not counted.
    const std::string sixtyCharacters = "(01)09506000134352(10)ABCDEFGHIJKLMNOPQRST(21)ABCDEFGHIJKLMNOPQRST";
    // Positions count characters of the typed text from 1, brackets included: "(01)" takes 1 to 4,
    // its 14 digits 5 to 18, and the data after a following "(17)" starts at 23.
    const std::vector<Case> cases = {
        {"(01)09506000134352(89)1", "(89) is not a known AI, at position 20"},
        {"(01)0950600013435(17)261231", "(01) 13 characters, expected 14 (N14), at position 5"},
        {"(01)0950600013435A", "(01) 'A' at position 18 is not a digit"},
        {"(01)09506000134355", "(01) check digit 5 does not match, expected 2, at position 18"},
        {"(01)09506000134352(17)261232", "(17) 261232: day 32 of December, at position 23"},
        {"(02)09506000134352(10)AB", "(02) needs (37) in the same data, at position 1"},
        {sixtyCharacters, "60 data characters (AI digits and data), at most 48"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        // Neither leniency nor a mere check may change the verdict on bad GS1 data. The first list
        // spells out its type because the loop's element type is deduced from it; the plain braces
        // after it then convert.
        for (const std::vector<std::string>& mode :
             {std::vector<std::string>{"-o", at("label.png")}, {"--strict", "-o", at("label.png")},
              {"--lenient", "-o", at("label.svg")}, {"--check"}, {"--check", "--strict"}}) {
            std::vector<std::string> arguments = {"-s", "gs1-128", "-t", testCase.text};
            arguments.insert(arguments.end(), mode.begin(), mode.end());
            const auto run = tool(arguments);
            EXPECT_EQ(run.exitCode, 1) << mode.front();
            EXPECT_NE(run.err.find(testCase.reason), std::string::npos) << run.err;
            EXPECT_TRUE(entriesOf(folder_.path()).empty()) << "nothing written";
        }
    }
}

TEST_F(CliLogisticsTest, MissingCompanionAisAreAcceptedOnlyWhenAskedFor) {
    // (02) calls for (37), and the same text is refused without the option in the test above; only
    // --gs1-partial differs.
    const std::vector<std::string> partOfAnItem = {"-s", "gs1-128", "-t", "(02)09506000134352(10)AB"};
    std::vector<std::string> accepted = partOfAnItem;
    accepted.insert(accepted.end(), {"--gs1-partial", "-o", at("part.png")});
    const auto run = tool(accepted);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(code128Bytes(at("part.png")), "0209506000134352" "10AB");

    // Excluded pairs stay refused: (01) and (02) may not stand together.
    const auto excluded = tool({"-s", "gs1-128", "-t", "(01)09506000134352(02)09506000134352", "--gs1-partial",
                                "-o", at("excluded.png")});
    EXPECT_EQ(excluded.exitCode, 1);
    EXPECT_NE(excluded.err.find("(02)"), std::string::npos) << excluded.err;
    EXPECT_EQ(entriesOf(folder_.path()), std::set<std::string>{"part.png"});
}

TEST_F(CliLogisticsTest, Gs1ContentReadsBackWithItsIdentifierAndSeparators) {
    // A separator ends an element of variable length when another follows: (10)AB-12 gets one
    // before (3103), while (3103) has a fixed length and the last element needs none. The literal
    // is split after \x1d because the digits that follow would otherwise be read as part of the
    // hex escape.
    const std::map<std::string, std::string> elementStrings = {
        {"(00)095060001343520000", "00095060001343520000"},
        {"(01)09506000134352(17)261231(10)ABC123", "010950600013435217261231" "10ABC123"},
        {"(01)09506000134352(10)AB-12(3103)000189(21)12345", "0109506000134352" "10AB-12\x1d" "3103000189" "2112345"},
    };
    for (const auto& [text, content] : elementStrings) {
        SCOPED_TRACE(text);
        const auto run = tool({"-s", "gs1-128", "-t", text, "--verify", "-o", at("gs1.png")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const CommandResult read = runCommand({"ZXingReader", "-format", "Code128", at("gs1.png")});
        // ]C1 is the symbology identifier of GS1-128; a plain Code 128 symbol with the same
        // characters would not carry it.
        EXPECT_NE(read.out.find("Identifier: ]C1"), std::string::npos) << read.out;
        EXPECT_EQ(code128Bytes(at("gs1.png")), content);
    }
}

TEST_F(CliLogisticsTest, Itf14GetsItsCheckDigitAFrameAndWideBarsOfTwoAndAHalfNarrowOnes) {
    // A narrow element of 2 pixels: 0.17 mm at 300 dpi.
    const auto run = tool({"-s", "itf14", "-t", "1540014128876", "--xdim", "0.17mm", "-o", at("itf14.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("(2 px at 300 dpi)"), std::string::npos) << run.err;
    EXPECT_EQ(decodeWithZxing(at("itf14.png")), (DecodedSymbol{"ITF", "15400141288763"}));
    EXPECT_EQ(decodeWithZbar(at("itf14.png"), 14), (DecodedSymbol{"I2/5", "15400141288763"}));

    const auto png = readPng(at("itf14.png"));
    ASSERT_TRUE(png);
    // A third of the way down the row crosses the bars, clear of the horizontal bearers.
    const std::vector<std::uint32_t> runs = runWidths(*png, png->height / 3);
    // Frame 5 modules, quiet zone 10, then 4 start, 14 digits of 5 and 3 stop elements.
    ASSERT_EQ(runs.size(), 2u + 4 + 70 + 3 + 2) << "frame, quiet zones and the symbol's elements";
    // At 2 pixels per module the frame of 5 modules is 10 pixels wide and the quiet zone of 10
    // modules is 20.
    EXPECT_EQ(runs.front(), 10u);
    EXPECT_EQ(runs[1], 20u);
    EXPECT_EQ(runs[runs.size() - 2], 20u);
    EXPECT_EQ(runs.back(), 10u);
    std::map<std::uint32_t, int> widths;
    // Leaves out frame and quiet zone, two runs at each end. The bound is written as i + 2 so that
    // nothing is subtracted from an unsigned size.
    for (std::size_t i = 2; i + 2 < runs.size(); ++i) {
        ++widths[runs[i]];
    }
    // Every digit has 2 wide elements of 5, the stop 1; the rest are narrow.
    EXPECT_EQ(widths, (std::map<std::uint32_t, int>{{2, 77 - 29}, {5, 29}}));

    // The top bearer runs across the whole frame.
    const std::vector<std::uint32_t> bearer = runWidths(*png, png->height / 10 + 2);
    // A single run as wide as the image shows both that the bearer is unbroken and that the frame
    // reaches the left and right edges.
    EXPECT_EQ(bearer, std::vector<std::uint32_t>{png->width});
}

TEST_F(CliLogisticsTest, Itf14OptionsChangeRatioAndBearersAndAWrongCheckDigitIsRefused) {
    const auto bars = tool({"-s", "itf14", "-t", "15400141288763", "--wide-ratio", "3", "--bearer", "bars",
                            "--xdim", "0.17mm", "-o", at("bars.png")});
    ASSERT_EQ(bars.exitCode, 0) << bars.err;
    EXPECT_EQ(decodeWithZxing(at("bars.png")), (DecodedSymbol{"ITF", "15400141288763"}));
    const auto png = readPng(at("bars.png"));
    ASSERT_TRUE(png);
    const std::vector<std::uint32_t> runs = runWidths(*png, png->height / 3);
    // runWidths drops the light quiet zones at both ends, so without side bars just the 77
    // elements remain, 2 or 3 × 2 = 6 pixels wide.
    ASSERT_EQ(runs.size(), 4u + 70 + 3) << "no frame beside the quiet zones";
    EXPECT_EQ(std::set<std::uint32_t>(runs.begin(), runs.end()), (std::set<std::uint32_t>{2, 6}));

    const auto wrong = tool({"-s", "itf14", "-t", "15400141288764", "-o", at("wrong.png")});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.err.find("check digit 4 does not match, expected 3"), std::string::npos) << wrong.err;
    // An unacceptable ratio is a usage error with exit code 2, unlike wrong data, which gives 1.
    const auto usage = tool({"-s", "itf14", "-t", "1540014128876", "--wide-ratio", "2.25", "-o", at("x.png")});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(entriesOf(folder_.path()), std::set<std::string>{"bars.png"});
}

// The serial goes from 998 through 999 to 1000, gaining a digit, while the item number before it
// stays as it is.
TEST_F(CliLogisticsTest, Gs1SeriesCountTheLastNumericElement) {
    const auto run = tool({"-s", "gs1-128", "-t", "(01)09506000134352(21)998", "--count", "3", "-o",
                           at("{index}.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const auto& [file, content] : std::map<std::string, std::string>{
             {"0.png", "0109506000134352" "21998"},
             {"1.png", "0109506000134352" "21999"},
             {"2.png", "0109506000134352" "211000"}}) {
        EXPECT_EQ(code128Bytes(at(file)), content) << file;
    }
}

// Vector documents paint the plan's symbologies as images do: each SVG, rasterised,
// reads as its data.
TEST_F(CliLogisticsTest, VectorDocumentsOfTheLogisticsSymbolsRead) {
    struct Case {
        std::vector<std::string> arguments;
        std::string format;
        std::string data;
    };
    const std::vector<Case> cases = {
        {{"-s", "code128", "-t", "Code 128"}, "Code128", "Code 128"},
        {{"-s", "gs1-128", "-t", "(01)09506000134352(10)AB"}, "Code128", "0109506000134352" "10AB"},
        {{"-s", "itf14", "-t", "1540014128876", "--bearer", "bars"}, "ITF", "15400141288763"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        std::vector<std::string> arguments = c.arguments;
        // At the 150 dpi used for rasterising, 0.5 mm is close to 3 pixels per module, enough for
        // the reader to resolve.
        arguments.insert(arguments.end(), {"--xdim", "0.5mm", "-o", at("label.svg")});
        const auto run = tool(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto raster =
            runCommand({"rsvg-convert", "-d", "150", "-p", "150", "-b", "white", at("label.svg"), "-o", at("label.png")});
        ASSERT_EQ(raster.exitCode, 0) << raster.err;
        EXPECT_EQ(runCommand({"ZXingReader", "-bytes", "-format", c.format, at("label.png")}).out, c.data);
    }
}

}  // namespace
}  // namespace barcode::testing
