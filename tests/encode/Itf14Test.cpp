/*
 * Checks the ITF-14 encoder first by the fields it returns, then through independent readers. The
 * first two tests compare a completed symbol, or a problem with its sentence and position. The
 * oracle tests paint the module string with ModulePng and give the file's path to outside
 * programs, so the bars themselves must carry the data; one also measures their widths in pixels.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "encode/ModuleImage.h"
#include "fixtures/ToolFiles.h"
#include "symbologies/itf14/Itf14.h"

namespace barcode::testing {
namespace {

TEST(Itf14, CompletesOrChecksTheGtin) {
    // Weighted 3, 1, 3 and so on from the left, the thirteen digits sum to 97; 3 more reach 100,
    // hence the final 3.
    const Itf14Encoding completed = encodeItf14("1540014128876");
    ASSERT_FALSE(completed.problem.has_value());
    EXPECT_EQ(completed.symbol.data, "15400141288763");
    EXPECT_EQ(completed.symbol.printed, "15400141288763");
    EXPECT_EQ(encodeItf14("15400141288763").symbol.modules, completed.symbol.modules);
    EXPECT_EQ(completed.symbol.bearers, (Bearers{BearerStyle::Frame, 5}));
    EXPECT_EQ(completed.symbol.unitsPerModule, 2);
}

struct BadCase {
    std::string text;
    Itf14Options options;
    std::string sentence;
    std::size_t position;
};

TEST(Itf14, RefusesWhatIsNoGtin14) {
    const std::vector<BadCase> cases = {
        {"15400141288765", {}, "check digit 5 does not match, expected 3", 14},
        {"154001412887", {}, "12 digits, expected 13 or 14", 0},
        {"15400141288A6", {}, "'A' at position 12 is not a digit", 12},
        {"1540014128876", {.wideHalves = 7}, "a wide element of 7 half narrow elements, expected 4 to 6", 0},
    };
    for (const BadCase& c : cases) {
        const Itf14Encoding encoding = encodeItf14(c.text, c.options);
        ASSERT_TRUE(encoding.problem.has_value()) << c.text;
        EXPECT_EQ(sentence(*encoding.problem), c.sentence);
        EXPECT_EQ(encoding.problem->position, c.position);
        EXPECT_TRUE(encoding.symbol.modules.empty());
    }
}

// The widths of the dark and light runs of one pixel row between the bearer frame's
// sides, quiet zones left out.
std::vector<std::int32_t> symbolRuns(const Png& png, std::uint32_t row) {
    std::vector<std::int32_t> runs;
    std::uint32_t x = 0;
    while (x < png.width) {
        const bool dark = png.pixel(x, row) < 0x80000000U;
        std::uint32_t end = x;
        while (end < png.width && (png.pixel(end, row) < 0x80000000U) == dark) {
            ++end;
        }
        runs.push_back(static_cast<std::int32_t>(end - x));
        x = end;
    }
    // Margin, frame side and quiet zone on each side.
    return runs.size() > 6 ? std::vector<std::int32_t>(runs.begin() + 3, runs.end() - 3) : std::vector<std::int32_t>{};
}

TEST(Itf14Oracles, BothReadersDecodeItAndItMeasuresTwoAndAHalfToOne) {
    const Itf14Encoding encoding = encodeItf14("1540014128876");
    ASSERT_FALSE(encoding.problem.has_value());
    // One pixel a half narrow element: a narrow element of 2 pixels, a wide one of 5.
    const ModulePng png(encoding.symbol, 1);
    const auto zxing = zxingBytes(png.path(), "ITF");
    ASSERT_TRUE(zxing.has_value());
    EXPECT_EQ(zxing->bytes, "15400141288763");
    EXPECT_EQ(zbarRaw(png.path()), "15400141288763");
    const auto image = readPng(png.path());
    ASSERT_TRUE(image.has_value());
    std::map<std::int32_t, int> widths;
    // The bearers are 10 pixels thick, so the image is 100 tall and row 50 crosses the bars, which
    // fill rows 20 to 79.
    for (const std::int32_t run : symbolRuns(*image, image->height / 2)) {
        ++widths[run];
    }
    // Start and stop take 6 narrow elements and one wide, each digit 3 narrow and 2 wide.
    EXPECT_EQ(widths, (std::map<std::int32_t, int>{{2, 6 + 14 * 3}, {5, 1 + 14 * 2}}));
}

TEST(Itf14Oracles, OtherRatiosAndBearersStillRead) {
    // Both ends of the accepted range: against a narrow element of 2 halves, 4 and 6 give 2 to 1
    // and 3 to 1.
    for (const Itf14Options& options : {Itf14Options{.wideHalves = 4, .bearer = BearerStyle::Bars},
                                        Itf14Options{.wideHalves = 6, .bearer = BearerStyle::None}}) {
        const Itf14Encoding encoding = encodeItf14("1540014128876", options);
        ASSERT_FALSE(encoding.problem.has_value());
        const ModulePng png(encoding.symbol, 1);
        const auto zxing = zxingBytes(png.path(), "ITF");
        ASSERT_TRUE(zxing.has_value()) << options.wideHalves;
        EXPECT_EQ(zxing->bytes, "15400141288763");
    }
}

}  // namespace
}  // namespace barcode::testing
