/*
 * Runs the command-line tool as a child process and judges it from outside: by its exit code, its
 * two output streams, the files it leaves and what the ZBar and ZXing readers make of the images.
 * Each test of the tool builds an argument list, runs it through the fixture and then looks into a
 * scratch folder, which the checks of a folder's whole contents need to be empty at the start. SVG
 * pages are compared box by box, and rasterised before a reader sees them. The tests at the end
 * leave the tool out: they give rendered symbols to both readers, and write PNG files from an
 * image filled with a known pattern.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "OutputFile.h"
#include "output/PngWriter.h"
#include "catalogue/Symbology.h"
#include "catalogue/SymbologyRecord.h"
#include "fixtures/Decoders.h"
#include "fixtures/ToolFiles.h"
#include "fixtures/VectorFiles.h"
#include "surface/raster/RasterImage.h"

namespace barcode::testing {
namespace {

namespace fs = std::filesystem;

// Works out the thirteenth digit from the data digits, independently of the tool, so that a series
// can be checked against it. For 400638133393 the digits of weight 1 add up to 20 and those of
// weight 3 to 23, so the sum is 20 + 69 = 89 and the check digit is 1.
char ean13CheckDigit(const std::string& twelveDigits) {
    int sum = 0;
    for (std::size_t i = 0; i < twelveDigits.size(); ++i) {
        // The weights alternate from the left, which is right only for exactly twelve digits: with
        // an odd number of them the 1s and 3s would have to change places.
        sum += (twelveDigits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    }
    // The outer remainder is for sums that are multiples of ten: 400638133390 gives 80, and
    // without it 10 - 0 would yield the character after '9' instead of '0'.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// GoogleTest constructs a new fixture object for every test, so tests may use the same file names
// without meeting each other's output.
class CliTest : public ::testing::Test {
protected:
    // Takes the list by value because the program's path is inserted in front: a caller can pass
    // the same vector again, as the tests that run a command twice do.
    static CommandResult tool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), BARCODE_RENDER_TOOL);
        return runCommand(arguments);
    }

    // Only joins the name to the folder and creates nothing, so the name may also hold a subfolder
    // or a placeholder for the tool to fill in, as in "out/{text}.png".
    std::string at(std::string_view name) const { return (folder_ / name).string(); }

    // Tests compare the complete list of entries here, so a helper that puts a file of its own
    // into this folder would make them fail.
    ScratchDirectory folder_;
};

TEST_F(CliTest, UpcAWithMarginIsTheDrawingPlusMarginAndScans) {
    const auto run = tool({"-s", "upca", "-t", "12345678901", "--size", "250x60", "--margin", "20", "-o", at("a.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto png = readPng(at("a.png"));
    ASSERT_TRUE(png);
    // The margin is added on both sides, 250 + 2 * 20 = 290. The symbol is 109 pixels wide at one
    // pixel per module, so 250 fits it at two, 218, and leaves 32; the quiet zones need only 8
    // more, so the page does not grow for them.
    EXPECT_EQ(png->width, 290u) << "the 32 pixels the drawing leaves over already hold UPC-A's quiet zones";
    EXPECT_EQ(png->height, 100u);
    const auto zbar = decodeWithZbar(at("a.png"));
    ASSERT_TRUE(zbar);
    // The tool was given eleven digits; the twelfth, 2, is the check digit it added.
    EXPECT_EQ(zbar->text, "123456789012");
    EXPECT_EQ(decodeWithZxing(at("a.png")), (DecodedSymbol{"UPC-A", "123456789012"}));
    EXPECT_EQ(entriesOf(folder_.path()), std::set<std::string>{"a.png"}) << "no temporary file stays";
}

// The colours of the pixels across the middle of the image, where only bars and the
// background are.
std::set<std::uint32_t> middleRowColours(const Png& png) {
    // The row at half the height must miss the text, or the digits' pixels would join the set.
    // Values are 0xRRGGBBAA, so the set is sorted by red first and alpha last.
    std::set<std::uint32_t> colours;
    for (std::uint32_t x = 0; x < png.width; ++x) {
        colours.insert(png.pixel(x, png.height / 2));
    }
    return colours;
}

// A series takes the layout options: every file is turned, its resolution kept.
TEST_F(CliTest, ASeriesOfTurnedLabelsKeepsItsResolution) {
    const std::vector<std::string> common = {"-s", "ean13", "-t", "400638133393", "--xdim", "0.33mm", "--dpi", "300"};
    std::vector<std::string> upright = common;
    upright.insert(upright.end(), {"-o", at("upright.png")});
    ASSERT_EQ(tool(upright).exitCode, 0);
    std::vector<std::string> series = common;
    // The series also drops the text while the upright label keeps it, so the size comparison
    // below holds only if leaving the text out does not shrink the page.
    series.insert(series.end(), {"--count", "2", "--rotate", "90", "--text-position", "none", "-o", at("{index}.png")});
    const auto run = tool(series);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto uprightHeader = readPngHeader(at("upright.png"));
    ASSERT_TRUE(uprightHeader);
    for (const char* name : {"0.png", "1.png"}) {
        SCOPED_TRACE(name);
        // Height and width are given in swapped order on purpose: a quarter turn exchanges the
        // sides.
        EXPECT_EQ(readPngHeader(at(name)), (PngHeader{uprightHeader->height, uprightHeader->width}));
        // pHYs is the PNG chunk that records the pixel density. Only its presence is checked, not
        // the values in it.
        EXPECT_NE(fileBytes(at(name)).find("pHYs"), std::string::npos);
    }
    const auto second = decodeWithZbar(at("1.png"));
    ASSERT_TRUE(second);
    // The second number is 400638133394. Its last data digit has weight 3, so the sum rises from
    // 89 to 92 and the check digit becomes 8.
    EXPECT_EQ(second->text, "4006381333948");

}

// The SVG page of a turned symbol: its sides swapped, every box where the quarter turn
// carries the upright page's, and readers read it once rasterised.
TEST_F(CliTest, AQuarterTurnedSvgPageIsTheUprightPageTurned) {
    const std::vector<std::string> common = {"-s", "ean13", "-t", "400638133393", "--xdim", "0.33mm"};
    std::vector<std::string> upright = common;
    upright.insert(upright.end(), {"-o", at("upright.svg")});
    std::vector<std::string> turned = common;
    turned.insert(turned.end(), {"--rotate", "90", "-o", at("turned.svg")});
    ASSERT_EQ(tool(upright).exitCode, 0);
    ASSERT_EQ(tool(turned).exitCode, 0);
    const auto before = svgShapes(readWholeFile(at("upright.svg")));
    const auto after = svgShapes(readWholeFile(at("turned.svg")));
    ASSERT_TRUE(before && after);
    EXPECT_DOUBLE_EQ(after->pageWidth, before->pageHeight);
    EXPECT_DOUBLE_EQ(after->pageHeight, before->pageWidth);
    ASSERT_FALSE(before->boxes.empty());
    ASSERT_EQ(after->boxes.size(), before->boxes.size());
    ASSERT_EQ(after->curvedFills, before->curvedFills);
    // Boxes are paired by index, so the turned page must list them in the same order as the
    // upright one.
    for (std::size_t i = 0; i < before->boxes.size(); ++i) {
        const FilledBox& box = before->boxes[i];
        const FilledBox& moved = after->boxes[i];
        // A clockwise quarter turn takes the point (x, y) to (page height - y, x). On a page 30
        // high, a box with left 5, right 6, top 2 and bottom 20 moves to left 10, right 28, top 5
        // and bottom 6; the old bottom edge becomes the new left one.
        EXPECT_NEAR(moved.left, before->pageHeight - box.bottom, 1e-9) << i;
        EXPECT_NEAR(moved.right, before->pageHeight - box.top, 1e-9) << i;
        EXPECT_NEAR(moved.top, box.left, 1e-9) << i;
        EXPECT_NEAR(moved.bottom, box.right, 1e-9) << i;
    }
    // The readers take pixels, not vector pages. At 300 dots per inch a module of 0.33 mm is about
    // 3.9 pixels wide.
    const auto raster = runCommand({"rsvg-convert", "-d", "300", "-p", "300", at("turned.svg"), "-o", at("turned.png")});
    ASSERT_EQ(raster.exitCode, 0) << raster.err;
    EXPECT_EQ(decodeWithZbar(at("turned.png")), (DecodedSymbol{"EAN-13", "4006381333931"}));
    const auto zxing = decodeWithZxing(at("turned.png"));
    ASSERT_TRUE(zxing);
    EXPECT_EQ(zxing->text, "4006381333931");
}

// The layout options reach vector pages: no glyph outlines without text, every bar
// exactly the reduction narrower, half of it off either edge, on a page of the same
// size; both readers read the page rasterised.
TEST_F(CliTest, VectorPagesTakeTheLayoutOptions) {
    const std::vector<std::string> common = {"-s", "code39", "-t", "ABC", "--xdim", "0.33mm"};
    // Draws the common symbol with extra options and returns the shapes on its page. The exit code
    // is checked with EXPECT because ASSERT can only be used in a function that returns nothing; a
    // page that cannot be parsed stops the test at the ASSERT after the three calls.
    const auto shapesOf = [&](std::vector<std::string> extra, const std::string& name) {
        std::vector<std::string> arguments = common;
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.insert(arguments.end(), {"-o", at(name)});
        EXPECT_EQ(tool(arguments).exitCode, 0) << name;
        return svgShapes(readWholeFile(at(name)));
    };
    const auto fixed = shapesOf({}, "fixed.svg");
    const auto bare = shapesOf({"--text-position", "none"}, "bare.svg");
    const auto reduced = shapesOf({"--bar-reduction", "0.05mm"}, "reduced.svg");
    ASSERT_TRUE(fixed && bare && reduced);
    EXPECT_GT(fixed->curvedFills, 0);
    EXPECT_EQ(bare->curvedFills, 0);
    // Keeps only the black boxes, so that a background box, which no bar reduction narrows, does
    // not enter the comparison.
    const auto bars = [](const DocumentShapes& shapes) {
        std::vector<FilledBox> dark;
        std::copy_if(shapes.boxes.begin(), shapes.boxes.end(), std::back_inserter(dark),
                     [](const FilledBox& box) { return box.color == 0x000000; });
        return dark;
    };
    const auto nominalBars = bars(*fixed);
    const auto reducedBars = bars(*reduced);
    ASSERT_FALSE(nominalBars.empty());
    // Equal counts are required before the loop, which uses one index for both lists.
    ASSERT_EQ(reducedBars.size(), nominalBars.size());
    EXPECT_DOUBLE_EQ(reduced->pageWidth, fixed->pageWidth);
    EXPECT_DOUBLE_EQ(reduced->pageHeight, fixed->pageHeight);
    // The same length as the option above, in millimetres like the boxes. A bar from 1.00 to 1.33
    // must become one from 1.025 to 1.305: 0.28 wide, with its centre where it was.
    const double reduction = 0.05;
    for (std::size_t i = 0; i < nominalBars.size(); ++i) {
        EXPECT_NEAR(nominalBars[i].width() - reducedBars[i].width(), reduction, 1e-9) << i;
        EXPECT_NEAR(reducedBars[i].left, nominalBars[i].left + reduction / 2, 1e-9) << i;
        EXPECT_NEAR(reducedBars[i].right, nominalBars[i].right - reduction / 2, 1e-9) << i;
    }
    const auto raster = runCommand({"rsvg-convert", "-d", "300", "-p", "300", at("reduced.svg"), "-o", at("r.png")});
    ASSERT_EQ(raster.exitCode, 0) << raster.err;
    EXPECT_EQ(decodeWithZbar(at("r.png")), (DecodedSymbol{"CODE-39", "ABC"}));
    const auto zxing = decodeWithZxing(at("r.png"));
    ASSERT_TRUE(zxing);
    EXPECT_EQ(zxing->text, "ABC");
}

TEST_F(CliTest, ColoursReachThePixelsAndTransparencyLeavesTheBackgroundClear) {
    const auto run = tool({"-s", "ean8", "-t", "9638507", "--margin", "5", "--bar-color", "C01020", "--back-color",
                           "F0E0D0", "-o", at("coloured.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto coloured = readPng(at("coloured.png"));
    ASSERT_TRUE(coloured);
    // The six digits of the option followed by FF, full opacity, in the 0xRRGGBBAA order that
    // pixel() returns.
    constexpr std::uint32_t back = 0xF0E0D0FF;
    constexpr std::uint32_t bar = 0xC01020FF;
    EXPECT_EQ(coloured->pixel(0, 0), back) << "margin";
    // The set must match exactly, so blended pixels at the edges of the bars would fail here too.
    EXPECT_EQ(middleRowColours(*coloured), (std::set<std::uint32_t>{back, bar}));

    ASSERT_EQ(tool({"-s", "ean8", "-t", "9638507", "--margin", "5", "--bar-color", "C01020", "--transparent", "-o",
                    at("clear.png")})
                  .exitCode,
              0);
    const auto clear = readPng(at("clear.png"));
    ASSERT_TRUE(clear);
    // The lowest byte is the alpha, and 0 is fully clear; the colour under a clear pixel is left
    // open.
    EXPECT_EQ(clear->pixel(0, 0) & 0xFF, 0u) << "margin";
    const auto clearColours = middleRowColours(*clear);
    ASSERT_EQ(clearColours.size(), 2u);
    EXPECT_TRUE(clearColours.contains(bar));
    // Of the two colours the clear one is expected to sort first. Were the bar colour first
    // instead, its alpha of FF would fail this check.
    EXPECT_EQ(*clearColours.begin() & 0xFF, 0u) << "background";
}

TEST_F(CliTest, TooSmallSizeIsEnlargedNotCut) {
    const auto run = tool({"-s", "upca", "-t", "12345678901", "--size", "50x10", "-o", at("small.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Both sides were too small, 50 against 109 and 10 against 18, and the note names the size
    // used in their place.
    EXPECT_NE(run.err.find("109x18"), std::string::npos) << run.err;
    const auto png = readPng(at("small.png"));
    ASSERT_TRUE(png);
    // At one pixel per module the quiet zones add two pixels on either side, 113 in all; the size
    // in the note does not count them.
    EXPECT_EQ(png->width, 109u + 2 * 2) << "with UPC-A's quiet zones";
    EXPECT_EQ(png->height, 18u);
}

TEST_F(CliTest, BadInputFailsWithOneLineAndLeavesNoFile) {
    // Each entry pairs a command with a part of the message it must give. A single label does not
    // create the folder "missing", although a series makes its own. The QR text is one byte over
    // the limit, so an off-by-one in the capacity check would show.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-s", "nosuch", "-t", "1", "-o", at("x.png")}, "unknown symbology 'nosuch'"},
        {{"-s", "upca", "-t", "1", "--size", "0x-5", "-o", at("x.png")}, "malformed size '0x-5'"},
        {{"-s", "upca", "-t", "1", "--bar-color", "red", "-o", at("x.png")}, "malformed colour 'red'"},
        {{"-s", "upca", "-o", at("x.png")}, "missing -t"},
        {{"-s", "upca", "-t", "1"}, "missing -o"},
        {{"-s", "upca", "-t", "12345678901", "-o", at("missing/x.png")}, "No such file or directory"},
        {{"-s", "upca", "-t", "12345678901", "-o", folder_.path().string()}, "cannot write"},
        {{"-s", "itf", "-t", std::string(100'000, '1'), "-o", at("x.png")}, "larger than"},
        {{"-s", "qr", "-t", "", "-o", at("x.png")}, "the text is empty"},
        {{"-s", "qr", "-t", std::string(2332, 'q'), "-o", at("x.png")},
         "the text of 2332 bytes is too long for QR Code, which holds at most 2331 bytes"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(message);
        const auto run = tool(arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        // The folder is shared by all the cases and never emptied, so a file left by one of them
        // fails every later case as well.
        EXPECT_TRUE(entriesOf(folder_.path()).empty()) << "no file, whole or partial";
    }
}

TEST_F(CliTest, ListShowsTheWholeCatalogue) {
    const auto run = tool({"--list"});
    ASSERT_EQ(run.exitCode, 0);
    // One line per record leaves no room for a heading, and so the first line is already that of
    // upca.
    EXPECT_EQ(lineCount(run.out), symbologyRecords.size());
    const std::string firstLine = run.out.substr(0, run.out.find('\n'));
    EXPECT_NE(firstLine.find("upca"), std::string::npos) << firstLine;
    EXPECT_NE(firstLine.find("UPC-A"), std::string::npos) << firstLine;
    for (const auto name : {"upce", "ean13", "ean8", "itf", "code39", "ean13-prefixed", "code11", "codabar", "msi",
                            "code128", "gs1-128", "itf14"}) {
        // The spaces on both sides make it a match of the whole name: without them "ean13" would
        // also be found in "ean13-prefixed", and "code128" needs its own line, not that of
        // "gs1-128".
        EXPECT_NE(run.out.find(std::string(" ") + name + " "), std::string::npos) << name;
    }
    // The newline ties the number to the start of a line, so a 7 elsewhere in the list does not
    // match.
    const auto seventh = run.out.find("\n 7 ");
    ASSERT_NE(seventh, std::string::npos) << run.out;
    // Starts behind the newline that was found and ends before the next one: with newlines at 100
    // and 130 it takes 29 characters from 101. The ASSERT above must come first, since npos + 1
    // wraps round to 0 and would pick the first line.
    const std::string qrLine = run.out.substr(seventh + 1, run.out.find('\n', seventh + 1) - seventh - 1);
    EXPECT_NE(qrLine.find(" qr "), std::string::npos) << qrLine;
    EXPECT_NE(qrLine.find(" QR Code "), std::string::npos) << qrLine;
}

// Version 3 (29 modules) holds these 36 bytes at level M; with its quiet zone of 4 modules
// on every side, at the default of 4 pixels per module, that is 148 pixels square.
TEST_F(CliTest, QrCodeIsASquareBothReadersRead) {
    const std::string address = "https://id.gs1.org/01/09506000134352";
    const auto run = tool({"-s", "qr", "-t", address, "-o", at("qr.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto png = readPng(at("qr.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 148u);
    EXPECT_EQ(png->height, 148u);
    // The two readers spell the format differently, QR-Code and QRCode, so each needs its own
    // expected value.
    EXPECT_EQ(decodeWithZbar(at("qr.png")), (DecodedSymbol{"QR-Code", address}));
    EXPECT_EQ(decodeWithZxing(at("qr.png")), (DecodedSymbol{"QRCode", address}));
}

// The renderer draws nothing in an area too small for one pixel per module; the tool
// enlarges such a size to that, as it does for the linear symbologies.
TEST_F(CliTest, QrCodeSizeTooSmallIsEnlargedToOnePixelPerModule) {
    const auto run = tool({"-s", "qr", "-t", "https://id.gs1.org/01/09506000134352", "--size", "10x100", "-o",
                           at("small.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Each side is raised on its own: the width of 10 becomes 29 + 2 * 4 = 37, one pixel per
    // module with the quiet zones, while the height of 100 is enough and stays.
    EXPECT_NE(run.err.find("drawn at 37x100"), std::string::npos) << run.err;
    const auto png = readPng(at("small.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 37u);
    EXPECT_EQ(png->height, 100u);
    EXPECT_EQ(decodeWithZxing(at("small.png")), (DecodedSymbol{"QRCode", "https://id.gs1.org/01/09506000134352"}));
}

// The note is for a size the user gave; the size chosen when none is given fits.
TEST_F(CliTest, OnlyASizeGivenIsNotedAsTooSmall) {
    auto run = tool({"-s", "codabar", "-t", "1", "-o", at("default.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto drawn = readPng(at("default.png"));
    ASSERT_TRUE(drawn);

    run = tool({"-s", "codabar", "-t", "1", "--size", "93x150", "-o", at("given.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Only the height is too small here, so the width of 93 returns unchanged. The whole error
    // output is compared, which also rules out a second note.
    EXPECT_EQ(run.err, "barcode-render: note: size 93x150 is too small for this symbol; drawn at 93x198\n");
    const auto given = readPng(at("given.png"));
    ASSERT_TRUE(given);
    EXPECT_EQ(given->height, drawn->height) << "the default is the size the renderer draws";
}

TEST_F(CliTest, CheckJudgesTheTextWithoutDrawing) {
    // reasonPart is a fragment of the expected message and is not looked at when the exit code is
    // 0.
    struct Case {
        std::string symbology;
        std::string text;
        int exitCode;
        std::string reasonPart;
    };
    // Positions count from 1, so the A in 1234567890A is at 11. Lower case passes for code39,
    // where "a,b" is faulted only for its comma. Codabar takes letters at the two ends, as in
    // A40156B, but not the C inside A40C56B. The entry "7" selects a symbology by its number in
    // the list instead of its name.
    const std::vector<Case> cases = {
        {"upca", "12345678901", 0, ""},
        {"upca", "1234567890A", 1, "position 11"},
        {"upca", "1234567890", 1, "expected 11 digits, got 10"},
        {"ean13", "400638133390", 0, ""},
        {"itf", "12a4", 1, "position 3"},
        {"code39", "Code-39 +$/%.", 0, ""},
        {"code39", "a,b", 1, "position 2"},
        {"7", "anything", 0, ""},
        // The symbologies that take any text still say which character they replace.
        {"code11", "123-45", 0, ""},
        {"code11", "12A-45", 1, "position 3"},
        {"codabar", "A40156B", 0, ""},
        {"codabar", "A40C56B", 1, "position 4"},
        {"msi", "8052x", 1, "position 5"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.symbology + " " + testCase.text);
        const auto run = tool({"--check", "-s", testCase.symbology, "-t", testCase.text});
        EXPECT_EQ(run.exitCode, testCase.exitCode);
        if (testCase.exitCode == 0) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(lineCount(run.err), 1u) << run.err;
            EXPECT_NE(run.err.find(testCase.reasonPart), std::string::npos) << run.err;
        }
    }
    // One look after the loop covers all the cases, since nothing is removed in between.
    EXPECT_TRUE(entriesOf(folder_.path()).empty());
}

// A text whose data the symbol would change is refused, with the reason --check gives,
// unless --lenient asks for what the renderer makes of it.
TEST_F(CliTest, InvalidTextIsRefusedOrDrawnWithAWarningWhenLenient) {
    const auto check = tool({"--check", "-s", "upca", "-t", "1234567890A"});
    const std::size_t reasonStart = check.err.find("text '");
    ASSERT_NE(reasonStart, std::string::npos) << check.err;
    // Cuts the reason out of the line, without what stands before it, so that the refusal below
    // can be compared with the words --check really used.
    const std::string reason = check.err.substr(reasonStart, check.err.find('\n') - reasonStart);
    // Without an option the tool must refuse just as it does with --strict, so both go through the
    // same checks.
    for (const std::vector<std::string>& mode : {std::vector<std::string>{}, std::vector<std::string>{"--strict"}}) {
        std::vector<std::string> arguments = {"-s", "upca", "-t", "1234567890A", "-o", at("refused.png")};
        arguments.insert(arguments.end(), mode.begin(), mode.end());
        const auto refused = tool(arguments);
        EXPECT_EQ(refused.exitCode, 1) << refused.err;
        EXPECT_NE(refused.err.find(reason + "; nothing was written"), std::string::npos) << refused.err;
        EXPECT_TRUE(entriesOf(folder_.path()).empty());
    }

    const auto lenient = tool({"-s", "upca", "-t", "1234567890A", "--lenient", "-o", at("lenient.png")});
    ASSERT_EQ(lenient.exitCode, 0) << lenient.err;
    EXPECT_NE(lenient.err.find("warning"), std::string::npos) << lenient.err;
    // The A is replaced by 0, which gives 12345678900. Its weighted sum is 3 * 25 + 20 = 95, so
    // the check digit is 5.
    EXPECT_NE(lenient.err.find("123456789005"), std::string::npos) << "the data actually encoded: " << lenient.err;
    const auto zbar = decodeWithZbar(at("lenient.png"));
    ASSERT_TRUE(zbar);
    EXPECT_EQ(zbar->text, "123456789005");

    const auto code39 = tool({"-s", "code39", "-t", "ab,c", "--lenient", "-o", at("code39.png")});
    ASSERT_EQ(code39.exitCode, 0) << code39.err;
    // The letters are raised to upper case and the comma, which Code 39 lacks, becomes 0.
    EXPECT_NE(code39.err.find("AB0C"), std::string::npos) << code39.err;

    const auto code11 = tool({"-s", "code11", "-t", "12A-45", "--lenient", "-o", at("code11.png")});
    ASSERT_EQ(code11.exitCode, 0) << code11.err;
    EXPECT_NE(code11.err.find("120-45"), std::string::npos) << "the data actually encoded: " << code11.err;
    const auto strictCodabar = tool({"-s", "codabar", "-t", "A40C56B", "--strict", "-o", at("codabar.png")});
    EXPECT_EQ(strictCodabar.exitCode, 1) << strictCodabar.err;
    // Only this one name is checked, because the lenient drawings above are still in the folder.
    EXPECT_FALSE(std::filesystem::exists(at("codabar.png")));
}

// What a user types is what the symbol carries: separators dropped, a number the symbol
// would change refused with its reason and no file, and drawn as before with --lenient.
TEST_F(CliTest, TypedDataIsDrawnAsTypedOrRefusedWithItsReason) {
    // A case with a reason is run twice, first plainly and then with --lenient. In a case without
    // one, lenientData holds what the plain run must draw.
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;        // empty: drawn
        std::string lenientData;   // what --lenient draws; empty: refused even then
    };
    // The eleven digits 40063813339 are filled up with a 0 at the end, and the sum of 80 then
    // gives the check digit 0, hence 4006381333900. The hyphenated number already has its
    // thirteenth digit, which is verified and not added again: 4 matches, 5 is refused.
    const std::vector<Case> cases = {
        {{"-s", "ean13", "-t", "978-1-56581-231-4"}, "", "9781565812314"},
        {{"-s", "ean13", "-t", "978-1-56581-231-5"}, "check digit 5 does not match, expected 4", ""},
        {{"-s", "ean13", "-t", "40063813339"}, "expected 12 digits, got 11", "4006381333900"},
        {{"-s", "code39", "-t", "ship_001"}, "'_' (0x5F) at position 5", "SHIP0001"},
        {{"-s", "ean13", "-t", "400638133393+1x"}, "add-on +1x: 'x' at position 15 is not a digit", "4006381333931"},
    };
    for (const Case& testCase : cases) {
        // Index 3 is the text, so every case has to begin with -s, the symbology and -t, in that
        // order.
        SCOPED_TRACE(testCase.arguments[3]);
        std::vector<std::string> arguments = testCase.arguments;
        arguments.insert(arguments.end(), {"-o", at("typed.png")});
        const auto run = tool(arguments);
        if (testCase.reason.empty()) {
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const auto zbar = decodeWithZbar(at("typed.png"));
            ASSERT_TRUE(zbar);
            EXPECT_EQ(zbar->text, testCase.lenientData);
            // The file has to go before the next case, whose refusal is checked by finding the
            // folder empty.
            std::filesystem::remove(at("typed.png"));
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(testCase.reason), std::string::npos) << run.err;
        EXPECT_TRUE(entriesOf(folder_.path()).empty());
        arguments.push_back("--lenient");
        const auto lenient = tool(arguments);
        if (testCase.lenientData.empty()) {
            EXPECT_EQ(lenient.exitCode, 1) << lenient.err;
            continue;
        }
        ASSERT_EQ(lenient.exitCode, 0) << lenient.err;
        EXPECT_NE(lenient.err.find("warning: "), std::string::npos) << lenient.err;
        const auto zbar = decodeWithZbar(at("typed.png"));
        ASSERT_TRUE(zbar);
        EXPECT_EQ(zbar->text, testCase.lenientData);
        std::filesystem::remove(at("typed.png"));
    }
}

// A series makes the folder its names lead to.
TEST_F(CliTest, Ean13SeriesNamedByTextScansAsConsecutiveNumbers) {
    const auto series = tool({"-s", "ean13", "-t", "400638133390", "--count", "25", "-o", at("out/{text}.png")});
    ASSERT_EQ(series.exitCode, 0) << series.err;
    EXPECT_NE(series.err.find("25 files written to " + at("out")), std::string::npos) << series.err;
    std::set<std::string> expectedNames;
    // Both ends are included, which makes the 25 numbers of --count. Twelve digits do not fit into
    // 32 bits, hence the long long.
    for (long long number = 400638133390; number <= 400638133414; ++number) {
        expectedNames.insert(std::to_string(number) + ".png");
    }
    ASSERT_EQ(entriesOf(folder_ / "out"), expectedNames);
    for (const auto& name : expectedNames) {
        SCOPED_TRACE(name);
        // The name is the data itself, twelve digits before ".png", so a file holding its
        // neighbour's symbol is noticed.
        const std::string data = name.substr(0, 12);
        const auto zbar = decodeWithZbar(folder_ / "out" / name);
        ASSERT_TRUE(zbar);
        EXPECT_EQ(*zbar, (DecodedSymbol{"EAN-13", data + ean13CheckDigit(data)}));
    }
}

TEST_F(CliTest, SeriesNeverReplacesFilesWithoutForce) {
    // Counting keeps the leading zeros, so the names are 0010, 0011 and 0012.
    const std::vector<std::string> arguments = {"-s", "itf", "-t", "0010", "--count", "3", "-o", at("{text}.png")};
    ASSERT_EQ(tool(arguments).exitCode, 0);
    fs::resize_file(folder_ / "0011.png", 0);  // a marker: a replaced file would be whole again

    const auto again = tool(arguments);
    EXPECT_NE(again.exitCode, 0);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
    // The marker is the second name of the series, so this also catches a run that stops replacing
    // at the first file but goes on with the others.
    EXPECT_EQ(fs::file_size(folder_ / "0011.png"), 0u);
    EXPECT_EQ(entriesOf(folder_.path()), (std::set<std::string>{"0010.png", "0011.png", "0012.png"}));

    auto forced = arguments;
    forced.push_back("--force");
    ASSERT_EQ(tool(forced).exitCode, 0);
    EXPECT_TRUE(readPng(folder_ / "0011.png"));
}

TEST_F(CliTest, SeriesNamesStayInsideTheOutputFolder) {
    const fs::path inner = folder_ / "inner";
    fs::create_directory(inner);
    const auto run = tool({"-s", "code39", "-t", "../X", "--count", "2", "-o", (inner / "{text}.png").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The first dot and the slash become underscores, so "../X" can neither climb out of the
    // folder nor start a hidden name. A text that ends in no digit gets the count appended from
    // the second file on, hence X1.
    EXPECT_EQ(entriesOf(inner), (std::set<std::string>{"_._X.png", "_._X1.png"}));
    EXPECT_EQ(entriesOf(folder_.path()), std::set<std::string>{"inner"});

    const auto indexed =
        tool({"-s", "upca", "-t", "1", "--lenient", "--count", "11", "-o", (inner / "n{index}.png").string()});
    ASSERT_EQ(indexed.exitCode, 0) << indexed.err;
    // With eleven files the last index is 10, so every index is written with two digits and the
    // names sort in the order of the series.
    EXPECT_TRUE(fs::exists(inner / "n00.png"));
    EXPECT_TRUE(fs::exists(inner / "n10.png"));
}

TEST_F(CliTest, DashWritesThePngToStandardOutput) {
    const auto run = tool({"-s", "upca", "-t", "12345678901", "--size", "218x60", "-o", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Standard output must hold the PNG alone, since the captured bytes go straight to the
    // decoder.
    const auto png = decodePng(run.out);
    ASSERT_TRUE(png);
    // At 218 the symbol has two pixels per module, and two modules of quiet zone on each of the
    // two sides add 8, for 226 in all.
    EXPECT_EQ(png->width, 218u + 2 * 2 * 2) << "with UPC-A's quiet zones";
    EXPECT_EQ(png->height, 60u);
    EXPECT_TRUE(entriesOf(folder_.path()).empty());
}

TEST(DecodersTest, RenderedSymbolsRoundTripThroughBothDecoders) {
    struct Case {
        Symbology symbology;
        std::string text;
        DecodedSymbol zbar;
        DecodedSymbol zxing;
    };
    // Interleaved 2 of 5 encodes digits in pairs, so 12345 is read back with a 0 in front, and
    // Code 39 returns its letters in upper case.
    const std::vector<Case> cases = {
        {Symbology::UpcA, "12345678901", {"UPC-A", "123456789012"}, {"UPC-A", "123456789012"}},
        {Symbology::Interleaved2of5, "12345", {"I2/5", "012345"}, {"ITF", "012345"}},
        {Symbology::Code39, "Code-39", {"CODE-39", "CODE-39"}, {"Code39", "CODE-39"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        // Declared outside the inner block so that the path outlives the image object and can be
        // looked up after that has been destroyed.
        fs::path kept;
        {
            const auto png = renderToPng(static_cast<std::int32_t>(testCase.symbology), testCase.text, 2);
            ASSERT_FALSE(png.path().empty());
            EXPECT_EQ(decodeWithZbar(png), testCase.zbar);
            EXPECT_EQ(decodeWithZxing(png), testCase.zxing);
            kept = png.path();
        }
        EXPECT_FALSE(fs::exists(kept)) << "the scratch PNG goes with its owner";
    }
}

TEST(DecodersTest, AnImageWithoutSymbolDecodesAsNothing) {
    const auto blank = renderToPng(kSymbologyCount, "1", 2);
    // Without this check a picture that was never made could pass for one without a symbol.
    ASSERT_FALSE(blank.path().empty());
    EXPECT_EQ(decodeWithZbar(blank), std::nullopt);
    EXPECT_EQ(decodeWithZxing(blank), std::nullopt);
}

class PngWriterTest : public ::testing::Test {
protected:
    // Gives every pixel a value that depends on its place, so swapped rows, columns or colour
    // channels would show. Red is the lowest byte and alpha the highest: the pixel at (4, 2) is
    // stored as 0xFF0064A0.
    PngWriterTest() {
        const PixelView view = image_.view();
        for (std::int32_t y = 0; y < view.height; ++y) {
            for (std::int32_t x = 0; x < view.width; ++x) {
                // The largest values are 4 * 40 = 160 and 2 * 50 = 100. An image wider than 7 or
                // higher than 6 would carry over into the next channel, so a larger one needs
                // smaller factors.
                view.row(y)[x] = static_cast<std::uint32_t>(0xFF000000u | (x * 40) | (y * 50) << 8);
            }
        }
    }

    // Members are initialised before the constructor's body runs, so the image already has its
    // size when the pattern is drawn into it.
    RasterImage image_{5, 3};
    ScratchDirectory folder_;
};

TEST_F(PngWriterTest, RowsGoOutAsStored) {
    const auto path = (folder_ / "image.png").string();
    ASSERT_TRUE(writePngFile(path, image_.view()));
    const auto png = readPng(path);
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, 5u);
    ASSERT_EQ(png->height, 3u);
    // The last pixel of the last row depends on every row's length being right. It is read back as
    // 0xRRGGBBAA, the stored bytes in reverse order.
    EXPECT_EQ(png->pixel(4, 2), 0xA06400FFu) << "x * 40 red, y * 50 green";
}

TEST_F(PngWriterTest, FailuresLeaveNothingBehind) {
    // A default image has no pixels; the writer must refuse it before a file appears under the
    // name.
    EXPECT_FALSE(writePngFile((folder_ / "empty.png").string(), RasterImage().view()));
    EXPECT_TRUE(entriesOf(folder_.path()).empty());

    const fs::path full = folder_ / "full";
    // On Linux this device number is that of /dev/full, where every write fails for lack of space.
    // Making the node takes privileges, so elsewhere the rest is skipped, after the checks above
    // have already run.
    if (::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "mknod is not permitted here: " << std::strerror(errno);
    }
    std::FILE* stream = std::fopen(full.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    StreamSink sink(stream);
    // The stream is buffered, so the error may come up only when it is flushed. The result is
    // taken before fclose, which means that writePng itself has to notice the failure.
    const auto result = writePng(sink, image_.view());
    std::fclose(stream);
    EXPECT_FALSE(result);
    EXPECT_NE(result.reason.find("No space left"), std::string::npos) << result.reason;
}

}  // namespace
}  // namespace barcode::testing
