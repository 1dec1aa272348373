/*
 * Checks the bar codes built from narrow and wide elements by drawing them on a surface that
 * records its calls, then comparing the calls with layouts worked out by hand, element patterns
 * and module strings from another encoder. Most groups consist of a case struct, a list of cases
 * and one parameterised test on a shared fixture, which fills in the renderer and calls the
 * encoder directly. The minimum-size group goes through the renderer's draw instead, so that the
 * enlargement of the area is covered too. The tables of Code 39 and Interleaved 2 of 5 are tested
 * on their own against the rules of their construction. At the end, symbols are rendered to PNG
 * and read by two real decoders.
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
#include <utility>
#include <vector>

#include "catalogue/Symbology.h"
#include "catalogue/SymbologyRecord.h"
#include "catalogue/TextConstants.h"
#include "renderer/BarcodeRenderer.h"
#include "fixtures/Decoders.h"
#include "fixtures/RecordingSurface.h"
#include "symbologies/widthratio/Code39Patterns.h"
#include "symbologies/widthratio/Interleaved2of5Patterns.h"

namespace barcode::testing {
namespace {

using Kind = SurfaceCall::Kind;

// Its three colour bytes differ and none is zero, so a default colour or swapped bytes would show
// in the comparisons.
constexpr ColorRef barColor = 0x00996633;
// The two limits build areas whose width or height does not fit 32 bits, and the largest one that
// still does.
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// The encoder of each member of the family.
void drawWith(BarcodeRenderer& renderer, Symbology symbology) {
    // Calls the encoder itself, without the preparation draw does, so the caller must have set
    // surface, area and settings.
    switch (symbology) {
        case Symbology::Interleaved2of5: renderer.drawInterleaved2of5(); break;
        case Symbology::Code39: renderer.drawCode39(); break;
        case Symbology::Symbology8: renderer.drawSymbology8(); break;
        case Symbology::Symbology9: renderer.drawSymbology9(); break;
        case Symbology::Symbology10: renderer.drawSymbology10(); break;
        // FAIL returns from the function it stands in, which works only while this function
        // returns void.
        default: FAIL() << "not a width-ratio symbology: " << static_cast<int>(symbology);
    }
}

// GoogleTest accepts only letters, digits and underscores in test names, so spaces and punctuation
// of the display name are dropped.
std::string nameOf(Symbology symbology) {
    std::string name;
    for (const char c : symbologyRecord(symbology).displayName) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name.push_back(c);
        }
    }
    return name;
}

// Draws on a recording surface as draw would call the encoder: area, surface and
// settings prepared.
class WidthRatioTest : public ::testing::Test {
protected:
    // Sets only what the encoders are given here; all other settings keep their defaults. The
    // renderer points at the fixture's recording, so every call it makes can be read back through
    // callsOf.
    void draw(Symbology symbology, std::string_view text, Rect area) {
        renderer.surface = &recording;
        renderer.area = area;
        renderer.settings.text = std::string(text);
        renderer.settings.barColor = barColor;
        drawWith(renderer, symbology);
    }
    [[nodiscard]] std::vector<SurfaceCall> callsOf(Kind kind) const { return recording.log().ofKind(kind); }

    BarcodeRenderer renderer;
    RecordingSurface recording;
};

// Gives each group the fixture above with its own parameter type. The aliases made from it serve
// as test suite names, and caseName needs a symbology and a name in every Case.
template <class Case>
class WidthRatioCases : public WidthRatioTest, public ::testing::WithParamInterface<Case> {};

// Test names: the symbology's display name and the case's name.
const auto caseName = [](const auto& info) { return nameOf(info.param.symbology) + "_" + std::string(info.param.name); };

// One line per surface call, with every value the encoder chose.
std::string describe(const SurfaceCall& call) {
    // The position, as "x,y", in the form the expected lines use.
    const auto at = [&] { return std::to_string(call.x) + "," + std::to_string(call.y); };
    switch (call.kind) {
        // Height comes before width: "createFont 22x14" is a font 22 high and 14 wide. The face
        // name follows.
        case Kind::CreateFont:
            return "createFont " + std::to_string(call.font.height) + "x" + std::to_string(call.font.width) + " " +
                   call.text;
        // Selecting a null font gets a line of its own, so losing the previous font cannot pass
        // for restoring it.
        case Kind::SelectFont: return call.fontIsNull ? "selectFont null" : "selectFont";
        case Kind::SetTextColor: return "setTextColor " + std::to_string(call.color);
        case Kind::SetTransparentText: return "setTransparentText";
        case Kind::FillRect:
            return "fillRect " + at() + " " + std::to_string(call.width) + "x" + std::to_string(call.height) + " " +
                   std::to_string(call.color);
        case Kind::DrawText: return "drawText " + at() + " " + call.text;
        case Kind::ReleaseFont: return call.fontIsNull ? "releaseFont empty" : "releaseFont";
        // A call of any other kind becomes a line that no expected sequence contains, which makes
        // the comparison fail.
        default: return "unexpected call";
    }
}

// Keeps the order of the log, so comparing two traces checks the sequence of calls as well as
// their values.
std::vector<std::string> traceOf(const CallLog& log) {
    std::vector<std::string> lines;
    for (const SurfaceCall& call : log.calls) {
        lines.push_back(describe(call));
    }
    return lines;
}

struct SequenceCase {
    // GoogleTest finds this overload by argument lookup and prints the case's name in place of the
    // raw bytes of the struct. The other case types do the same.
    friend void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    Symbology symbology;
    std::string_view text;
    Rect area;
    std::vector<std::string> calls;  // what the symbol's standard and the layout give
};

// Endings for the expected lines, each with its leading space. They are initialised at run time in
// order of definition, so both must stay above sequenceCases, which is built from them.
const std::string font = " " + std::string(fontFace);
const std::string bar = " " + std::to_string(barColor);

// Code 39 "A1" at m = 2 in 103 x 50 (font 22 x 14, bars from y 5, 19 high, text at
// y 26); Interleaved 2 of 5 "123", drawn as 0123, at m = 2 in 75 x 40 (left offset 1,
// font 12 x 8, bars from y 4, 20 high, digits at y 24).
const std::vector<SequenceCase> sequenceCases = {
    {"A1", Symbology::Code39, "A1", {0, 0, 103, 50},
     {"createFont 22x14" + font, "selectFont", "setTextColor" + bar, "setTransparentText",
      "fillRect 0,5 2x19" + bar, "fillRect 6,5 2x19" + bar, "fillRect 10,5 4x19" + bar, "fillRect 16,5 4x19" + bar,
      "fillRect 22,5 2x19" + bar, "drawText 4,26 *",
      "fillRect 26,5 4x19" + bar, "fillRect 32,5 2x19" + bar, "fillRect 36,5 2x19" + bar, "fillRect 42,5 2x19" + bar,
      "fillRect 46,5 4x19" + bar, "drawText 30,26 A",
      "fillRect 52,5 4x19" + bar, "fillRect 58,5 2x19" + bar, "fillRect 64,5 2x19" + bar, "fillRect 68,5 2x19" + bar,
      "fillRect 72,5 4x19" + bar, "drawText 56,26 1",
      "fillRect 78,5 2x19" + bar, "fillRect 84,5 2x19" + bar, "fillRect 88,5 4x19" + bar, "fillRect 94,5 4x19" + bar,
      "fillRect 100,5 2x19" + bar, "drawText 82,26 *",
      "selectFont", "releaseFont"}},
    {"OddLength", Symbology::Interleaved2of5, "123", {0, 0, 75, 40},
     {"createFont 12x8" + font, "selectFont", "setTextColor" + bar, "setTransparentText",
      "fillRect 1,4 2x20" + bar, "fillRect 5,4 2x20" + bar,
      "fillRect 9,4 2x20" + bar, "fillRect 15,4 2x20" + bar, "fillRect 19,4 4x20" + bar, "fillRect 25,4 4x20" + bar,
      "fillRect 31,4 2x20" + bar, "drawText 9,24 0", "drawText 23,24 1",
      "fillRect 37,4 2x20" + bar, "fillRect 43,4 4x20" + bar, "fillRect 51,4 2x20" + bar, "fillRect 55,4 2x20" + bar,
      "fillRect 59,4 4x20" + bar, "drawText 37,24 2", "drawText 51,24 3",
      "fillRect 65,4 4x20" + bar, "fillRect 71,4 2x20" + bar,
      "selectFont", "releaseFont"}},
};

using WidthRatioCallSequence = WidthRatioCases<SequenceCase>;

TEST_P(WidthRatioCallSequence, IsExactlyTheStandardSymbolInOrder) {
    const SequenceCase& c = GetParam();
    // Stands for the font the caller had selected. It gives the encoder something to put back at
    // the end.
    Font previous;
    recording.selectFont(&previous);
    // Removes the selection just made from the log, so that the trace starts with the encoder's
    // first call.
    recording.sharedLog()->calls.clear();
    draw(c.symbology, c.text, c.area);

    EXPECT_EQ(traceOf(recording.log()), c.calls);
    // The trace shows only that some font was selected last; this checks that it was the caller's.
    EXPECT_EQ(recording.selectedFont(), &previous);
}

// Names within one suite must be unique. Two cases may share a name only if their symbologies
// differ, because caseName puts the symbology in front.
INSTANTIATE_TEST_SUITE_P(Cases, WidthRatioCallSequence, ::testing::ValuesIn(sequenceCases), caseName);


struct GeometryCase {
    friend void PrintTo(const GeometryCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    Symbology symbology;
    std::string_view text;
    Rect area;
    // Pixels per module; the sizes and positions below follow from it and the area.
    std::int32_t module;
    std::int32_t fontHeight;
    std::int32_t fontWidth;
    // Like textTop and textX, a coordinate on the surface with the area's own offset included.
    // Code 39 in {5, 7, 30, 29} has its bars at 7 + 22 / 10 = 9.
    std::int32_t barTop;
    std::int32_t barHeight;
    std::int32_t textTop;
    // Counted from the left edge of the area, unlike the coordinates above: half of the width the
    // symbol leaves over, rounded down.
    std::int32_t leftOffset;
    // From the left edge of the first bar to the right edge of the last, without any margin.
    std::int32_t symbolModules;
    std::size_t bars;
    std::vector<std::int32_t> textX;  // Code 39: 2 modules right of each character's first
                                      // bar; Interleaved 2 of 5: under each half of a pair;
                                      // the others: a 7-module cell centred under each
                                      // character's own elements
};

using WidthRatioGeometry = WidthRatioCases<GeometryCase>;

TEST_P(WidthRatioGeometry, FontBarsAndTextFollowTheModuleWidth) {
    const GeometryCase& c = GetParam();
    draw(c.symbology, c.text, c.area);

    const auto fonts = callsOf(Kind::CreateFont);
    // Must stop the test on failure, since the next lines read the first element.
    ASSERT_EQ(fonts.size(), 1U);
    EXPECT_EQ(fonts[0].font.height, c.fontHeight);
    EXPECT_EQ(fonts[0].font.width, c.fontWidth);
    EXPECT_EQ(fonts[0].text, fontFace);

    const auto bars = callsOf(Kind::FillRect);
    ASSERT_EQ(bars.size(), c.bars);
    const std::int32_t left = c.area.left + c.leftOffset;
    EXPECT_EQ(bars.front().x, left);
    // Every symbol but MSI's begins with a narrow bar.
    EXPECT_EQ(bars.front().width, c.symbology == Symbology::Symbology10 ? 2 * c.module : c.module);
    // All bars share top, height and colour, so one set of expected values serves for the whole
    // symbol.
    for (const SurfaceCall& bar : bars) {
        EXPECT_EQ(bar.y, c.barTop);
        EXPECT_EQ(bar.height, c.barHeight);
        EXPECT_EQ(bar.color, barColor);
    }
    // The right edge of the last bar shows that the widths in between add up, without listing each
    // bar.
    EXPECT_EQ(bars.back().x + bars.back().width, left + c.symbolModules * c.module);

    const auto texts = callsOf(Kind::DrawText);
    std::vector<std::int32_t> textX;
    for (const SurfaceCall& text : texts) {
        textX.push_back(text.x);
        // The characters stand on one line. The message gives the x position, which tells which of
        // them is off.
        EXPECT_EQ(text.y, c.textTop) << "character at " << text.x;
    }
    EXPECT_EQ(textX, c.textX);
}

// "ABCD" in 300 x 80 shows the arithmetic. With start and stop it has 13 * 6 - 1 = 77 modules, so
// a module is 300 / 77 = 3 pixels and the left offset (300 - 231) / 2 = 34. The font is 11 and 7
// modules, 33 x 21. Bars start at 80 / 10 = 8 and are 72 - 13 * 3 = 33 high; the text is at 80 -
// 330 / 9 = 44. Characters follow every 39 pixels from 34 + 6 = 40.
const std::vector<GeometryCase> geometryCases = {
    {"FourCharacters", Symbology::Code39, "ABCD", {0, 0, 300, 80}, 3, 33, 21, 8, 33, 44, 34, 77, 30,
     {40, 79, 118, 157, 196, 235}},
    {"ExactMinimumWidth", Symbology::Code39, "ABC", {0, 0, 64, 40}, 1, 11, 7, 4, 23, 28, 0, 64, 25,
     {2, 15, 28, 41, 54}},
    {"MinimumHeight", Symbology::Code39, "", {0, 0, 25, 22}, 1, 11, 7, 2, 6, 10, 0, 25, 10, {2, 15}},
    {"OnePixelLeftOver", Symbology::Code39, "", {0, 0, 51, 44}, 2, 22, 14, 4, 13, 20, 0, 25, 10, {4, 30}},
    {"OffsetArea", Symbology::Code39, "", {5, 7, 30, 29}, 1, 11, 7, 9, 6, 17, 0, 25, 10, {7, 20}},
    {"TenDigits", Symbology::Interleaved2of5, "1234567890", {0, 0, 300, 80}, 3, 18, 12, 8, 48, 56, 33, 78, 29,
     {45, 66, 87, 108, 129, 150, 171, 192, 213, 234}},
    {"MinimumArea", Symbology::Interleaved2of5, "1234", {0, 0, 36, 12}, 1, 6, 4, 1, 2, 3, 0, 36, 14, {4, 11, 18, 25}},
    {"OffsetArea", Symbology::Interleaved2of5, "1234", {10, 20, 46, 32}, 1, 6, 4, 21, 2, 23, 0, 36, 14,
     {14, 21, 28, 35}},
    {"EmptyText", Symbology::Interleaved2of5, "", {0, 0, 17, 40}, 2, 12, 8, 4, 20, 24, 0, 8, 4, {}},
    {"OddLength", Symbology::Interleaved2of5, "12345", {0, 0, 103, 30}, 2, 12, 8, 3, 11, 14, 1, 50, 19,
     {9, 23, 37, 51, 65, 79}},
    // Code 11: 0, 9 and - are 6 modules wide, the other characters 7; the symbol is
    // centred over the width 8 (L + 2) - 1 gives it.
    {"ExactMinimum", Symbology::Symbology8, "12", {0, 0, 31, 22}, 1, 11, 7, 2, 6, 10, 0, 31, 12, {8, 16}},
    {"Large", Symbology::Symbology8, "0123-4567", {0, 0, 400, 120}, 4, 44, 28, 12, 56, 72, 30, 85, 33,
     {60, 90, 122, 154, 184, 214, 246, 278, 310}},
    // Codabar: start and stop printed; a text that carries them takes no more than
    // 11 L - 1 modules, one given them may take more, and then the module width follows
    // the symbol.
    {"ExactMinimum", Symbology::Symbology9, "A40156B", {0, 0, 76, 22}, 1, 11, 7, 2, 6, 10, 2, 71, 28,
     {3, 14, 24, 34, 44, 54, 64}},
    {"Large", Symbology::Symbology9, "A40156B", {0, 0, 500, 150}, 6, 66, 42, 15, 57, 77, 37, 71, 28,
     {46, 109, 169, 229, 289, 349, 412}},
    {"WiderThanItsLengthAsks", Symbology::Symbology9, "12345", {10, 5, 460, 200}, 6, 66, 42, 24, 97, 127, 12, 71,
     28, {31, 94, 154, 214, 274, 334, 397}},
    // MSI: 12 modules a digit, the check digit printed after the data.
    {"ExactMinimum", Symbology::Symbology10, "1234", {0, 0, 67, 22}, 1, 11, 7, 2, 6, 10, 0, 67, 23,
     {5, 17, 29, 41, 53}},
    {"Large", Symbology::Symbology10, "80523", {0, 0, 500, 150}, 6, 66, 42, 15, 57, 77, 13, 79, 27,
     {46, 118, 190, 262, 334, 406}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WidthRatioGeometry, ::testing::ValuesIn(geometryCases), caseName);

struct FontCase {
    friend void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    Symbology symbology;
    std::string_view text;
    Rect area;
};

using WidthRatioFont = WidthRatioCases<FontCase>;

// Holds for every symbology, whatever the text: the first and last calls are checked by position
// and the drawing in between is left to the other tests.
TEST_P(WidthRatioFont, MakesOneFontAndSelectsThePreviousBack) {
    Font previous;
    recording.selectFont(&previous);
    draw(GetParam().symbology, GetParam().text, GetParam().area);

    const auto& calls = recording.log().calls;
    // The log is not cleared here, so call 0 is the test's own selection. Four calls of
    // preparation and two of clean-up make seven, the least that the indices below need.
    ASSERT_GE(calls.size(), 7U);
    EXPECT_EQ(calls[1].kind, Kind::CreateFont);
    EXPECT_EQ(calls[2].kind, Kind::SelectFont);
    EXPECT_FALSE(calls[2].fontIsNull);
    EXPECT_EQ(calls[3].kind, Kind::SetTextColor);
    EXPECT_EQ(calls[3].color, barColor);
    EXPECT_EQ(calls[4].kind, Kind::SetTransparentText);
    // The order matters: the previous font is selected back before the encoder's font is released,
    // so a font is not released while still in use.
    EXPECT_EQ(calls[calls.size() - 2].kind, Kind::SelectFont);
    EXPECT_EQ(calls.back().kind, Kind::ReleaseFont);
    EXPECT_FALSE(calls.back().fontIsNull);
    EXPECT_EQ(recording.selectedFont(), &previous);
}

// Each area is the smallest that holds its text at one pixel per module, for example 13 * 4 - 1 =
// 51 for "AB" in Code 39 and 7 * 4 + 8 = 36 for "1234" in Interleaved 2 of 5.
INSTANTIATE_TEST_SUITE_P(Cases, WidthRatioFont,
                         ::testing::Values(FontCase{"Small", Symbology::Code39, "AB", {0, 0, 51, 22}},
                                           FontCase{"Small", Symbology::Interleaved2of5, "1234", {0, 0, 36, 12}},
                                           FontCase{"Small", Symbology::Symbology8, "12", {0, 0, 31, 22}},
                                           FontCase{"Small", Symbology::Symbology9, "A1B", {0, 0, 32, 22}},
                                           FontCase{"Small", Symbology::Symbology10, "1", {0, 0, 31, 22}}),
                         caseName);

// Elements as the standards write them: alternately bar and space from a bar, 'n'
// narrow and 'w' wide.
struct ElementCase {
    friend void PrintTo(const ElementCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    Symbology symbology;
    std::string_view text;
    std::int32_t module;
    std::string_view elements;  // the whole symbol, gaps between characters included
};

// A wide element counts two modules and a narrow one counts one. The Code 39 start character has
// nine elements, three of them wide, so 12 modules; start, gap and stop make 25.
std::int32_t modulesOf(std::string_view elements) {
    std::int32_t modules = 0;
    for (const char element : elements) {
        modules += element == 'w' ? 2 : 1;
    }
    return modules;
}

using WidthRatioElements = WidthRatioCases<ElementCase>;

TEST_P(WidthRatioElements, BarsHaveTheStandardWidths) {
    const ElementCase& c = GetParam();
    // The area is exactly as wide as the symbol, so the first bar must be at x 0. Height 22 per
    // module is what Code 39 needs at least; Interleaved 2 of 5 manages with 12.
    draw(c.symbology, c.text, {0, 0, modulesOf(c.elements) * c.module, 22 * c.module});
    EXPECT_EQ(barsIn(recording.log()), barsOf(c.elements, 0, c.module));
}

// Code 39: one narrow gap after every character. Interleaved 2 of 5: start, the pairs,
// stop; the bars of a pair come from its first digit, the spaces between them from its
// second.
INSTANTIATE_TEST_SUITE_P(
    Cases, WidthRatioElements,
    ::testing::Values(
        ElementCase{"StartAndStopOnly", Symbology::Code39, "", 1, "nwnnwnwnn" "n" "nwnnwnwnn"},
        ElementCase{"LetterDigitDollar", Symbology::Code39, "A0$", 2,
                    "nwnnwnwnn" "n" "wnnnnwnnw" "n" "nnnwwnwnn" "n" "nwnwnwnnn" "n" "nwnnwnwnn"},
        ElementCase{"PlusAndSpace", Symbology::Code39, "+ ", 1,
                    "nwnnwnwnn" "n" "nwnnnwnwn" "n" "nwwnnnwnn" "n" "nwnnwnwnn"},
        ElementCase{"StartAndStopOnly", Symbology::Interleaved2of5, "", 3, "nnnn" "wnn"},
        ElementCase{"OneTwo", Symbology::Interleaved2of5, "12", 1, "nnnn" "wnnwnnnnww" "wnn"},
        ElementCase{"NineZero", Symbology::Interleaved2of5, "90", 2, "nnnn" "nnwnnwwwnn" "wnn"},
        ElementCase{"TwoPairs", Symbology::Interleaved2of5, "3827", 1, "nnnn" "wwwnnnnwnn" "nnwnnnnwww" "wnn"}),
    caseName);

struct CleaningCase {
    friend void PrintTo(const CleaningCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    Symbology symbology;
    std::string_view text;
    // The reference for the bars: drawing this must give the same ones as drawing text.
    std::string_view cleanText;  // needs no cleaning, and draws the same bars
    std::string_view printed;    // every character under the bars
};

using WidthRatioCleaning = WidthRatioCases<CleaningCase>;

TEST_P(WidthRatioCleaning, DrawsAndPrintsTheCleanedCharactersButKeepsTheText) {
    const CleaningCase& c = GetParam();
    // Roomy enough for every case, so a cleaned text that came out longer would still be drawn and
    // show up as a mismatch.
    const Rect area{0, 0, 400, 400};
    draw(c.symbology, c.text, area);
    // Cleaning must work on a copy, since the caller's settings keep the text as given.
    EXPECT_EQ(renderer.settings.text, c.text);

    std::vector<std::string> expectedTexts;
    // The encoders print one character per call, so the expected string is split in the same way.
    for (const char character : c.printed) {
        expectedTexts.emplace_back(1, character);
    }
    EXPECT_EQ(textsIn(recording.log()), expectedTexts);

    // A second renderer and surface draw the clean text, so no state of the first drawing can leak
    // into the reference. It gets no colour, as the two drawings are compared by their bars and
    // not by their full traces.
    RecordingSurface reference;
    BarcodeRenderer cleanRenderer;
    cleanRenderer.surface = &reference;
    cleanRenderer.area = area;
    cleanRenderer.settings.text = std::string(c.cleanText);
    drawWith(cleanRenderer, c.symbology);
    EXPECT_EQ(barsIn(recording.log()), barsIn(reference.log()));
}

// Codabar letters count as start and stop only when the text has one at both ends: "1A2B" does not
// begin with one, so A and B are added and the letters inside become 0, giving A1020B. MSI prints
// its check digit: for 1204 the sum is 8 + 0 + 4 + 1 = 13, so 7 follows. The literal after \x80 is
// split because C would otherwise be read as a further hexadecimal digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, WidthRatioCleaning,
    ::testing::Values(CleaningCase{"Empty", Symbology::Code39, "", "", "**"},
                      CleaningCase{"LowerCase", Symbology::Code39, "abz", "ABZ", "*ABZ*"},
                      CleaningCase{"OutsideTheTable", Symbology::Code39, ",\t\x80", "000", "*000*"},
                      CleaningCase{"AsteriskAndPlus", Symbology::Code39, "a*+", "A*+", "*A*+*"},
                      CleaningCase{"Mixed", Symbology::Code39, "Code-39 +$/%.", "CODE-39 +$/%.", "*CODE-39 +$/%.*"},
                      CleaningCase{"OddGetsLeadingFiller", Symbology::Interleaved2of5, "123", "0123", "0123"},
                      CleaningCase{"LetterBecomesFiller", Symbology::Interleaved2of5, "1A", "10", "10"},
                      CleaningCase{"HighByteBecomesFiller", Symbology::Interleaved2of5, "7\x80", "70", "70"},
                      CleaningCase{"OddWithLetter", Symbology::Interleaved2of5, "12x45", "012045", "012045"},
                      CleaningCase{"SingleNonDigit", Symbology::Interleaved2of5, "-", "00", "00"},
                      CleaningCase{"LetterBecomesFiller", Symbology::Symbology8, "12a4", "1204", "1204"},
                      CleaningCase{"ControlAndHighBytes", Symbology::Symbology8, "\t-\x80", "0-0", "0-0"},
                      CleaningCase{"LowerCaseStartStop", Symbology::Symbology9, "c-$:/.+d", "C-$:/.+D", "C-$:/.+D"},
                      CleaningCase{"GivenStartAndStop", Symbology::Symbology9, "1A2B", "A1020B", "A1020B"},
                      CleaningCase{"StartStopInsideTheData", Symbology::Symbology9, "A1b2C", "A102C", "A102C"},
                      CleaningCase{"OutsideTheSet", Symbology::Symbology9, "D1,\x80" "C", "D100C", "D100C"},
                      CleaningCase{"LetterBecomesFiller", Symbology::Symbology10, "12a4", "1204", "12047"},
                      CleaningCase{"HighByteBecomesFiller", Symbology::Symbology10, "\xB9", "0", "00"}),
    caseName);

struct TooSmallCase {
    friend void PrintTo(const TooSmallCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    Symbology symbology;
    // Owns its characters, unlike the views in the other structs, because some cases build texts
    // of 100000 characters on the spot.
    std::string text;
    Rect area;
};

using WidthRatioTooSmall = WidthRatioCases<TooSmallCase>;

TEST_P(WidthRatioTooSmall, DrawsNothingAndMakesNoFont) {
    draw(GetParam().symbology, GetParam().text, GetParam().area);
    // The size has to be checked before the first call on the surface: even a font made and
    // released again would fail here.
    EXPECT_TRUE(recording.log().calls.empty());
}

// "ABC" in Code 39 takes 13 * 5 - 1 = 64 x 22 at one pixel per module, so 63 or 21 is one too few.
// A width of 128 gives two-pixel modules, which need a height of 44; at 43 nothing is drawn, with
// no retreat to one-pixel modules. The long texts are also one pixel short: 13 * 100002 - 1 =
// 1300025. From int32Min to int32Max the extent is 2^32 - 1, beyond 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, WidthRatioTooSmall,
    ::testing::Values(
        TooSmallCase{"OnePixelTooNarrow", Symbology::Code39, "ABC", {0, 0, 63, 22}},
        TooSmallCase{"OnePixelTooLow", Symbology::Code39, "ABC", {0, 0, 64, 21}},
        TooSmallCase{"LowForTheModuleWidth", Symbology::Code39, "ABC", {0, 0, 128, 43}},
        TooSmallCase{"ReversedArea", Symbology::Code39, "ABC", {64, 22, 0, 0}},
        TooSmallCase{"LongTextNarrowArea", Symbology::Code39, std::string(100000, 'Q'), {0, 0, 1300024, 100}},
        TooSmallCase{"WidthBeyond32Bits", Symbology::Code39, "ABC", {int32Min, 0, int32Max, 1000}},
        TooSmallCase{"HeightBeyond32Bits", Symbology::Code39, "ABC", {0, int32Min, 1000, int32Max}},
        TooSmallCase{"OnePixelTooNarrow", Symbology::Interleaved2of5, "1234", {0, 0, 35, 12}},
        TooSmallCase{"OnePixelTooLow", Symbology::Interleaved2of5, "1234", {0, 0, 36, 11}},
        TooSmallCase{"LowForTheModuleWidth", Symbology::Interleaved2of5, "1234", {0, 0, 72, 23}},
        TooSmallCase{"ReversedArea", Symbology::Interleaved2of5, "1234", {36, 12, 0, 0}},
        TooSmallCase{"LongTextNarrowArea", Symbology::Interleaved2of5, std::string(100001, '7'), {0, 0, 700021, 100}},
        TooSmallCase{"WidthBeyond32Bits", Symbology::Interleaved2of5, "1234", {int32Min, 0, int32Max, 1000}},
        TooSmallCase{"HeightBeyond32Bits", Symbology::Interleaved2of5, "1234", {0, int32Min, 1000, int32Max}},
        TooSmallCase{"OnePixelTooNarrow", Symbology::Symbology8, "12", {0, 0, 30, 22}},
        TooSmallCase{"OnePixelTooLow", Symbology::Symbology8, "12", {0, 0, 31, 21}},
        TooSmallCase{"ReversedArea", Symbology::Symbology8, "12", {31, 22, 0, 0}},
        TooSmallCase{"OnePixelTooNarrow", Symbology::Symbology9, "A1B", {0, 0, 31, 22}},
        // 51 modules once A and B are added, wider than the 32 of its length's minimum.
        TooSmallCase{"MinimumOfItsLength", Symbology::Symbology9, "123", {0, 0, 32, 22}},
        TooSmallCase{"EmptyTooNarrow", Symbology::Symbology9, "", {0, 0, 20, 22}},
        TooSmallCase{"WidthBeyond32Bits", Symbology::Symbology9, "A1B", {int32Min, 0, int32Max, 1000}},
        TooSmallCase{"OnePixelTooNarrow", Symbology::Symbology10, "1", {0, 0, 30, 22}},
        TooSmallCase{"LowForTheModuleWidth", Symbology::Symbology10, "1", {0, 0, 62, 43}},
        TooSmallCase{"HeightBeyond32Bits", Symbology::Symbology10, "1", {0, int32Min, 1000, int32Max}}),
    caseName);

// The largest area whose extent fits 32 bits: 9 x height, the font's products and the
// coordinates near the lower limit leave no room for 32-bit arithmetic; the layout
// itself fits.
struct LargestAreaCase {
    friend void PrintTo(const LargestAreaCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    Symbology symbology;
    std::string_view text;
    // Modules of the symbol as drawn, with start and stop counted even when the encoder adds them:
    // "1" in Codabar becomes A1B and takes 31.
    std::int64_t symbolModules;
    std::int64_t fontHeightModules;
    std::int64_t fontWidthModules;
    std::int64_t barsShorterByModules;  // than nine tenths of the height
    std::size_t bars;
    // Selects which of two rules gives the text's top edge; in this group only Interleaved 2 of 5
    // puts it directly at the bottom of the bars.
    bool textUnderBars;  // else at the foot of the area: 110 / 9 modules above its bottom
};

using WidthRatioLargestArea = WidthRatioCases<LargestAreaCase>;

TEST_P(WidthRatioLargestArea, StaysInsideIt) {
    const LargestAreaCase& c = GetParam();
    // From -2^31 to -1 the extent is 2^31 - 1, the largest a 32-bit integer holds, and every
    // coordinate is negative.
    const Rect area{int32Min, int32Min, -1, -1};
    draw(c.symbology, c.text, area);

    const std::int64_t extent = int32Max;
    // Kept in 64 bits, as the expected values overflow otherwise. For 38 modules this is 56512727
    // pixels, and the 110 * module used below is already above six thousand million.
    const std::int64_t module = extent / c.symbolModules;
    const auto fonts = callsOf(Kind::CreateFont);
    ASSERT_EQ(fonts.size(), 1U);
    EXPECT_EQ(fonts[0].font.height, c.fontHeightModules * module);
    EXPECT_EQ(fonts[0].font.width, c.fontWidthModules * module);

    const auto bars = callsOf(Kind::FillRect);
    ASSERT_EQ(bars.size(), c.bars);
    // Whole modules leave a remainder that is halved: 38 * 56512727 is 2147483626, so 21 pixels
    // are left and the first bar is 10 from the edge.
    EXPECT_EQ(bars.front().x, area.left + (extent - c.symbolModules * module) / 2);
    EXPECT_EQ(bars.front().y, area.top + extent / 10);
    EXPECT_EQ(bars.front().height, 9 * extent / 10 - c.barsShorterByModules * module);
    // The sum is made in 64 bits, so a bar that ran past the limit could not wrap round and look
    // as if it fitted.
    EXPECT_LE(std::int64_t{bars.back().x} + bars.back().width, area.right);
    const auto texts = callsOf(Kind::DrawText);
    ASSERT_FALSE(texts.empty());
    const std::int64_t barBottom = std::int64_t{bars.front().y} + bars.front().height;
    if (c.textUnderBars) {
        EXPECT_EQ(texts[0].y, barBottom);
    } else {
        EXPECT_EQ(texts[0].y, area.bottom - 110 * module / 9);
        // Text placed from the bottom of the area must still not overlap the bars.
        EXPECT_GE(texts[0].y, barBottom);
    }
    // Together with the check on the last bar this proves that the drawing stays inside the area
    // to the right and below.
    EXPECT_LE(std::int64_t{texts[0].y} + fonts[0].font.height, area.bottom);
}

INSTANTIATE_TEST_SUITE_P(Cases, WidthRatioLargestArea,
                         ::testing::Values(LargestAreaCase{"OneCharacter", Symbology::Code39, "A", 38, 11, 7, 13, 15,
                                                           false},
                                           LargestAreaCase{"OnePair", Symbology::Interleaved2of5, "12", 22, 6, 4, 8, 9,
                                                           true},
                                           LargestAreaCase{"OneCharacter", Symbology::Symbology8, "1", 23, 11, 7, 13, 9,
                                                           false},
                                           LargestAreaCase{"StartAndStopAdded", Symbology::Symbology9, "1", 31, 11, 7,
                                                           13, 12, false},
                                           LargestAreaCase{"OneDigit", Symbology::Symbology10, "1", 31, 11, 7, 13, 11,
                                                           false}),
                         caseName);

// Module strings of an independent encoder: `zint --dump` with -b CODE11 --vers=2 (no
// check digit), -b CODABAR and -b MSI_PLESSEY --vers=1 (one modulo-10 check digit), of
// the text in the comment where it differs from the one given, its hexadecimal rows
// written out as bits up to the last bar.
struct PeerCase {
    friend void PrintTo(const PeerCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    Symbology symbology;
    std::string_view text;
    // One character per module, '1' for bar and '0' for space, from the first bar to the last.
    std::string_view modules;
};

// Code 11 "0" reads as start 1011001, a gap, the digit 101011, a gap and stop 1011001, 22 modules
// in all. An entry must not end in spaces, because its length is taken as the width of the symbol.
const std::vector<PeerCase> peerCases = {
    {"Zero", Symbology::Symbology8, "0", "1011001010101101011001"},
    {"Nine", Symbology::Symbology8, "9", "1011001011010101011001"},
    {"Dash", Symbology::Symbology8, "-", "1011001010110101011001"},
    {"WithDash", Symbology::Symbology8, "123-45", "10110010110101101001011011001010101101010110110110110101011001"},
    {"EveryCharacter", Symbology::Symbology8, "0123456789-",
     "1011001010101101101011010010110110010101011011011011010100110101010011011010010110101010110101011001"},
    {"Telephone", Symbology::Symbology8, "5551212",
     "10110010110110101101101011011010110101101001011011010110100101101011001"},
    {"LetterAsFiller", Symbology::Symbology8, "12a4", "1011001011010110100101101010110101101101011001"},  // 1204
    {"Sample", Symbology::Symbology9, "A40156B",
     "10110010010101101001010101001101010110010110101001010010101101001001011"},
    {"EveryDigit", Symbology::Symbology9, "A0123456789B",
     "1011001001010101001101010110010101001011011001010101011010010110101001010010101101001011010100110101"
     "011010010101001001011"},
    {"EverySymbol", Symbology::Symbology9, "C-$:/.+D",
     "1010010011010100110101011001010110101101101101101011011011011010101101101101010011001"},
    {"OneDigit", Symbology::Symbology9, "B1D", "1001001011010101100101010011001"},
    {"LowerCaseStartStop", Symbology::Symbology9, "d00c", "10100110010101010011010101001101010010011"},  // D00C
    {"StartAndStopAdded", Symbology::Symbology9, "12345",  // A12345B
     "10110010010101011001010100101101100101010101101001011010100101001001011"},
    {"StartStopInsideTheData", Symbology::Symbology9, "1A2B",  // A1020B
     "1011001001010101100101010100110101001011010101001101001001011"},
    {"Long", Symbology::Symbology9, "A31117013206375B",
     "1011001001011001010101010110010101011001010101100101001011010101010011010101100101100101010101001011"
     "0101010011010010101101100101010100101101011010100101001001011"},
    {"Zero", Symbology::Symbology10, "0", "1101001001001001001001001001001"},
    {"FourDigits", Symbology::Symbology10, "1234",
     "1101001001001101001001101001001001101101001101001001001101001001001"},
    {"Sample", Symbology::Symbology10, "80523",
     "1101101001001001001001001001001101001101001001101001001001101101001101001001001"},
    {"TenDigits", Symbology::Symbology10, "1234567890",
     "1101001001001101001001101001001001101101001101001001001101001101001101101001001101101101101001001001"
     "101001001101001001001001001001101101001"},
    {"Nines", Symbology::Symbology10, "9999999999999",
     "1101101001001101101001001101101001001101101001001101101001001101101001001101101001001101101001001101"
     "101001001101101001001101101001001101101001001101101001001101001001101101001"},
    {"LetterAsFiller", Symbology::Symbology10, "12a4",  // 1204
     "1101001001001101001001101001001001001001001101001001001101101101001"},
};

using WidthRatioPeerModules = WidthRatioCases<PeerCase>;

// The encoding, and the bars drawn from it two pixels per module.
TEST_P(WidthRatioPeerModules, EqualThePeersModules) {
    const PeerCase& c = GetParam();
    // The module string is checked before any drawing, which tells an encoding error from a layout
    // error.
    const auto encoded = renderer.encodedSymbol(static_cast<std::int32_t>(c.symbology), c.text);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded->modules, c.modules);

    // The area the symbol takes at two pixels per module; it is centred in it.
    const auto modules = static_cast<std::int32_t>(c.modules.size());
    // The rule takes both lengths because the text alone can ask for too little: "12345" in
    // Codabar asks for 54 modules, but with A and B added the symbol has 71.
    const auto width = static_cast<std::int32_t>(
        2 * symbologyRecord(c.symbology).drawingModules.modulesFor(c.text.size(), c.modules.size()));
    // 44 is twice the 22 pixels a one-pixel module asks for, so the height allows the two-pixel
    // modules that the width gives.
    draw(c.symbology, c.text, {0, 0, width, 44});
    const std::int32_t left = (width - 2 * modules) / 2;
    std::vector<Bar> expected;
    // Turns each run of '1' into one bar. "1101" gives a bar at 0 of width 4 and one at 6 of width
    // 2. Taking the smaller of the found position and the size makes npos the end of the string,
    // which also ends the loop.
    for (std::size_t start = 0; start < c.modules.size();) {
        const std::size_t end = std::min(c.modules.find('0', start), c.modules.size());
        if (end > start) {
            expected.push_back(
                {left + static_cast<std::int32_t>(2 * start), static_cast<std::int32_t>(2 * (end - start))});
        }
        start = std::min(c.modules.find('1', end), c.modules.size());
    }
    EXPECT_EQ(barsIn(recording.log()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WidthRatioPeerModules, ::testing::ValuesIn(peerCases), caseName);

// Through draw: the area each minimum-size rule leaves, and what is drawn in it.
struct MinimumSizeCase {
    friend void PrintTo(const MinimumSizeCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    Symbology symbology;
    std::string_view text;
    // What the caller passes to draw; area below is what draw must make of it, enlarged where the
    // symbology's rule asks for more.
    Rect rect;
    Rect area;
    // Pixels per module expected in the enlarged area.
    std::int32_t module;  // 0: nothing drawn
};

using WidthRatioMinimumSize = WidthRatioCases<MinimumSizeCase>;

TEST_P(WidthRatioMinimumSize, LeavesTheRulesAreaAndDrawsTheWholeSymbolOrNothing) {
    const MinimumSizeCase& c = GetParam();
    BarcodeSettings settings;
    settings.symbology = static_cast<std::int32_t>(c.symbology);
    settings.barColor = barColor;
    settings.skipBackground = 1;
    settings.text = std::string(c.text);
    // The full entry point, unlike the fixture's own draw: it takes the surface, rectangle and
    // settings and works out the area itself.
    renderer.draw(&recording, &c.rect, &settings);
    EXPECT_EQ(renderer.area, c.area);
    EXPECT_EQ(renderer.settings.text, c.text);

    // Supplies the expected modules and printed characters, so the test depends on the encoding
    // being right, which the test above checks.
    const auto encoded = renderer.encodedSymbol(settings.symbology, c.text);
    ASSERT_TRUE(encoded);
    const std::vector<Bar> bars = barsIn(recording.log());
    // Even with nothing drawn, the area and the text checked above must be right. No font may have
    // been made either.
    if (c.module == 0) {
        EXPECT_TRUE(bars.empty());
        EXPECT_EQ(recording.log().count(Kind::CreateFont), 0U);
        return;
    }
    // The bars, module by module, give the whole symbol, centred in the area.
    const auto symbolWidth = static_cast<std::int32_t>(encoded->modules.size()) * c.module;
    // Uses the right edge as the width, which holds because every area in the cases starts at x 0.
    const std::int32_t left = (c.area.right - symbolWidth) / 2;
    std::string drawn(encoded->modules.size(), '0');
    for (const Bar& bar : bars) {
        // A bar must begin on a module boundary, or the division below would put it in the wrong
        // place.
        ASSERT_EQ((bar.x - left) % c.module, 0);
        for (std::int32_t x = bar.x; x < bar.x + bar.width; x += c.module) {
            // Both bounds are asserted before the write, as the index into drawn is computed from
            // x.
            ASSERT_GE(x, left);
            ASSERT_LT(x, left + symbolWidth);
            drawn[static_cast<std::size_t>((x - left) / c.module)] = '1';
        }
    }
    // Compares the whole string, so a missing bar, an extra one and a wrong width all show.
    EXPECT_EQ(drawn, encoded->modules);
    EXPECT_EQ(textsIn(recording.log()).size(), encoded->printed.size());
}

// "123-45" needs 8 * 8 - 1 = 63 x 22, so a single pixel grows to that. At 126 wide the modules are
// two pixels and the height grows from 30 to 44. Empty Codabar text still draws A and B, 21
// modules: 50 pixels give two-pixel modules, while 100 give four-pixel ones that need a height of
// 88, so at 40 nothing is drawn.
INSTANTIATE_TEST_SUITE_P(
    Cases, WidthRatioMinimumSize,
    ::testing::Values(
        MinimumSizeCase{"EnlargedToTheRule", Symbology::Symbology8, "123-45", {0, 0, 1, 1}, {0, 0, 63, 22}, 1},
        MinimumSizeCase{"HeightForTwoPixelModules", Symbology::Symbology8, "123-45", {0, 0, 126, 30},
                        {0, 0, 126, 44}, 2},
        MinimumSizeCase{"EnlargedToTheRule", Symbology::Symbology10, "1234", {0, 0, 1, 1}, {0, 0, 67, 22}, 1},
        MinimumSizeCase{"EmptyText", Symbology::Symbology10, "", {0, 0, 1, 1}, {0, 0, 19, 22}, 1},
        MinimumSizeCase{"OwnStartAndStop", Symbology::Symbology9, "A40156B", {0, 0, 1, 1}, {0, 0, 76, 22}, 1},
        // The 71 modules of A40156B do not fit the 54 of five characters.
        MinimumSizeCase{"StartAndStopAdded", Symbology::Symbology9, "40156", {0, 0, 1, 1}, {0, 0, 54, 22}, 0},
        MinimumSizeCase{"StartAndStopAddedInAWiderArea", Symbology::Symbology9, "40156", {0, 0, 142, 50},
                        {0, 0, 142, 50}, 2},
        // Eleven times nothing less one: no width to enlarge to, no module for a height.
        MinimumSizeCase{"EmptyTextInOnePixel", Symbology::Symbology9, "", {0, 0, 1, 1}, {0, 0, 1, 1}, 0},
        MinimumSizeCase{"EmptyTextInRoom", Symbology::Symbology9, "", {0, 0, 50, 60}, {0, 0, 50, 60}, 2},
        MinimumSizeCase{"EmptyTextTooLow", Symbology::Symbology9, "", {0, 0, 100, 40}, {0, 0, 100, 40}, 0}),
    caseName);

TEST(Code39CharacterIndex, FollowsTheRendererTable) {
    struct Entry {
        char character;
        std::int32_t index;
    };
    // Indices count from 1. The refused characters lie where a range check could slip: '@' and '['
    // are just outside A to Z, and \xB0 and \xC1 are '0' and 'A' with the top bit set. Such bytes
    // are negative where char is signed.
    constexpr Entry entries[] = {
        {'0', 1},  {'9', 10}, {'A', 11}, {'Z', 36}, {'-', 37}, {'%', 38},
        {'$', 39}, {'*', 40}, {'.', 41}, {'/', 42}, {'+', 43}, {' ', 44},
        {',', code39::notEncodable},      {'a', code39::notEncodable},  {'\t', code39::notEncodable},
        {'\x80', code39::notEncodable},   {'\xB0', code39::notEncodable}, {'\xC1', code39::notEncodable},
        {'@', code39::notEncodable},      {'[', code39::notEncodable},  {'\0', code39::notEncodable},
    };
    for (const Entry& entry : entries) {
        // Goes through unsigned char so that the message shows a high byte as 128 to 255, not as a
        // negative number.
        EXPECT_EQ(code39::characterIndex(entry.character), entry.index)
            << "byte " << static_cast<int>(static_cast<unsigned char>(entry.character));
    }
    // The start and stop character is looked up in the same table, so it must be found at the
    // place of '*'.
    EXPECT_EQ(code39::characterIndex(code39StartStop.front()), 40);
}

// The construction of the character set: the digits' bars follow the 2 of 5 weighting
// (wide bars weigh 1, 2, 4, 7, parity; 0 is 11); the rows below them repeat those bars
// column by column and move the one wide space. $ / + % have narrow bars only and
// three wide spaces.
TEST(Code39Pattern, EveryCharacterFollowsTheStandardConstruction) {
    // The column carries the meaning: characters in the same column have the same bars as the
    // digit in the first row. Only the wide space differs between rows.
    constexpr std::array<std::string_view, 4> rows = {"1234567890", "ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ-. *"};
    constexpr std::array<std::size_t, 4> wideSpaceOfRow = {3, 5, 7, 1};
    constexpr std::array<std::int32_t, 5> barWeights = {1, 2, 4, 7, 0};
    BarcodeRenderer renderer;
    // Filled beforehand and used again for each character, so a pattern that was appended to
    // instead of replaced would have the wrong length.
    std::string pattern = "left over";
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            const char character = rows[row][column];
            renderer.code39Pattern(code39::characterIndex(character), pattern);
            ASSERT_EQ(pattern.size(), 9U) << character;
            std::int32_t barValue = 0;
            for (std::size_t bar = 0; bar < 5; ++bar) {
                // Bars are at the even positions and '1' marks a wide element. For '1' the bars at
                // 0 and 8 are wide and weigh 1 + 0; for '0' those at 4 and 6 weigh 4 + 7 = 11.
                barValue += pattern[2 * bar] == '1' ? barWeights[bar] : 0;
            }
            // The remainder turns the 11 of the last column into 0, and (column + 1) % 10 gives
            // the digit that heads the column: 1 to 9, then 0.
            EXPECT_EQ(barValue % 11, (column + 1) % 10) << character;
            EXPECT_EQ(pattern.find_first_not_of("01"), std::string::npos) << character;
            // The odd positions are the spaces; exactly one of the four may be wide, at the place
            // set for the row.
            for (std::size_t position = 1; position < 9; position += 2) {
                EXPECT_EQ(pattern[position], position == wideSpaceOfRow[row] ? '1' : '0') << character;
            }
        }
    }
    constexpr std::string_view allSpacesWide = "$/+%";
    // For these four it is the single narrow space that tells them apart: '$' has it at position 7
    // and '%' at position 1.
    constexpr std::array<std::size_t, 4> narrowSpaceOf = {7, 5, 3, 1};
    for (std::size_t k = 0; k < allSpacesWide.size(); ++k) {
        const char character = allSpacesWide[k];
        renderer.code39Pattern(code39::characterIndex(character), pattern);
        ASSERT_EQ(pattern.size(), 9U) << character;
        for (std::size_t position = 0; position < 9; ++position) {
            // Even positions are bars and stay narrow, so only an odd position can be wide.
            const bool wide = position % 2 == 1 && position != narrowSpaceOf[k];
            EXPECT_EQ(pattern[position], wide ? '1' : '0') << character << " position " << position;
        }
    }
}

TEST(Code39Pattern, IndexOutsideTheTableLeavesAnEmptyPattern) {
    BarcodeRenderer renderer;
    // The table runs from 1 to 44, so 0 and 45 are its direct neighbours. The string must come
    // back empty, not with its old contents.
    for (const std::int32_t index : {0, 45, -1, int32Max}) {
        std::string pattern = "left over";
        renderer.code39Pattern(index, pattern);
        EXPECT_TRUE(pattern.empty()) << "index " << index;
    }
}

// The 2 of 5 weighting: the wide ones of the first four elements weigh 1, 2, 4 and 7
// and add up to the digit (11 for 0); the fifth makes two wide elements in all.
TEST(Interleaved2of5Pattern, EveryDigitFollowsTheTwoOfFiveWeighting) {
    // The fifth weight is 0: that element counts towards the number of wide ones but not towards
    // the digit.
    constexpr std::int32_t weights[] = {1, 2, 4, 7, 0};
    BarcodeRenderer renderer;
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
        // Two wide elements of five are the rule of the code. Together with the weighted sum they
        // fix the whole pattern: 0 needs 4 + 7, so its third and fourth elements are wide and the
        // fifth is narrow.
        EXPECT_EQ(wide, 2) << "digit " << digit;
        EXPECT_EQ(value % 11, digit) << "digit " << digit;
    }
}

TEST(Interleaved2of5Pattern, UnknownRequestsLeaveAnEmptyPattern) {
    BarcodeRenderer renderer;
    // Two selectors without a pattern are tried with a valid digit, then the digit selector with
    // the values just outside 0 to 9.
    for (const auto& [selector, digit] : {std::pair{2, 1}, std::pair{0, 1}, std::pair{1, -1}, std::pair{1, 10}}) {
        std::string pattern = "left over";
        renderer.interleaved2of5Pattern(selector, digit, pattern);
        EXPECT_TRUE(pattern.empty()) << "selector " << selector << ", digit " << digit;
    }
}

struct DecodeCase {
    friend void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    Symbology symbology;
    std::string text;
    // Separate results for the two readers, because they report Codabar differently: for "A40156B"
    // one gives the text whole and the other 40156.
    std::string zbarReads;
    std::string zxingReads;
};

// Every Interleaved 2 of 5 text has at least six digits, the shortest symbol zbar reads
// by default; odd texts decode with their leading filler. zbar reports Codabar's start
// and stop characters with the data, the zxing-cpp reader only the data between them.
const std::vector<DecodeCase> decodeCases = {
    {"Digits", Symbology::Code39, "0123456789", "0123456789", "0123456789"},
    {"UpperCase", Symbology::Code39, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {"LowerCase", Symbology::Code39, "barcode", "BARCODE", "BARCODE"},
    {"Symbols", Symbology::Code39, "A-B.C D$E/F+G%H", "A-B.C D$E/F+G%H", "A-B.C D$E/F+G%H"},
    {"Mixed", Symbology::Code39, "Code-39 +$/%.", "CODE-39 +$/%.", "CODE-39 +$/%."},
    {"OutsideTheTable", Symbology::Code39, "A,b\x80", "A0B0", "A0B0"},
    {"TenDigits", Symbology::Interleaved2of5, "1234567890", "1234567890", "1234567890"},
    {"SixDigits", Symbology::Interleaved2of5, "987654", "987654", "987654"},
    {"RepeatedDigits", Symbology::Interleaved2of5, "00112233445566778899", "00112233445566778899",
     "00112233445566778899"},
    {"OddLength", Symbology::Interleaved2of5, "12345", "012345", "012345"},
    {"OddWithLetter", Symbology::Interleaved2of5, "12A4567", "01204567", "01204567"},
    {"Sample", Symbology::Symbology9, "A40156B", "A40156B", "40156"},
    {"EveryDigit", Symbology::Symbology9, "D0123456789C", "D0123456789C", "0123456789"},
    {"EverySymbol", Symbology::Symbology9, "c-$:/.+12d", "C-$:/.+12D", "-$:/.+12"},
    {"StartAndStopAdded", Symbology::Symbology9, "31117013206375", "A31117013206375B", "31117013206375"},
    {"StartStopInsideTheData", Symbology::Symbology9, "12A34B", "A120340B", "120340"},
    {"OutsideTheSet", Symbology::Symbology9, "B12x45C", "B12045C", "12045"},
};

// What each reader calls the symbology.
struct ReaderFormats {
    Symbology symbology;
    // Both names are compared with the reader's output as they stand, so they must match its
    // spelling exactly.
    std::string_view zbar;
    std::string_view zxing;
};
// Every symbology that occurs in decodeCases needs a row here; the other two of the family have no
// decoding cases.
constexpr ReaderFormats readerFormats[] = {
    {Symbology::Interleaved2of5, "I2/5", "ITF"},
    {Symbology::Code39, "CODE-39", "Code39"},
    {Symbology::Symbology9, "Codabar", "Codabar"},
};

const ReaderFormats& formatsOf(Symbology symbology) {
    for (const ReaderFormats& formats : readerFormats) {
        if (formats.symbology == symbology) {
            return formats;
        }
    }
    // The cases above do not get here. A new symbology without a row would be compared with the
    // names of Interleaved 2 of 5 and fail.
    return readerFormats[0];
}

using RoundTripParam = std::tuple<DecodeCase, std::int32_t>;

// Does without the recording surface: these tests go through an image, with the module width in
// pixels as the second part of the parameter.
class WidthRatioRoundTrip : public ::testing::TestWithParam<RoundTripParam> {
protected:
    [[nodiscard]] const DecodeCase& decodeCase() const { return std::get<0>(GetParam()); }
    // Makes a new image for each test from the case's symbology and text at the width under test.
    [[nodiscard]] RenderedPng render() const {
        return renderToPng(static_cast<std::int32_t>(decodeCase().symbology), decodeCase().text,
                           std::get<1>(GetParam()));
    }
};

// Adds the module width to the name, as each case runs at several widths and the names must be
// unique, for example "DigitsModule2" and "DigitsModule3".
std::string roundTripName(const ::testing::TestParamInfo<RoundTripParam>& info) {
    const DecodeCase& c = std::get<0>(info.param);
    return nameOf(c.symbology) + "_" + std::string(c.name) + "Module" + std::to_string(std::get<1>(info.param));
}

using WidthRatioZbarRoundTrip = WidthRatioRoundTrip;
using WidthRatioZxingRoundTrip = WidthRatioRoundTrip;

TEST_P(WidthRatioZbarRoundTrip, DecodesTheDrawnCharacters) {
    const RenderedPng png = render();
    // An empty path means there is no image, so the test stops before it starts a reader.
    ASSERT_FALSE(png.path().empty());
    // Compares the symbology's name along with the text, so a symbol read as another code does not
    // pass even if the characters agree.
    EXPECT_EQ(decodeWithZbar(png),
              (DecodedSymbol{std::string(formatsOf(decodeCase().symbology).zbar), decodeCase().zbarReads}));
}

TEST_P(WidthRatioZxingRoundTrip, DecodesTheDrawnCharacters) {
    const RenderedPng png = render();
    ASSERT_FALSE(png.path().empty());
    // The same images as for the other reader, but against its own names and its own form of the
    // text.
    EXPECT_EQ(decodeWithZxing(png),
              (DecodedSymbol{std::string(formatsOf(decodeCase().symbology).zxing), decodeCase().zxingReads}));
}

// zbar misreads some symbols of one-pixel modules; the zxing-cpp reader takes them.
INSTANTIATE_TEST_SUITE_P(Cases, WidthRatioZbarRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(decodeCases), ::testing::Values(2, 3, 4)),
                         roundTripName);
// Combine crosses every case with every width: 17 cases at four widths give 68 tests here, and
// three widths give 51 for the suite above.
INSTANTIATE_TEST_SUITE_P(Cases, WidthRatioZxingRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(decodeCases), ::testing::Values(1, 2, 3, 4)),
                         roundTripName);

}  // namespace
}  // namespace barcode::testing
