/*
 * Tests drawInterleaved2of5 and interleaved2of5Pattern in three ways: by the calls logged on a
 * RecordingSurface, by the pattern strings, and by rendering PNG images that zbar and zxing read
 * back. The logged tests go through draw, which fills in the renderer and runs the encoder once,
 * and then filter the log by call kind. Parameterised suites pair a table of inputs and expected
 * values with one test body. The expected layout rests on 7 modules per digit plus 8 for start and
 * stop; the module is the area's width divided by that total, rounded down.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "renderer/BarcodeRenderer.h"
#include "catalogue/Symbology.h"
#include "catalogue/TextConstants.h"
#include "support/Decoders.h"
#include "support/RecordingSurface.h"
#include "symbologies/widthratio/Interleaved2of5Patterns.h"

namespace barcode::testing {
namespace {

using Kind = SurfaceCall::Kind;

constexpr ColorRef barColor = 0x00336699;
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// GoogleTest builds a new fixture for each test, so the renderer settings and the call log start
// fresh and no test depends on another's drawing.
class Interleaved2of5Test : public ::testing::Test {
protected:
    void draw(std::string_view text, Rect area) {
        // The encoder takes no arguments and works from these members, so they must be set before
        // the call at the end.
        renderer.surface = &recording;
        renderer.area = area;
        renderer.settings.text = std::string(text);
        renderer.settings.barColor = barColor;
        renderer.drawInterleaved2of5();
    }
    [[nodiscard]] std::vector<SurfaceCall> callsOf(Kind kind) const { return recording.log().ofKind(kind); }
    [[nodiscard]] std::vector<Bar> drawnBars() const { return barsIn(recording.log()); }
    [[nodiscard]] std::vector<std::string> printed() const { return textsIn(recording.log()); }

    BarcodeRenderer renderer;
    RecordingSurface recording;
};

// Sizes are in pixels. barTop and textTop are surface coordinates that already include area.top,
// while leftOffset is relative to area.left and the test adds the two. In OffsetArea the top is 20
// and the bars start a tenth of the height lower, so barTop is 21, yet leftOffset stays 0.
struct GeometryCase {
    // GoogleTest finds this by argument-dependent lookup when it prints the parameter. The name
    // also becomes the test's suffix, so it must be unique within its suite and hold only letters,
    // digits or underscores.
    friend void PrintTo(const GeometryCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    std::string_view text;
    Rect area;
    std::int32_t module;
    std::int32_t fontHeight;
    std::int32_t fontWidth;
    std::int32_t barTop;
    std::int32_t barHeight;
    std::int32_t textTop;
    std::int32_t leftOffset;
};

class Interleaved2of5Geometry : public Interleaved2of5Test, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(Interleaved2of5Geometry, FontBarsAndTextFollowTheModuleWidth) {
    const GeometryCase& c = GetParam();
    draw(c.text, c.area);

    const auto fonts = callsOf(Kind::CreateFont);
    // This has to be an ASSERT, because fonts[0] is read next and an EXPECT would carry on with an
    // empty vector.
    ASSERT_EQ(fonts.size(), 1U);
    EXPECT_EQ(fonts[0].font.height, c.fontHeight);
    EXPECT_EQ(fonts[0].font.width, c.fontWidth);
    EXPECT_EQ(fonts[0].text, fontFace);

    const auto bars = callsOf(Kind::FillRect);
    ASSERT_FALSE(bars.empty());
    const std::int32_t left = c.area.left + c.leftOffset;
    EXPECT_EQ(bars.front().x, left);
    EXPECT_EQ(bars.front().width, c.module);
    for (const SurfaceCall& bar : bars) {
        EXPECT_EQ(bar.y, c.barTop);
        EXPECT_EQ(bar.height, c.barHeight);
        EXPECT_EQ(bar.color, barColor);
    }
    // An odd text gains one leading filler digit, so "12345" counts as 5 + 1 = 6 digits and 7 * 6
    // + 8 = 50 modules.
    const std::size_t digits = c.text.size() + c.text.size() % 2;
    const auto symbolModules = static_cast<std::int32_t>(7 * digits + 8);
    // The stop pattern ends in a bar, so the right edge of the last bar checks the width of the
    // whole symbol, spaces included.
    EXPECT_EQ(bars.back().x + bars.back().width, left + symbolModules * c.module);

    // Each digit of a pair stands under its half: 7 modules apart, 14 per pair.
    const auto texts = callsOf(Kind::DrawText);
    ASSERT_EQ(texts.size(), digits);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The start pattern takes 4 modules, hence the 4 before the first digit.
        EXPECT_EQ(texts[i].x, left + (4 + 7 * static_cast<std::int32_t>(i)) * c.module) << "digit " << i;
        EXPECT_EQ(texts[i].y, c.textTop) << "digit " << i;
    }
}

// TenDigits spans 78 modules: 300 / 78 gives module 3, the spare 66 pixels halve to an offset of
// 33, and the font is 6 * 3 high and 4 * 3 wide. Bars start at 80 / 10 = 8 and are 9 * 80 / 10 - 8
// * 3 = 48 high, which puts the text at 56. In MinimumArea the rounding shows: 9 * 12 / 10 is 10,
// and less 8 it leaves bars 2 high.
INSTANTIATE_TEST_SUITE_P(
    Cases, Interleaved2of5Geometry,
    ::testing::Values(GeometryCase{"TenDigits", "1234567890", {0, 0, 300, 80}, 3, 18, 12, 8, 48, 56, 33},
                      GeometryCase{"MinimumArea", "1234", {0, 0, 36, 12}, 1, 6, 4, 1, 2, 3, 0},
                      GeometryCase{"OffsetArea", "1234", {10, 20, 46, 32}, 1, 6, 4, 21, 2, 23, 0},
                      GeometryCase{"EmptyText", "", {0, 0, 17, 40}, 2, 12, 8, 4, 20, 24, 0},
                      GeometryCase{"OddLength", "12345", {0, 0, 103, 30}, 2, 12, 8, 3, 11, 14, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Interleaved2of5Test, MakesOneFontAndSelectsThePreviousBack) {
    Font previous;
    // This call is logged too, so it takes index 0 and the encoder's own calls start at index 1.
    recording.selectFont(&previous);
    draw("1234", {0, 0, 36, 12});

    const auto& calls = recording.log().calls;
    // Seven covers the setup call, four opening calls and two closing ones, which keeps the fixed
    // indexes below in range.
    ASSERT_GE(calls.size(), 7U);
    EXPECT_EQ(calls[1].kind, Kind::CreateFont);
    EXPECT_EQ(calls[2].kind, Kind::SelectFont);
    EXPECT_FALSE(calls[2].fontIsNull);
    EXPECT_EQ(calls[3].kind, Kind::SetTextColor);
    EXPECT_EQ(calls[3].color, barColor);
    EXPECT_EQ(calls[4].kind, Kind::SetTransparentText);
    // The earlier font must be selected again before the release, or the surface would be left
    // holding a released font.
    EXPECT_EQ(calls[calls.size() - 2].kind, Kind::SelectFont);
    EXPECT_EQ(calls.back().kind, Kind::ReleaseFont);
    EXPECT_FALSE(calls.back().fontIsNull);
    EXPECT_EQ(recording.selectedFont(), &previous);
}

// Elements alternate bar and space, beginning with a bar; n is one module and w is two. For "12",
// digit 1 is wnnnw and digit 2 is nwnnw. Taking one element from each in turn gives wn, nw, nn,
// nn, ww, which is the middle part of the OneTwo case.
struct ElementCase {
    friend void PrintTo(const ElementCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    std::string_view text;
    std::int32_t module;
    std::string_view elements;  // start, the pairs, stop
};

class Interleaved2of5Elements : public Interleaved2of5Test, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(Interleaved2of5Elements, BarsHaveTheStandardWidths) {
    const ElementCase& c = GetParam();
    // The text length is not rounded up here, so texts in this suite must have an even number of
    // digits.
    const std::int32_t modules = static_cast<std::int32_t>(7 * c.text.size() + 8);
    // The area fits the symbol exactly: no spare width means a left offset of 0, and 12 modules is
    // the least height that draws.
    draw(c.text, {0, 0, modules * c.module, 12 * c.module});
    EXPECT_EQ(drawnBars(), barsOf(c.elements, 0, c.module));
}

// Bars of a pair come from its first digit, the spaces between them from its second.
INSTANTIATE_TEST_SUITE_P(
    Cases, Interleaved2of5Elements,
    ::testing::Values(ElementCase{"StartAndStopOnly", "", 3, "nnnn" "wnn"},
                      ElementCase{"OneTwo", "12", 1, "nnnn" "wnnwnnnnww" "wnn"},
                      ElementCase{"NineZero", "90", 2, "nnnn" "nnwnnwwwnn" "wnn"},
                      ElementCase{"TwoPairs", "3827", 1, "nnnn" "wwwnnnnwnn" "nnwnnnnwww" "wnn"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CleaningCase {
    friend void PrintTo(const CleaningCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    std::string_view text;
    std::string_view encodedAs;
};

class Interleaved2of5Cleaning : public Interleaved2of5Test, public ::testing::WithParamInterface<CleaningCase> {};

TEST_P(Interleaved2of5Cleaning, DrawsAndPrintsTheCleanedDigitsButKeepsTheText) {
    const CleaningCase& c = GetParam();
    const Rect area{0, 0, 200, 300};
    draw(c.text, area);
    // Cleaning has to work on a copy, since the caller's text must come through the drawing
    // unchanged.
    EXPECT_EQ(renderer.settings.text, c.text);
    const auto bars = drawnBars();
    const auto texts = printed();

    // The already clean text is drawn in the same area, so both symbols get the same module and
    // offset. Only x and width are compared, which is why the reference needs no bar colour.
    RecordingSurface reference;
    BarcodeRenderer cleanRenderer;
    cleanRenderer.surface = &reference;
    cleanRenderer.area = area;
    cleanRenderer.settings.text = std::string(c.encodedAs);
    cleanRenderer.drawInterleaved2of5();
    std::vector<Bar> referenceBars;
    for (const SurfaceCall& call : reference.log().ofKind(Kind::FillRect)) {
        referenceBars.push_back({call.x, call.width});
    }
    EXPECT_EQ(bars, referenceBars);

    std::vector<std::string> expectedTexts;
    for (const char digit : c.encodedAs) {
        expectedTexts.emplace_back(1, digit);
    }
    EXPECT_EQ(texts, expectedTexts);
}

// A character that is not a digit turns into 0 in its own place, and an odd length adds a 0 in
// front. "12x45" has five characters, so it becomes 0 followed by 12045. The "\x80" case covers a
// char that is negative where char is signed.
INSTANTIATE_TEST_SUITE_P(Cases, Interleaved2of5Cleaning,
                         ::testing::Values(CleaningCase{"OddGetsLeadingFiller", "123", "0123"},
                                           CleaningCase{"LetterBecomesFiller", "1A", "10"},
                                           CleaningCase{"HighByteBecomesFiller", "7\x80", "70"},
                                           CleaningCase{"OddWithLetter", "12x45", "012045"},
                                           CleaningCase{"SingleNonDigit", "-", "00"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TooSmallCase {
    friend void PrintTo(const TooSmallCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    // Owns its characters because one case builds its text at run time; a string_view would dangle
    // once that temporary string is gone.
    std::string text;
    Rect area;
};

class Interleaved2of5TooSmall : public Interleaved2of5Test, public ::testing::WithParamInterface<TooSmallCase> {};

TEST_P(Interleaved2of5TooSmall, DrawsNothingAndMakesNoFont) {
    draw(GetParam().text, GetParam().area);
    // An empty log means the size check comes before the font is made, so there is nothing to
    // restore or release on this path.
    EXPECT_TRUE(recording.log().calls.empty());
}

// LowForTheModuleWidth shows that the module is not reduced to suit the height: 72 / 36 gives
// module 2, which needs 24 rows, and 23 draws nothing. The long text is filled up to 100002 digits
// and 700022 modules, one more than the width. The last two cases have an extent of 4294967295,
// which does not fit a signed 32-bit value.
INSTANTIATE_TEST_SUITE_P(
    Cases, Interleaved2of5TooSmall,
    ::testing::Values(TooSmallCase{"OnePixelTooNarrow", "1234", {0, 0, 35, 12}},
                      TooSmallCase{"OnePixelTooLow", "1234", {0, 0, 36, 11}},
                      TooSmallCase{"LowForTheModuleWidth", "1234", {0, 0, 72, 23}},
                      TooSmallCase{"ReversedArea", "1234", {36, 12, 0, 0}},
                      TooSmallCase{"LongTextNarrowArea", std::string(100001, '7'), {0, 0, 700021, 100}},
                      TooSmallCase{"WidthBeyond32Bits", "1234", {int32Min, 0, int32Max, 1000}},
                      TooSmallCase{"HeightBeyond32Bits", "1234", {0, int32Min, 1000, int32Max}}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest area whose extent fits 32 bits: 9 x height and the coordinates near the
// lower limit leave no room for 32-bit arithmetic, the layout itself fits.
TEST_F(Interleaved2of5Test, LargestAreaStaysInsideIt) {
    // The extent is -1 - int32Min = 2147483647. With 22 modules for two digits the module is
    // 97612893 and one pixel is spare, so the left offset rounds to 0.
    const Rect area{int32Min, int32Min, -1, -1};
    draw("12", area);

    const std::int64_t extent = int32Max;
    const std::int64_t module = extent / 22;
    const auto fonts = callsOf(Kind::CreateFont);
    ASSERT_EQ(fonts.size(), 1U);
    EXPECT_EQ(fonts[0].font.height, 6 * module);
    EXPECT_EQ(fonts[0].font.width, 4 * module);

    const auto bars = callsOf(Kind::FillRect);
    ASSERT_EQ(bars.size(), 9U);
    EXPECT_EQ(bars.front().x, area.left + (extent - 22 * module) / 2);
    EXPECT_EQ(bars.front().y, area.top + extent / 10);
    EXPECT_EQ(bars.front().height, 9 * extent / 10 - 8 * module);
    // The sum is widened so that the check itself cannot overflow.
    EXPECT_LE(std::int64_t{bars.back().x} + bars.back().width, area.right);
    const auto texts = callsOf(Kind::DrawText);
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_EQ(texts[0].y, std::int64_t{bars.front().y} + bars.front().height);
    EXPECT_LE(std::int64_t{texts[0].y} + fonts[0].font.height, area.bottom);
}

// The 2 of 5 weighting: the wide ones of the first four elements weigh 1, 2, 4 and 7
// and add up to the digit (11 for 0); the fifth makes two wide elements in all.
TEST(Interleaved2of5Pattern, EveryDigitFollowsTheTwoOfFiveWeighting) {
    // The ten ways to pick two of these weights give ten different sums, so the sum together with
    // the count of two wide elements fixes the pattern completely.
    constexpr std::int32_t weights[] = {1, 2, 4, 7, 0};
    BarcodeRenderer renderer;
    // The old content shows that the method replaces the string instead of appending to it.
    std::string pattern = "left over";
    for (std::int32_t digit = 0; digit <= 9; ++digit) {
        renderer.interleaved2of5Pattern(interleaved2of5::digitPatternSelector, digit, pattern);
        ASSERT_EQ(pattern.size(), 5U) << "digit " << digit;
        std::int32_t value = 0;
        std::int32_t wide = 0;
        for (std::size_t j = 0; j < pattern.size(); ++j) {
            const bool isWide = pattern.compare(j, 1, wideElementMark) == 0;
            EXPECT_TRUE(isWide || pattern[j] == '0') << "digit " << digit;
            value += isWide ? weights[j] : 0;
            wide += isWide ? 1 : 0;
        }
        EXPECT_EQ(wide, 2) << "digit " << digit;
        // Only digit 0 needs the remainder: its wide elements weigh 4 + 7 = 11, and 11 % 11 is 0.
        EXPECT_EQ(value % 11, digit) << "digit " << digit;
    }
}

TEST(Interleaved2of5Pattern, UnknownRequestsLeaveAnEmptyPattern) {
    BarcodeRenderer renderer;
    // The first two pairs change the selector for a valid digit; the last two keep selector 1 and
    // step just outside 0 to 9.
    for (const auto& [selector, digit] : {std::pair{2, 1}, std::pair{0, 1}, std::pair{1, -1}, std::pair{1, 10}}) {
        std::string pattern = "left over";
        renderer.interleaved2of5Pattern(selector, digit, pattern);
        EXPECT_TRUE(pattern.empty()) << "selector " << selector << ", digit " << digit;
    }
}


struct DecodeCase {
    friend void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    std::string text;
    std::string decodesAs;
};

// Every text has at least six digits, the shortest Interleaved 2 of 5 symbol zbar reads
// by default. Odd texts decode with their leading filler.
const auto decodeCases = ::testing::Values(DecodeCase{"TenDigits", "1234567890", "1234567890"},
                                           DecodeCase{"SixDigits", "987654", "987654"},
                                           DecodeCase{"RepeatedDigits", "00112233445566778899", "00112233445566778899"},
                                           DecodeCase{"OddLength", "12345", "012345"},
                                           DecodeCase{"OddWithLetter", "12A4567", "01204567"});

// Each parameter joins a text with a module width in pixels. The two aliases below name this same
// class, which gives each decoder its own suite name and so its own list of widths.
class Interleaved2of5RoundTrip : public ::testing::TestWithParam<std::tuple<DecodeCase, std::int32_t>> {
protected:
    [[nodiscard]] RenderedPng render() const {
        return renderToPng(static_cast<std::int32_t>(Symbology::Interleaved2of5), std::get<0>(GetParam()).text,
                           std::get<1>(GetParam()));
    }
};

// The width must be part of the name, because the same text runs once per width; an example is
// TenDigitsModule2.
std::string roundTripName(const ::testing::TestParamInfo<std::tuple<DecodeCase, std::int32_t>>& info) {
    return std::string(std::get<0>(info.param).name) + "Module" + std::to_string(std::get<1>(info.param));
}

using Interleaved2of5ZbarRoundTrip = Interleaved2of5RoundTrip;
using Interleaved2of5ZxingRoundTrip = Interleaved2of5RoundTrip;

TEST_P(Interleaved2of5ZbarRoundTrip, DecodesTheDrawnDigits) {
    const RenderedPng png = render();
    ASSERT_FALSE(png.path().empty());
    EXPECT_EQ(decodeWithZbar(png), (DecodedSymbol{"I2/5", std::get<0>(GetParam()).decodesAs}));
}

TEST_P(Interleaved2of5ZxingRoundTrip, DecodesTheDrawnDigits) {
    const RenderedPng png = render();
    ASSERT_FALSE(png.path().empty());
    // The two decoders name the same symbology differently, I2/5 in zbar and ITF in zxing, so the
    // expected type differs between the tests.
    EXPECT_EQ(decodeWithZxing(png), (DecodedSymbol{"ITF", std::get<0>(GetParam()).decodesAs}));
}

// zbar misreads some symbols of one-pixel modules; the zxing-cpp reader takes them.
INSTANTIATE_TEST_SUITE_P(Cases, Interleaved2of5ZbarRoundTrip, ::testing::Combine(decodeCases, ::testing::Values(2, 3, 4)),
                         roundTripName);
INSTANTIATE_TEST_SUITE_P(Cases, Interleaved2of5ZxingRoundTrip,
                         ::testing::Combine(decodeCases, ::testing::Values(1, 2, 3, 4)), roundTripName);

}  // namespace
}  // namespace barcode::testing
