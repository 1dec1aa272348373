/*
 * Checks the retail barcode encoders from the text they are given to the rectangles and digits
 * they draw. EncoderRun sets up a renderer, runs one encoder on a recording surface and keeps
 * both, so a test can compare the text written back with the calls logged. Table-driven tests
 * cover text clean-up, check digits and geometry. Later tests bypass drawing: they call the
 * assemble functions with a pattern provider and compare the resulting strings of '1' (bar) and
 * '0' (space), along with the order in which the provider was asked. The expected numbers are
 * literals, so a change of layout or selector numbering has to be made here as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "renderer/BarcodeRenderer.h"
#include "catalogue/TextConstants.h"
#include "fixtures/RecordingSurface.h"
#include "symbologies/eanupc/Ean13.h"
#include "symbologies/eanupc/Ean8.h"
#include "symbologies/eanupc/UpcA.h"
#include "symbologies/eanupc/UpcE.h"

namespace barcode::testing {
namespace {

using Kind = SurfaceCall::Kind;
using Encoder = void (BarcodeRenderer::*)();

// Runs one encoder directly on a recording surface with a zero-based area.
struct EncoderRun {
    // The renderer is kept after the run because the encoders write the cleaned text back into its
    // settings, and the tests read it from there.
    BarcodeRenderer renderer;
    RecordingSurface surface;

    // The constructor does the whole run, so settings, area and surface must be in place before
    // the encoder is called on its last line. A finished EncoderRun is a result to inspect.
    EncoderRun(Encoder encoder, std::string text, std::int32_t width, std::int32_t height) {
        renderer.settings.text = std::move(text);
        renderer.settings.barColor = 0x0A0B0C;
        renderer.area = Rect{0, 0, width, height};
        // The renderer points at the surface member of this same object. A copied EncoderRun would
        // have a renderer still pointing at the surface of the original, so runs are built in
        // place and not passed around by value.
        renderer.surface = &surface;
        (renderer.*encoder)();
    }

    // Joins the DrawText calls in the order they were logged. The encoders draw one digit per
    // call, so the result is the printed number from left to right, or an empty string when
    // nothing was drawn.
    [[nodiscard]] std::string printed() const {
        std::string out;
        for (const SurfaceCall& call : surface.log().ofKind(Kind::DrawText)) {
            out += call.text;
        }
        return out;
    }
    // Left edges of the drawn digits in drawing order. Comparing the whole vector also checks how
    // many digits were drawn.
    [[nodiscard]] std::vector<std::int32_t> textXs() const {
        std::vector<std::int32_t> xs;
        for (const SurfaceCall& call : surface.log().ofKind(Kind::DrawText)) {
            xs.push_back(call.x);
        }
        return xs;
    }
    // The encoders draw bars as filled rectangles, one for each bar module, so a bar two modules
    // wide shows up here as two entries.
    [[nodiscard]] std::vector<SurfaceCall> bars() const { return surface.log().ofKind(Kind::FillRect); }
};

// ---------------------------------------------------------------------------------------
// Text clean-up and check digits.

struct TextCase {
    Encoder encoder;
    // Raw input, which may be too short, too long or hold characters that are not digits.
    std::string text;
    std::string stored;   // written back to the renderer's text
    std::string printed;  // the digits drawn, check digit included
};

class EanUpcTextTest : public ::testing::TestWithParam<TextCase> {};

// The area of 300 by 100 is large enough for each encoder in the tables, so the digits do get
// drawn. The stored text leaves out the check digit while the printed text includes it, and that
// is why the two are compared separately.
TEST_P(EanUpcTextTest, CleansStoresAndAddsTheCheckDigit) {
    const TextCase& c = GetParam();
    const EncoderRun run(c.encoder, c.text, 300, 100);
    EXPECT_EQ(run.renderer.settings.text, c.stored);
    EXPECT_EQ(run.printed(), c.printed);
}

// Characters that are not digits become '0', short text is filled with zeros on the right, and
// long text is cut to 11 digits. For 12345678901 the digits in odd places sum to 26, times 3 is
// 78, plus 20 for the even places gives 98, so the check digit is 2. The literal "\x80\xFF" "123"
// is split because a hex escape would otherwise take in the digits after it.
INSTANTIATE_TEST_SUITE_P(
    UpcA, EanUpcTextTest,
    ::testing::Values(TextCase{&BarcodeRenderer::drawUpcA, "12345678901", "12345678901", "123456789012"},
                      TextCase{&BarcodeRenderer::drawUpcA, "1234567890123", "12345678901", "123456789012"},
                      TextCase{&BarcodeRenderer::drawUpcA, "1234567890X", "12345678900", "123456789005"},
                      TextCase{&BarcodeRenderer::drawUpcA, "ABCDEFGHIJKLMN", "00000000000", "000000000000"},
                      TextCase{&BarcodeRenderer::drawUpcA, "03600029145", "03600029145", "036000291452"},
                      TextCase{&BarcodeRenderer::drawUpcA, "\x80\xFF" "123", "00123000000", "001230000006"},
                      TextCase{&BarcodeRenderer::drawUpcA, "", "00000000000", "000000000000"}));

// Here the weight 3 falls on the even places, counted from the left: 400638133393 sums to 89, so
// the check digit is 1. A thirteenth digit in the input is dropped and worked out afresh, as
// 4006381333939 shows: its final 9 is printed as 1.
INSTANTIATE_TEST_SUITE_P(
    Ean13, EanUpcTextTest,
    ::testing::Values(TextCase{&BarcodeRenderer::drawEan13, "400638133393", "400638133393", "4006381333931"},
                      TextCase{&BarcodeRenderer::drawEan13, "590123412345", "590123412345", "5901234123457"},
                      TextCase{&BarcodeRenderer::drawEan13, "978020137962", "978020137962", "9780201379624"},
                      TextCase{&BarcodeRenderer::drawEan13, "123456789012", "123456789012", "1234567890128"},
                      TextCase{&BarcodeRenderer::drawEan13, "000000000000", "000000000000", "0000000000000"},
                      TextCase{&BarcodeRenderer::drawEan13, "4006381333939", "400638133393", "4006381333931"},
                      TextCase{&BarcodeRenderer::drawEan13, "4006381A3339", "400638103339", "4006381033398"},
                      TextCase{&BarcodeRenderer::drawEan13, "", "000000000000", "0000000000000"}));

// With 7 data digits the weight 3 is back on the odd places: 9638507 gives 27+6+9+8+15+0+21 = 86,
// so the check digit is 4. The hyphen in 96-8507 turns into a 0 and keeps its place; it is not
// removed.
INSTANTIATE_TEST_SUITE_P(
    Ean8, EanUpcTextTest,
    ::testing::Values(TextCase{&BarcodeRenderer::drawEan8, "9638507", "9638507", "96385074"},
                      TextCase{&BarcodeRenderer::drawEan8, "5512345", "5512345", "55123457"},
                      TextCase{&BarcodeRenderer::drawEan8, "7351353", "7351353", "73513537"},
                      TextCase{&BarcodeRenderer::drawEan8, "1234567", "1234567", "12345670"},
                      TextCase{&BarcodeRenderer::drawEan8, "0000000", "0000000", "00000000"},
                      TextCase{&BarcodeRenderer::drawEan8, "96385079", "9638507", "96385074"},
                      TextCase{&BarcodeRenderer::drawEan8, "96-8507", "9608507", "96085073"},
                      TextCase{&BarcodeRenderer::drawEan8, "", "0000000", "00000000"}));

// The check digit is that of the expanded 11-digit number, not of the 7 digits given. 0425261
// expands to 04210000526, whose weighted sum is 3*13 + 7 = 46, which gives 4.
INSTANTIATE_TEST_SUITE_P(
    UpcE, EanUpcTextTest,
    ::testing::Values(TextCase{&BarcodeRenderer::drawUpcE, "0425261", "0425261", "04252614"},
                      TextCase{&BarcodeRenderer::drawUpcE, "0123456", "0123456", "01234565"},
                      TextCase{&BarcodeRenderer::drawUpcE, "0654321", "0654321", "06543217"},
                      TextCase{&BarcodeRenderer::drawUpcE, "0123453", "0123453", "01234531"},
                      TextCase{&BarcodeRenderer::drawUpcE, "0123454", "0123454", "01234543"},
                      TextCase{&BarcodeRenderer::drawUpcE, "1234567", "1234567", "12345670"},
                      TextCase{&BarcodeRenderer::drawUpcE, "04252619", "0425261", "04252614"},
                      TextCase{&BarcodeRenderer::drawUpcE, "04 5261", "0405261", "04052610"},
                      TextCase{&BarcodeRenderer::drawUpcE, "", "0000000", "00000000"}));

// P is the prefix "20".
INSTANTIATE_TEST_SUITE_P(
    PrefixedEan13, EanUpcTextTest,
    ::testing::Values(TextCase{&BarcodeRenderer::drawPrefixedEan13, "201234567890", "201234567890", "2012345678903"},
                      TextCase{&BarcodeRenderer::drawPrefixedEan13, "123456789012", "201234567890", "2012345678903"},
                      TextCase{&BarcodeRenderer::drawPrefixedEan13, "", "200000000000", "2000000000008"},
                      TextCase{&BarcodeRenderer::drawPrefixedEan13, "2", "202000000000", "2020000000006"},
                      TextCase{&BarcodeRenderer::drawPrefixedEan13, "1220", "201220000000", "2012200000009"},
                      TextCase{&BarcodeRenderer::drawPrefixedEan13, "2199", "202199000000", "2021990000007"},
                      TextCase{&BarcodeRenderer::drawPrefixedEan13, "2012345678905", "201234567890", "2012345678903"}));

// The last of the 7 digits selects where the zeros go back in, and the first digit is carried over
// unchanged. The result has 11 digits and no check digit.
TEST(UpcEExpansion, FollowsTheZeroSuppressionRules) {
    // A last digit of 0, 1 or 2 moves behind the next two digits and is followed by four zeros: 0
    // 42 526 1 becomes 0 42 1 0000 526. With 3, three digits stay in front of five zeros: 0 123
    // 00000 45. With 4, four digits stay: 0 1234 00000 5. The cases for 5 and 9 keep five digits,
    // then four zeros and the last digit itself: 0 12345 0000 5.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0425261", "04210000526"}, {"0123450", "01200000345"}, {"0123453", "01230000045"},
        {"0123454", "01234000005"}, {"0123455", "01234500005"}, {"1654329", "16543200009"},
    };
    for (const auto& [upcE, upcA] : cases) {
        EXPECT_EQ(eanupc::expandUpcE(upcE), upcA) << upcE;
    }
}

// ---------------------------------------------------------------------------------------
// Geometry of the drawing.

struct GeometryCase {
    // Becomes part of the test name through the lambda at the end of the table, so it must be
    // unique there and made of letters, digits and underscores.
    const char* name;
    Encoder encoder;
    std::string text;
    std::int32_t width, height;
    // In each row the font height is 9 times the module width and the font width is half of that,
    // rounded down: 27 and 13 for modules 3 wide.
    std::int32_t fontHeight, fontWidth;
    // Distances in surface units from the top of the area. In each row textTop is barTop plus
    // dataBarHeight, so the digits start where the data bars end, and guard bars reach 5 module
    // widths further down, for example 80 against 70 for modules 2 wide.
    std::int32_t barTop, dataBarHeight, guardBarHeight, textTop;
    // Half of the unused width plus 7 modules of margin. For EAN-13 at width 300 the module is 2,
    // the unused width is 300 - 218 = 82, and 41 + 14 gives 55.
    std::int32_t symbolLeft;  // x of module 0
    std::vector<std::int32_t> textXs;
};

class EanUpcGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

// Checks one run in three steps: the single font created, the position of each digit, then the
// bars against a module width worked out again from the area.
TEST_P(EanUpcGeometryTest, PlacesFontTextAndBars) {
    const GeometryCase& c = GetParam();
    const EncoderRun run(c.encoder, c.text, c.width, c.height);
    const CallLog& log = run.surface.log();

    const auto fonts = log.ofKind(Kind::CreateFont);
    // The checks below index the first entry, so a wrong count has to end the test here.
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].font.height, c.fontHeight);
    EXPECT_EQ(fonts[0].font.width, c.fontWidth);
    EXPECT_EQ(fonts[0].text, fontFace);
    EXPECT_EQ(fonts[0].font.charSet, 1);
    EXPECT_EQ(fonts[0].font.outPrecision, 2);
    EXPECT_EQ(fonts[0].font.clipPrecision, 1);
    EXPECT_EQ(fonts[0].font.weight, 0);
    EXPECT_EQ(fonts[0].font.escapement, 0);
    EXPECT_FALSE(fonts[0].font.italic || fonts[0].font.underline || fonts[0].font.strikeOut);

    EXPECT_EQ(run.textXs(), c.textXs);
    for (const SurfaceCall& text : log.ofKind(Kind::DrawText)) {
        EXPECT_EQ(text.y, c.textTop);
        EXPECT_EQ(text.text.size(), 1u);
    }

    // Whole module width, rounded down. The divisors are the symbol widths plus 7 modules of
    // margin on either side: 67 + 14 = 81 for EAN-8, 51 + 14 = 65 for UPC-E and 95 + 14 = 109 for
    // the others. A new encoder with another width needs its own branch here.
    const std::int32_t m = c.width / (c.encoder == &BarcodeRenderer::drawEan8   ? 81
                                      : c.encoder == &BarcodeRenderer::drawUpcE ? 65
                                                                                : 109);
    const auto bars = run.bars();
    // front() and back() below need at least one bar.
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.front().x, c.symbolLeft);  // every symbol starts with a bar
    for (const SurfaceCall& bar : bars) {
        EXPECT_EQ(bar.y, c.barTop);
        EXPECT_EQ(bar.width, m);
        EXPECT_EQ(bar.color, 0x0A0B0Cu);
        EXPECT_TRUE(bar.height == c.dataBarHeight || bar.height == c.guardBarHeight) << bar.height;
        // Each bar must start on a module boundary counted from the left edge of the symbol;
        // leftover width may shift the symbol as a whole but not the bars within it.
        EXPECT_EQ((bar.x - c.symbolLeft) % m, 0);
    }
    // Both ends of a symbol are guard patterns, so the outermost bars must be the long ones.
    EXPECT_EQ(bars.front().height, c.guardBarHeight);
    EXPECT_EQ(bars.back().height, c.guardBarHeight);
}

// The sizes of 18 high with the least width give modules 1 wide and no leftover. The wider rows
// have leftover to centre: width 217 is one short of 2 * 109 = 218, so the modules stay 1 wide and
// 108 units are shared out as 54 on each side.
INSTANTIATE_TEST_SUITE_P(
    Cases, EanUpcGeometryTest,
    ::testing::Values(
        GeometryCase{"UpcA109x18", &BarcodeRenderer::drawUpcA, "12345678901", 109, 18, 9, 4, 1, 6, 11, 7, 7,
                     {0, 12, 20, 28, 36, 44, 60, 66, 74, 82, 90, 103}},
        GeometryCase{"UpcA250x60", &BarcodeRenderer::drawUpcA, "12345678901", 250, 60, 18, 9, 6, 34, 44, 40, 30,
                     {16, 40, 56, 72, 88, 104, 136, 148, 164, 180, 196, 222}},
        GeometryCase{"Ean13_109x18", &BarcodeRenderer::drawEan13, "400638133393", 109, 18, 9, 4, 1, 6, 11, 7, 7,
                     {0, 11, 18, 25, 32, 39, 46, 58, 65, 72, 79, 86, 93}},
        GeometryCase{"Ean13_300x100", &BarcodeRenderer::drawEan13, "400638133393", 300, 100, 18, 9, 10, 70, 80, 80, 55,
                     {41, 63, 77, 91, 105, 119, 133, 157, 171, 185, 199, 213, 227}},
        GeometryCase{"Ean13_217x100", &BarcodeRenderer::drawEan13, "400638133393", 217, 100, 9, 4, 10, 80, 85, 90, 61,
                     {54, 65, 72, 79, 86, 93, 100, 112, 119, 126, 133, 140, 147}},
        GeometryCase{"Ean8_81x18", &BarcodeRenderer::drawEan8, "9638507", 81, 18, 9, 4, 1, 6, 11, 7, 7,
                     {10, 17, 24, 31, 43, 50, 57, 64}},
        GeometryCase{"Ean8_200x80", &BarcodeRenderer::drawEan8, "9638507", 200, 80, 18, 9, 8, 52, 62, 60, 33,
                     {39, 53, 67, 81, 105, 119, 133, 147}},
        GeometryCase{"Ean8_161x60", &BarcodeRenderer::drawEan8, "9638507", 161, 60, 9, 4, 6, 44, 49, 50, 47,
                     {50, 57, 64, 71, 83, 90, 97, 104}},
        GeometryCase{"UpcE65x18", &BarcodeRenderer::drawUpcE, "0425261", 65, 18, 9, 4, 1, 6, 11, 7, 7,
                     {1, 11, 18, 25, 32, 39, 46, 59}},
        GeometryCase{"UpcE200x100", &BarcodeRenderer::drawUpcE, "0425261", 200, 100, 27, 13, 10, 60, 75, 70, 23,
                     {5, 35, 56, 77, 98, 119, 140, 179}},
        GeometryCase{"UpcE129x60", &BarcodeRenderer::drawUpcE, "0425261", 129, 60, 9, 4, 6, 44, 49, 50, 39,
                     {33, 43, 50, 57, 64, 71, 78, 91}}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return info.param.name; });

// The bars drawn are exactly the bar modules of the module string, one rectangle per
// module, long where a guard is.
TEST(EanUpcBars, FollowTheModuleStringModuleByModule) {
    // Width 81 makes modules 1 wide with module 0 at x = 7, so the module number is simply x - 7.
    const EncoderRun run(&BarcodeRenderer::drawEan8, "9638507", 81, 18);
    BarcodeRenderer renderer;
    // The encoder works out the check digit from 7 digits, while the assemble function is handed
    // all 8, including the final 4.
    const std::string modules = eanupc::assembleEan8(
        "96385074", [&](std::int32_t s, std::int32_t d, std::string& out) { renderer.ean8Pattern(s, d, out); });
    std::string drawn(modules.size(), '0');
    for (const SurfaceCall& bar : run.bars()) {
        const auto module = static_cast<std::size_t>(bar.x - 7);
        // The index must be checked before it is written to. A bar left of the symbol would give a
        // negative number, which turns into a huge unsigned one and fails here too.
        ASSERT_LT(module, drawn.size());
        drawn[module] = '1';
        // The 67 modules are 3 for the start guard, 28 for four digits, 5 for the centre guard, 28
        // for four digits and 3 for the end guard. That puts the guards at 0 to 2, 31 to 35 and 64
        // to 66.
        const bool guard = module <= 2 || (module >= 31 && module <= 35) || module >= 64;
        EXPECT_EQ(bar.height, guard ? 11 : 6) << module;
    }
    EXPECT_EQ(drawn, modules);
    // Module 30 ends digit 3 with a data bar; the centre guard bars are long.
    EXPECT_EQ(modules[30], '1');
    EXPECT_EQ(modules[32], '1');
    EXPECT_EQ(modules[34], '1');
}

// Pins the order of the surface calls: font set-up, digits, bars, then the old font selected again
// before the created one is released, so the surface does not keep a released font selected.
TEST(EanUpcDrawingOrder, TextBeforeBarsThenFontReleased) {
    const EncoderRun run(&BarcodeRenderer::drawUpcA, "12345678901", 250, 60);
    const auto& calls = run.surface.log().calls;
    // Four opening calls and two closing ones are indexed below.
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls[0].kind, Kind::CreateFont);
    EXPECT_EQ(calls[1].kind, Kind::SelectFont);
    EXPECT_FALSE(calls[1].fontIsNull);
    EXPECT_EQ(calls[2].kind, Kind::SetTextColor);
    EXPECT_EQ(calls[2].color, 0x0A0B0Cu);
    EXPECT_EQ(calls[3].kind, Kind::SetTransparentText);
    const auto firstBar = std::find_if(calls.begin(), calls.end(), [](const SurfaceCall& c) { return c.kind == Kind::FillRect; });
    const auto lastText = std::find_if(calls.rbegin(), calls.rend(), [](const SurfaceCall& c) { return c.kind == Kind::DrawText; });
    // The base of a reverse iterator is one past the element it refers to, so the left side is the
    // index of the last text plus 1. Adding 1 on the right makes this a plain comparison of the
    // two indexes.
    EXPECT_LT(lastText.base() - calls.begin(), firstBar - calls.begin() + 1);
    EXPECT_EQ(calls[calls.size() - 2].kind, Kind::SelectFont);
    EXPECT_TRUE(calls[calls.size() - 2].fontIsNull);  // the previous (null) font goes back
    EXPECT_EQ(calls.back().kind, Kind::ReleaseFont);
    EXPECT_FALSE(calls.back().fontIsNull);
    EXPECT_EQ(run.surface.selectedFont(), nullptr);
}

struct TooSmallCase {
    Encoder encoder;
    std::string text;
    std::int32_t width, height;
    // The cleaned text, expected even though nothing is drawn.
    std::string stored;
};

// Each width or height is one below the least that can be drawn, or zero or negative. The text is
// cleaned and stored before the size stops the drawing, and the log must be entirely empty, so not
// even a font may be created.
TEST(EanUpcTooSmall, StoresTheTextAndDrawsNothing) {
    const std::vector<TooSmallCase> cases = {
        {&BarcodeRenderer::drawUpcA, "1234567890123", 108, 100, "12345678901"},
        {&BarcodeRenderer::drawUpcA, "1234567890123", 109, 17, "12345678901"},
        {&BarcodeRenderer::drawEan13, "4006381A33939", 108, 100, "400638103393"},
        {&BarcodeRenderer::drawEan13, "4006381A33939", 109, 17, "400638103393"},
        {&BarcodeRenderer::drawEan8, "96-85074", 80, 100, "9608507"},
        {&BarcodeRenderer::drawEan8, "96-85074", 81, 17, "9608507"},
        {&BarcodeRenderer::drawUpcE, "04252614", 64, 100, "0425261"},
        {&BarcodeRenderer::drawUpcE, "04252614", 65, 17, "0425261"},
        {&BarcodeRenderer::drawPrefixedEan13, "1234", 108, 100, "201234000000"},
        {&BarcodeRenderer::drawUpcA, "1", 0, 0, "10000000000"},
        {&BarcodeRenderer::drawEan13, "1", -500, -500, "100000000000"},
    };
    for (const TooSmallCase& c : cases) {
        const EncoderRun run(c.encoder, c.text, c.width, c.height);
        EXPECT_TRUE(run.surface.log().calls.empty()) << c.text << " " << c.width << "x" << c.height;
        EXPECT_EQ(run.renderer.settings.text, c.stored);
    }
}

// ---------------------------------------------------------------------------------------
// Module strings and pattern providers.

using ProviderCall = std::tuple<std::int32_t, std::int32_t>;

// A provider that forwards to the renderer's and records each call.
struct RecordingProvider {
    // A plain function pointer, which works because the pattern providers of the renderer are
    // static members.
    void (*provider)(std::int32_t, std::int32_t, std::string&);
    // A reference to the vector of the test, so copies of this provider still log to the same
    // place. The vector must outlive them.
    std::vector<ProviderCall>& calls;
    void operator()(std::int32_t selector, std::int32_t digit, std::string& out) const {
        calls.emplace_back(selector, digit);
        provider(selector, digit, out);
    }
};

// The selectors are 5 for the start guard, 7 for the number sets that belong to the leading digit,
// 1, 2 and 3 for a digit in set A, B or C, 4 for the centre and 6 for the end. The number sets are
// asked for again before each of the six left digits, which makes 1 + 12 + 1 + 6 + 1 = 21 calls.
TEST(EanUpcModules, Ean13CallsItsProviderTwentyOneTimesInOrder) {
    std::vector<ProviderCall> calls;
    const std::string modules =
        eanupc::assembleEan13("4006381333931", RecordingProvider{&BarcodeRenderer::ean13Pattern, calls});
    // Leading digit 4: number sets A B A A B B for 0 0 6 3 8 1.
    const std::vector<ProviderCall> expected = {
        {5, 0}, {7, 4}, {1, 0}, {7, 4}, {2, 0}, {7, 4}, {1, 6}, {7, 4}, {1, 3}, {7, 4}, {2, 8},
        {7, 4}, {2, 1}, {4, 0}, {3, 3}, {3, 3}, {3, 3}, {3, 9}, {3, 3}, {3, 1}, {6, 0},
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(modules,
              "101" "0001101" "0100111" "0101111" "0111101" "0001001" "0110011" "01010"
              "1000010" "1000010" "1000010" "1110100" "1000010" "1100110" "101");
}

// The prefixed encoder has a provider of its own. Both must return the same patterns and be asked
// in the same order, so a change to one has to be repeated in the other.
TEST(EanUpcModules, PrefixedEan13UsesItsOwnProviderIdentically) {
    std::vector<ProviderCall> plainCalls;
    std::vector<ProviderCall> prefixedCalls;
    const std::string plain =
        eanupc::assembleEan13("2012345678903", RecordingProvider{&BarcodeRenderer::ean13Pattern, plainCalls});
    const std::string prefixed = eanupc::assembleEan13(
        "2012345678903", RecordingProvider{&BarcodeRenderer::prefixedEan13Pattern, prefixedCalls});
    EXPECT_EQ(prefixed, plain);
    EXPECT_EQ(prefixedCalls, plainCalls);
    EXPECT_EQ(prefixedCalls.size(), 21u);
}

// Selectors are numbered differently for each symbology. Here 4 is the start, 1 a left digit, 3
// the centre, 2 a right digit and 5 the end, so a selector from the EAN-13 test means something
// else in this one.
TEST(EanUpcModules, Ean8CallsItsProviderElevenTimesInOrder) {
    std::vector<ProviderCall> calls;
    const std::string modules =
        eanupc::assembleEan8("96385074", RecordingProvider{&BarcodeRenderer::ean8Pattern, calls});
    const std::vector<ProviderCall> expected = {{4, 0}, {1, 9}, {1, 6}, {1, 3}, {1, 8}, {3, 0},
                                                {2, 5}, {2, 0}, {2, 7}, {2, 4}, {5, 0}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(modules.size(), 67u);
}

// The parities come first, since they decide the selector of each digit: 1 for even, 2 for odd.
// The number system and the check digit get no modules of their own and are carried by the
// parities alone, which leaves 3 + 6*7 + 6 = 51 modules.
TEST(EanUpcModules, UpcECallsItsProviderNineTimesInOrder) {
    std::vector<ProviderCall> calls;
    const std::string modules =
        eanupc::assembleUpcE("04252614", RecordingProvider{&BarcodeRenderer::upcEPattern, calls});
    // Number system 0, check digit 4: parities e o e e o o.
    const std::vector<ProviderCall> expected = {{6, 4}, {3, 0}, {1, 4}, {2, 2}, {1, 5},
                                                {1, 2}, {2, 6}, {2, 1}, {4, 0}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(modules, "101" "0011101" "0010011" "0111001" "0011011" "0101111" "0011001" "010101");
}

// Selectors 3, 5 and 4 are the start, centre and end guards; 1 and 2 are the left and right
// digits. There is no parity request, because the left digits all use one set.
TEST(EanUpcModules, UpcACallsItsProviderInOrder) {
    std::vector<ProviderCall> calls;
    const std::string modules =
        eanupc::assembleUpcA("123456789012", RecordingProvider{&BarcodeRenderer::upcAPattern, calls});
    const std::vector<ProviderCall> expected = {{3, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {5, 0},
                                                {2, 7}, {2, 8}, {2, 9}, {2, 0}, {2, 1}, {2, 2}, {4, 0}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(modules.size(), 95u);
}

// The shorter codes are cut from the front of 13 digits, so their last digit need not be a right
// check digit. The lengths and guards must hold whatever the digits are.
TEST(EanUpcModules, LengthsAndGuards) {
    BarcodeRenderer r;
    const auto upcA = [&](std::int32_t s, std::int32_t d, std::string& o) { r.upcAPattern(s, d, o); };
    const auto ean13 = [&](std::int32_t s, std::int32_t d, std::string& o) { r.ean13Pattern(s, d, o); };
    const auto ean8 = [&](std::int32_t s, std::int32_t d, std::string& o) { r.ean8Pattern(s, d, o); };
    const auto upcE = [&](std::int32_t s, std::int32_t d, std::string& o) { r.upcEPattern(s, d, o); };
    for (const char* digits : {"0000000000000", "9999999999999", "5901234123457", "1234567890128"}) {
        const std::string_view code = digits;
        const std::string a = eanupc::assembleUpcA(code.substr(0, 12), upcA);
        const std::string e13 = eanupc::assembleEan13(code, ean13);
        const std::string e8 = eanupc::assembleEan8(code.substr(0, 8), ean8);
        const std::string e = eanupc::assembleUpcE(code.substr(0, 8), upcE);
        EXPECT_EQ(a.size(), 95u);
        EXPECT_EQ(e13.size(), 95u);
        EXPECT_EQ(e8.size(), 67u);
        EXPECT_EQ(e.size(), 51u);
        for (const std::string* m : {&a, &e13, &e8, &e}) {
            EXPECT_TRUE(m->starts_with("101"));
            EXPECT_EQ(m->find_first_not_of("01"), std::string::npos);
        }
        EXPECT_TRUE(a.ends_with("101"));
        EXPECT_TRUE(e13.ends_with("101"));
        EXPECT_TRUE(e8.ends_with("101"));
        EXPECT_TRUE(e.ends_with("010101"));
    }
}

// A leading 0 selects set A for all six left digits, which are the patterns UPC-A uses, so both
// module strings must be equal.
TEST(EanUpcModules, LeadingZeroEan13IsTheUpcASymbol) {
    BarcodeRenderer r;
    for (const char* upcA : {"036000291452", "123456789012", "000000000000", "999999999993"}) {
        const std::string a = eanupc::assembleUpcA(
            upcA, [&](std::int32_t s, std::int32_t d, std::string& o) { r.upcAPattern(s, d, o); });
        const std::string e = eanupc::assembleEan13(
            std::string("0") + upcA, [&](std::int32_t s, std::int32_t d, std::string& o) { r.ean13Pattern(s, d, o); });
        EXPECT_EQ(a, e) << upcA;
    }
}

TEST(EanUpcModules, UpcENumberSystemOneExchangesEveryParity) {
    BarcodeRenderer r;
    for (std::int32_t check = 0; check <= 9; ++check) {
        std::string system0;
        std::string system1;
        r.upcEPattern(6, check, system0);
        r.upcEPattern(7, check, system1);
        ASSERT_EQ(system0.size(), 6u);
        ASSERT_EQ(system1.size(), 6u);
        for (std::size_t k = 0; k < 6; ++k) {
            // Exactly one of the two may be 'e' at each place: where system 0 has even parity,
            // system 1 has odd, and the other way round.
            EXPECT_NE(system0[k] == 'e', system1[k] == 'e') << check << " " << k;
        }
        // For the remaining selectors just the length is checked, not which parities come back.
        for (std::int32_t selector = 8; selector <= 15; ++selector) {
            std::string other;
            r.upcEPattern(selector, check, other);
            EXPECT_EQ(other.size(), 6u);
        }
    }
}

// One string is reused throughout, starting with text longer than any pattern, so a provider that
// appended or left a tail behind would fail at once.
TEST(EanUpcProviders, ReplaceRatherThanAppend) {
    BarcodeRenderer r;
    std::string out = "previous content";
    r.ean13Pattern(1, 0, out);
    EXPECT_EQ(out, "0001101");
    r.ean13Pattern(2, 0, out);
    EXPECT_EQ(out, "0100111");
    r.ean13Pattern(3, 0, out);
    EXPECT_EQ(out, "1110010");
    r.ean13Pattern(7, 0, out);
    EXPECT_EQ(out, "AAAAAA");
    r.upcAPattern(5, 0, out);
    EXPECT_EQ(out, "01010");
    r.upcEPattern(4, 0, out);
    EXPECT_EQ(out, "010101");
    r.ean8Pattern(3, 0, out);
    EXPECT_EQ(out, "01010");
}

// ---------------------------------------------------------------------------------------
// The prefixed encoder against the plain one.

TEST(PrefixedEan13, EqualsEan13ForPrefixedTextsAndIsAFixedPoint) {
    // These texts already begin with the prefix 20, so the prefixed encoder adds nothing and must
    // log the same calls as the plain one.
    for (const char* text : {"201234567890", "209999999999", "200000000000"}) {
        const EncoderRun plain(&BarcodeRenderer::drawEan13, text, 300, 100);
        const EncoderRun prefixed(&BarcodeRenderer::drawPrefixedEan13, text, 300, 100);
        EXPECT_EQ(prefixed.renderer.settings.text, plain.renderer.settings.text);
        // Equal lengths are required before both logs are walked with one index.
        ASSERT_EQ(prefixed.surface.log().calls.size(), plain.surface.log().calls.size());
        for (std::size_t i = 0; i < plain.surface.log().calls.size(); ++i) {
            const SurfaceCall& a = plain.surface.log().calls[i];
            const SurfaceCall& b = prefixed.surface.log().calls[i];
            EXPECT_EQ(std::tie(a.kind, a.x, a.y, a.width, a.height, a.text),
                      std::tie(b.kind, b.x, b.y, b.width, b.height, b.text));
        }
    }
    // Ten digits plus the prefix fill the 12 places. The stored text then begins with 20, so
    // feeding it back must not add the prefix a second time.
    const EncoderRun first(&BarcodeRenderer::drawPrefixedEan13, "7712345678", 300, 100);
    const EncoderRun again(&BarcodeRenderer::drawPrefixedEan13, first.renderer.settings.text, 300, 100);
    EXPECT_EQ(first.renderer.settings.text, "207712345678");
    EXPECT_EQ(again.renderer.settings.text, first.renderer.settings.text);
    EXPECT_EQ(again.printed(), first.printed());
}

}  // namespace
}  // namespace barcode::testing
