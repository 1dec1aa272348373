/*
 * Tests the Code 39 drawing at three levels: the calls it makes on a surface, the character table
 * and bar patterns beneath it, and finished PNG images read back by zbar and zxing. The Code39Test
 * fixture points a renderer at a RecordingSurface, calls drawCode39 directly and then compares the
 * logged calls with expected positions, sizes, colours and texts. Parameterised suites derive from
 * that fixture and differ in their case struct. The round trips at the end go through renderToPng
 * instead and use no recording.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "renderer/BarcodeRenderer.h"
#include "catalogue/Symbology.h"
#include "catalogue/TextConstants.h"
#include "support/Decoders.h"
#include "support/RecordingSurface.h"
#include "symbologies/widthratio/Code39Patterns.h"

namespace barcode::testing {
namespace {

using Kind = SurfaceCall::Kind;

// The three colour bytes differ, so a mix-up of channels would show in the recorded colours.
constexpr ColorRef barColor = 0x00996633;
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// A character takes 12 modules and the gap after it one more; start and stop add two characters,
// and the last one has no gap. "ABC" needs 13 * 5 - 1 = 64 modules, the empty text 25.
std::int32_t symbolModules(std::string_view text) { return static_cast<std::int32_t>(13 * (text.size() + 2) - 1); }

// The renderer draws into the recording, and the log keeps growing over the life of a test, so a
// test that draws twice would see the calls of both drawings.
class Code39Test : public ::testing::Test {
protected:
    void draw(std::string_view text, Rect area) {
        renderer.surface = &recording;
        renderer.area = area;
        renderer.settings.text = std::string(text);
        renderer.settings.barColor = barColor;
        renderer.drawCode39();
    }
    [[nodiscard]] std::vector<SurfaceCall> callsOf(Kind kind) const { return recording.log().ofKind(kind); }
    [[nodiscard]] std::vector<std::string> printed() const { return textsIn(recording.log()); }

    BarcodeRenderer renderer;
    RecordingSurface recording;
};

// Expected layout of one area. For "ABCD" in 300 x 80 the symbol has 77 modules, so module = 300 /
// 77 = 3 and the 69 pixels left over give leftOffset 34. The font is 11 x 7 modules. Bars start at
// 80 / 10 = 8 and are 72 - 13 * 3 = 33 high; the text starts at 80 - 330 / 9 = 44, with each
// division rounded down.
struct GeometryCase {
    // GoogleTest finds this function through the argument's type and prints the case name in a
    // failure message instead of the raw bytes of the struct.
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

class Code39Geometry : public Code39Test, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(Code39Geometry, FontBarsAndTextFollowTheModuleWidth) {
    const GeometryCase& c = GetParam();
    draw(c.text, c.area);

    const auto fonts = callsOf(Kind::CreateFont);
    ASSERT_EQ(fonts.size(), 1U);
    EXPECT_EQ(fonts[0].font.height, c.fontHeight);
    EXPECT_EQ(fonts[0].font.width, c.fontWidth);
    EXPECT_EQ(fonts[0].text, fontFace);

    const auto bars = callsOf(Kind::FillRect);
    // Each character has five bars, start and stop included. The assertion is fatal because
    // front() and back() below need a bar to exist.
    ASSERT_EQ(bars.size(), 5 * (c.text.size() + 2));
    const std::int32_t left = c.area.left + c.leftOffset;
    EXPECT_EQ(bars.front().x, left);
    EXPECT_EQ(bars.front().width, c.module);
    for (const SurfaceCall& bar : bars) {
        EXPECT_EQ(bar.y, c.barTop);
        EXPECT_EQ(bar.height, c.barHeight);
        EXPECT_EQ(bar.color, barColor);
    }
    // The right edge of the last bar must close the symbol exactly, which fails if a gap is
    // counted after the stop character or a module is rounded differently along the way.
    EXPECT_EQ(bars.back().x + bars.back().width, left + symbolModules(c.text) * c.module);

    // Each character is printed 2 modules right of its first bar, 13 modules apart.
    const auto texts = callsOf(Kind::DrawText);
    ASSERT_EQ(texts.size(), c.text.size() + 2);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].x, left + (2 + 13 * static_cast<std::int32_t>(i)) * c.module) << "character " << i;
        EXPECT_EQ(texts[i].y, c.textTop) << "character " << i;
    }
}

// The 64 x 40 and 25 x 22 areas are the narrowest and lowest that still hold one-pixel modules. In
// the 51 pixel width one pixel remains, and half of it rounds down to an offset of 0. The last
// case moves the 25 x 22 area to (5, 7), which shows that positions are relative to the area.
INSTANTIATE_TEST_SUITE_P(
    Cases, Code39Geometry,
    ::testing::Values(GeometryCase{"FourCharacters", "ABCD", {0, 0, 300, 80}, 3, 33, 21, 8, 33, 44, 34},
                      GeometryCase{"ExactMinimumWidth", "ABC", {0, 0, 64, 40}, 1, 11, 7, 4, 23, 28, 0},
                      GeometryCase{"MinimumHeight", "", {0, 0, 25, 22}, 1, 11, 7, 2, 6, 10, 0},
                      GeometryCase{"OnePixelLeftOver", "", {0, 0, 51, 44}, 2, 22, 14, 4, 13, 20, 0},
                      GeometryCase{"OffsetArea", "", {5, 7, 30, 29}, 1, 11, 7, 9, 6, 17, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Code39Test, MakesOneFontAndSelectsThePreviousBack) {
    Font previous;
    // This selection is itself recorded as calls[0], so the calls of the drawing begin at index 1.
    recording.selectFont(&previous);
    draw("AB", {0, 0, 51, 22});

    const auto& calls = recording.log().calls;
    // Five calls are read from the front and two from the back; with at least seven the two groups
    // cannot overlap.
    ASSERT_GE(calls.size(), 7U);
    EXPECT_EQ(calls[1].kind, Kind::CreateFont);
    EXPECT_EQ(calls[2].kind, Kind::SelectFont);
    EXPECT_FALSE(calls[2].fontIsNull);
    EXPECT_EQ(calls[3].kind, Kind::SetTextColor);
    EXPECT_EQ(calls[3].color, barColor);
    EXPECT_EQ(calls[4].kind, Kind::SetTransparentText);
    // The old font has to be selected again before the new one is released, so that the surface is
    // not left with a released font selected.
    EXPECT_EQ(calls[calls.size() - 2].kind, Kind::SelectFont);
    EXPECT_EQ(calls.back().kind, Kind::ReleaseFont);
    EXPECT_FALSE(calls.back().fontIsNull);
    EXPECT_EQ(recording.selectedFont(), &previous);
}

// The elements string lists bars and spaces in turn, n for narrow and w for wide, beginning with a
// bar. Nine elements make a character and a single n is the gap to the next, so the string begins
// and ends with the pattern of the asterisk.
struct ElementCase {
    friend void PrintTo(const ElementCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    std::string_view text;
    std::int32_t module;
    std::string_view elements;  // every character followed by its narrow gap
};

class Code39Elements : public Code39Test, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(Code39Elements, BarsHaveTheStandardWidthsAndOneModuleGaps) {
    const ElementCase& c = GetParam();
    // The area is exactly as wide as the symbol and 22 modules high, the least height that fits,
    // so the first bar starts at x = 0 as barsOf is told.
    draw(c.text, {0, 0, symbolModules(c.text) * c.module, 22 * c.module});
    EXPECT_EQ(barsIn(recording.log()), barsOf(c.elements, 0, c.module));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Code39Elements,
    ::testing::Values(ElementCase{"StartAndStopOnly", "", 1, "nwnnwnwnn" "n" "nwnnwnwnn"},
                      ElementCase{"LetterDigitDollar", "A0$", 2,
                                  "nwnnwnwnn" "n" "wnnnnwnnw" "n" "nnnwwnwnn" "n" "nwnwnwnnn" "n" "nwnnwnwnn"},
                      ElementCase{"PlusAndSpace", "+ ", 1, "nwnnwnwnn" "n" "nwnnnwnwn" "n" "nwwnnnwnn" "n" "nwnnwnwnn"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CleaningCase {
    friend void PrintTo(const CleaningCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    std::string_view text;
    std::string_view encodedAs;  // start and stop included
};

class Code39Cleaning : public Code39Test, public ::testing::WithParamInterface<CleaningCase> {};

TEST_P(Code39Cleaning, DrawsAndPrintsTheCleanedCharactersButKeepsTheText) {
    const CleaningCase& c = GetParam();
    const Rect area{0, 0, 400, 400};
    draw(c.text, area);
    EXPECT_EQ(renderer.settings.text, c.text);

    std::vector<std::string> expectedTexts;
    for (const char character : c.encodedAs) {
        // The expected list holds one string for each character, because the drawing prints the
        // characters one by one with separate text calls.
        expectedTexts.emplace_back(1, character);
    }
    EXPECT_EQ(printed(), expectedTexts);

    // The inner characters of encodedAs need no cleaning: drawn as they stand they
    // must give the same bars.
    RecordingSurface reference;
    BarcodeRenderer cleanRenderer;
    cleanRenderer.surface = &reference;
    cleanRenderer.area = area;
    // The renderer adds start and stop itself, so the outer asterisks are taken off first. For
    // "**" this leaves the empty text.
    cleanRenderer.settings.text = std::string(c.encodedAs.substr(1, c.encodedAs.size() - 2));
    cleanRenderer.drawCode39();
    EXPECT_EQ(barsIn(recording.log()), barsIn(reference.log()));
}

INSTANTIATE_TEST_SUITE_P(Cases, Code39Cleaning,
                         ::testing::Values(CleaningCase{"Empty", "", "**"},
                                           CleaningCase{"LowerCase", "abz", "*ABZ*"},
                                           CleaningCase{"OutsideTheTable", ",\t\x80", "*000*"},
                                           CleaningCase{"AsteriskAndPlus", "a*+", "*A*+*"},
                                           CleaningCase{"Mixed", "Code-39 +$/%.", "*CODE-39 +$/%.*"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the ends of the digit and letter ranges, the symbols and a set of bytes that have no
// entry. '@' and '[' are the neighbours of 'A' and 'Z'. 0xB0 and 0xC1 would turn into '0' and 'A'
// if the top bit were dropped, and '\0' would match if a string's terminator were searched too.
TEST(Code39CharacterIndex, FollowsTheRendererTable) {
    struct Entry {
        char character;
        std::int32_t index;
    };
    constexpr Entry entries[] = {
        {'0', 1},  {'9', 10}, {'A', 11}, {'Z', 36}, {'-', 37}, {'%', 38},
        {'$', 39}, {'*', 40}, {'.', 41}, {'/', 42}, {'+', 43}, {' ', 44},
        {',', code39::notEncodable},      {'a', code39::notEncodable},  {'\t', code39::notEncodable},
        {'\x80', code39::notEncodable},   {'\xB0', code39::notEncodable}, {'\xC1', code39::notEncodable},
        {'@', code39::notEncodable},      {'[', code39::notEncodable},  {'\0', code39::notEncodable},
    };
    for (const Entry& entry : entries) {
        EXPECT_EQ(code39::characterIndex(entry.character), entry.index)
            << "byte " << static_cast<int>(static_cast<unsigned char>(entry.character));
    }
    EXPECT_EQ(code39::characterIndex(code39StartStop.front()), 40);
}

// The construction of the character set: the digits' bars follow the 2 of 5 weighting
// (wide bars weigh 1, 2, 4, 7, parity; 0 is 11); the rows below them repeat those bars
// column by column and move the one wide space. $ / + % have narrow bars only and
// three wide spaces.
TEST(Code39Pattern, EveryCharacterFollowsTheStandardConstruction) {
    // The column gives the value of the bars and the row the place of the wide space. 'A' is
    // wnnnnwnnw: bars 0 and 4 are wide, which weighs 1 + 0 and fits column 0, and the wide space
    // is at position 5 as row 1 demands.
    constexpr std::array<std::string_view, 4> rows = {"1234567890", "ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ-. *"};
    constexpr std::array<std::size_t, 4> wideSpaceOfRow = {3, 5, 7, 1};
    constexpr std::array<std::int32_t, 5> barWeights = {1, 2, 4, 7, 0};
    BarcodeRenderer renderer;
    // Nine characters long like a real pattern, so text left in place would pass the size check
    // but not the search for characters other than 0 and 1.
    std::string pattern = "left over";
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            const char character = rows[row][column];
            renderer.code39Pattern(code39::characterIndex(character), pattern);
            ASSERT_EQ(pattern.size(), 9U) << character;
            std::int32_t barValue = 0;
            for (std::size_t bar = 0; bar < 5; ++bar) {
                barValue += pattern[2 * bar] == '1' ? barWeights[bar] : 0;
            }
            // The tenth column stands for 0, whose wide bars weigh 4 + 7 = 11; the remainder by 11
            // makes that 0, just as (9 + 1) % 10 does on the other side.
            EXPECT_EQ(barValue % 11, (column + 1) % 10) << character;
            EXPECT_EQ(pattern.find_first_not_of("01"), std::string::npos) << character;
            for (std::size_t position = 1; position < 9; position += 2) {
                EXPECT_EQ(pattern[position], position == wideSpaceOfRow[row] ? '1' : '0') << character;
            }
        }
    }
    constexpr std::string_view allSpacesWide = "$/+%";
    // Position of the one space that stays narrow, in the order of allSpacesWide: '$' is
    // nwnwnwnnn, with wide spaces at 1, 3 and 5 and the narrow one at 7.
    constexpr std::array<std::size_t, 4> narrowSpaceOf = {7, 5, 3, 1};
    for (std::size_t k = 0; k < allSpacesWide.size(); ++k) {
        const char character = allSpacesWide[k];
        renderer.code39Pattern(code39::characterIndex(character), pattern);
        ASSERT_EQ(pattern.size(), 9U) << character;
        for (std::size_t position = 0; position < 9; ++position) {
            const bool wide = position % 2 == 1 && position != narrowSpaceOf[k];
            EXPECT_EQ(pattern[position], wide ? '1' : '0') << character << " position " << position;
        }
    }
}

// Indexes run from 1 to 44, so 0 and 45 are the nearest values outside. The old content must be
// cleared, or a caller would draw the pattern of an earlier character.
TEST(Code39Pattern, IndexOutsideTheTableLeavesAnEmptyPattern) {
    BarcodeRenderer renderer;
    for (const std::int32_t index : {0, 45, -1, int32Max}) {
        std::string pattern = "left over";
        renderer.code39Pattern(index, pattern);
        EXPECT_TRUE(pattern.empty()) << "index " << index;
    }
}

struct TooSmallCase {
    friend void PrintTo(const TooSmallCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    std::string text;
    Rect area;
};

class Code39TooSmall : public Code39Test, public ::testing::WithParamInterface<TooSmallCase> {};

// The size has to be judged before the first surface call; even a font that is made and released
// again would fail this test.
TEST_P(Code39TooSmall, DrawsNothingAndMakesNoFont) {
    draw(GetParam().text, GetParam().area);
    EXPECT_TRUE(recording.log().calls.empty());
}

// A 128 x 43 area gives modules of 2 pixels, which need 44 rows: the drawing is refused and does
// not fall back to modules of 1 pixel. The 100000 letters need 1300025 pixels, one more than
// given. In the last two cases the extent is 2^32 - 1, which would wrap to -1 in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Code39TooSmall,
    ::testing::Values(TooSmallCase{"OnePixelTooNarrow", "ABC", {0, 0, 63, 22}},
                      TooSmallCase{"OnePixelTooLow", "ABC", {0, 0, 64, 21}},
                      TooSmallCase{"LowForTheModuleWidth", "ABC", {0, 0, 128, 43}},
                      TooSmallCase{"ReversedArea", "ABC", {64, 22, 0, 0}},
                      TooSmallCase{"LongTextNarrowArea", std::string(100000, 'Q'), {0, 0, 1300024, 100}},
                      TooSmallCase{"WidthBeyond32Bits", "ABC", {int32Min, 0, int32Max, 1000}},
                      TooSmallCase{"HeightBeyond32Bits", "ABC", {0, int32Min, 1000, int32Max}}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest area whose extent fits 32 bits: 9 x height, 110 x module and the
// coordinates near the lower limit leave no room for 32-bit arithmetic, the layout
// itself fits.
TEST_F(Code39Test, LargestAreaStaysInsideIt) {
    const Rect area{int32Min, int32Min, -1, -1};
    draw("A", area);

    // -1 minus the lowest 32-bit value is 2147483647. It is held in 64 bits because 9 * extent and
    // 110 * module below exceed the 32-bit range; "A" with start and stop takes 38 modules.
    const std::int64_t extent = int32Max;
    const std::int64_t module = extent / 38;
    const auto fonts = callsOf(Kind::CreateFont);
    ASSERT_EQ(fonts.size(), 1U);
    EXPECT_EQ(fonts[0].font.height, 11 * module);
    EXPECT_EQ(fonts[0].font.width, 7 * module);

    const auto bars = callsOf(Kind::FillRect);
    ASSERT_EQ(bars.size(), 15U);
    EXPECT_EQ(bars.front().x, area.left + (extent - 38 * module) / 2);
    EXPECT_EQ(bars.front().y, area.top + extent / 10);
    EXPECT_EQ(bars.front().height, 9 * extent / 10 - 13 * module);
    EXPECT_LE(std::int64_t{bars.back().x} + bars.back().width, area.right);
    const auto texts = callsOf(Kind::DrawText);
    ASSERT_EQ(texts.size(), 3U);
    EXPECT_EQ(texts[0].y, area.bottom - 110 * module / 9);
    // The text must start at or below the lower end of the bars, even at this scale.
    EXPECT_GE(texts[0].y, std::int64_t{bars.front().y} + bars.front().height);
}

// decodesAs leaves out start and stop, since the readers report only the data between them. It
// holds the cleaned text: capitals for small letters and 0 for characters outside the table.
struct DecodeCase {
    friend void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    std::string text;
    std::string decodesAs;
};

const auto decodeCases = ::testing::Values(DecodeCase{"Digits", "0123456789", "0123456789"},
                                           DecodeCase{"UpperCase", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
                                           DecodeCase{"LowerCase", "barcode", "BARCODE"},
                                           DecodeCase{"Symbols", "A-B.C D$E/F+G%H", "A-B.C D$E/F+G%H"},
                                           DecodeCase{"Mixed", "Code-39 +$/%.", "CODE-39 +$/%."},
                                           DecodeCase{"OutsideTheTable", "A,b\x80", "A0B0"});

class Code39RoundTrip : public ::testing::TestWithParam<std::tuple<DecodeCase, std::int32_t>> {
protected:
    [[nodiscard]] RenderedPng render() const {
        return renderToPng(static_cast<std::int32_t>(Symbology::Code39), std::get<0>(GetParam()).text,
                           std::get<1>(GetParam()));
    }
};

// Joins case and module size, as in DigitsModule2. GoogleTest needs names that are unique within a
// suite and made of letters, digits and underscores.
std::string roundTripName(const ::testing::TestParamInfo<std::tuple<DecodeCase, std::int32_t>>& info) {
    return std::string(std::get<0>(info.param).name) + "Module" + std::to_string(std::get<1>(info.param));
}

using Code39ZbarRoundTrip = Code39RoundTrip;
using Code39ZxingRoundTrip = Code39RoundTrip;

// The two round-trip suites are aliases of one fixture class. The separate names let each be
// instantiated with its own list of module sizes.
TEST_P(Code39ZbarRoundTrip, DecodesTheDrawnCharacters) {
    const RenderedPng png = render();
    // Without an image there is nothing to decode, so the test ends here before a reader is
    // started.
    ASSERT_FALSE(png.path().empty());
    EXPECT_EQ(decodeWithZbar(png), (DecodedSymbol{"CODE-39", std::get<0>(GetParam()).decodesAs}));
}

TEST_P(Code39ZxingRoundTrip, DecodesTheDrawnCharacters) {
    const RenderedPng png = render();
    ASSERT_FALSE(png.path().empty());
    EXPECT_EQ(decodeWithZxing(png), (DecodedSymbol{"Code39", std::get<0>(GetParam()).decodesAs}));
}

// zbar misreads some symbols of one-pixel modules; the zxing-cpp reader takes them.
INSTANTIATE_TEST_SUITE_P(Cases, Code39ZbarRoundTrip, ::testing::Combine(decodeCases, ::testing::Values(2, 3, 4)),
                         roundTripName);
// Six texts at four module sizes give 24 tests here, against 18 for zbar.
INSTANTIATE_TEST_SUITE_P(Cases, Code39ZxingRoundTrip, ::testing::Combine(decodeCases, ::testing::Values(1, 2, 3, 4)),
                         roundTripName);

}  // namespace
}  // namespace barcode::testing
