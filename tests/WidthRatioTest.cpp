/*
 * Compares the complete sequence of surface calls made by drawCode39 and drawInterleaved2of5 with
 * lists written out by hand. Each logged call is turned into one line of text by describe, traceOf
 * collects the lines in order, and the test compares them with the table. A missing, extra, moved
 * or reordered call therefore fails the test, and the differing line shows which one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Symbology.h"
#include "catalogue/TextConstants.h"
#include "renderer/BarcodeRenderer.h"
#include "support/RecordingSurface.h"

namespace barcode::testing {
namespace {

using Kind = SurfaceCall::Kind;

constexpr ColorRef barColor = 0x00996633;

// One line per surface call, with every value the encoder chose.
std::string describe(const SurfaceCall& call) {
    const auto at = [&] { return std::to_string(call.x) + "," + std::to_string(call.y); };
    switch (call.kind) {
        case Kind::CreateFont:
            return "createFont " + std::to_string(call.font.height) + "x" + std::to_string(call.font.width) + " " +
                   call.text;
        // Only null or not null is written, since a font's address changes from run to run and
        // could not stand in a table.
        case Kind::SelectFont: return call.fontIsNull ? "selectFont null" : "selectFont";
        case Kind::SetTextColor: return "setTextColor " + std::to_string(call.color);
        case Kind::SetTransparentText: return "setTransparentText";
        case Kind::FillRect:
            return "fillRect " + at() + " " + std::to_string(call.width) + "x" + std::to_string(call.height) + " " +
                   std::to_string(call.color);
        case Kind::DrawText: return "drawText " + at() + " " + call.text;
        case Kind::ReleaseFont: return call.fontIsNull ? "releaseFont empty" : "releaseFont";
        // A kind the encoders are not expected to use gives a line that matches no table entry, so
        // it fails the comparison instead of being dropped.
        default: return "unexpected call";
    }
}

std::vector<std::string> traceOf(const CallLog& log) {
    std::vector<std::string> lines;
    for (const SurfaceCall& call : log.calls) {
        lines.push_back(describe(call));
    }
    return lines;
}

// In the "123" case, 0123 takes 36 modules: 75 / 36 gives module 2, and the 3 spare pixels halve
// to offset 1. The start pattern is 8 wide, so the first pair begins at x 9. Its bars follow digit
// 0 and its spaces digit 1, whose first space is wide, so the second bar lands at 9 + 2 + 4 = 15.
struct SequenceCase {
    friend void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }
    std::string_view name;
    Symbology symbology;
    std::string_view text;
    Rect area;
    std::vector<std::string> calls;  // what the symbol's standard and the layout give
};

// These strings are built at start-up in order of definition, so they must stay above the table
// that uses them.
const std::string font = " " + std::string(fontFace);
const std::string bar = " " + std::to_string(barColor);

// Code 39 "A1" at m = 2 in 103 x 50 (font 22 x 14, bars from y 5, 19 high, text at
// y 26); Interleaved 2 of 5 "123", drawn as 0123, at m = 2 in 75 x 40 (left offset 1,
// font 12 x 8, bars from y 4, 20 high, digits at y 24).
const std::vector<SequenceCase> sequenceCases = {
    {"Code39", Symbology::Code39, "A1", {0, 0, 103, 50},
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
    {"Interleaved2of5", Symbology::Interleaved2of5, "123", {0, 0, 75, 40},
     {"createFont 12x8" + font, "selectFont", "setTextColor" + bar, "setTransparentText",
      "fillRect 1,4 2x20" + bar, "fillRect 5,4 2x20" + bar,
      "fillRect 9,4 2x20" + bar, "fillRect 15,4 2x20" + bar, "fillRect 19,4 4x20" + bar, "fillRect 25,4 4x20" + bar,
      "fillRect 31,4 2x20" + bar, "drawText 9,24 0", "drawText 23,24 1",
      "fillRect 37,4 2x20" + bar, "fillRect 43,4 4x20" + bar, "fillRect 51,4 2x20" + bar, "fillRect 55,4 2x20" + bar,
      "fillRect 59,4 4x20" + bar, "drawText 37,24 2", "drawText 51,24 3",
      "fillRect 65,4 4x20" + bar, "fillRect 71,4 2x20" + bar,
      "selectFont", "releaseFont"}},
};

class WidthRatioCallSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(WidthRatioCallSequence, IsExactlyTheStandardSymbolInOrder) {
    const SequenceCase& c = GetParam();
    RecordingSurface recording;
    Font previous;
    recording.selectFont(&previous);
    // Selecting the earlier font was logged as well; clearing the log leaves only the encoder's
    // calls to compare.
    recording.sharedLog()->calls.clear();

    BarcodeRenderer renderer;
    renderer.surface = &recording;
    renderer.area = c.area;
    renderer.settings.text = std::string(c.text);
    renderer.settings.barColor = barColor;
    // Every symbology other than Code39 goes to the Interleaved 2 of 5 encoder, so a case for a
    // third one needs a branch here.
    c.symbology == Symbology::Code39 ? renderer.drawCode39() : renderer.drawInterleaved2of5();

    EXPECT_EQ(traceOf(recording.log()), c.calls);
    // The trace shows that some font was selected at the end; this shows that it is the one
    // selected before the drawing.
    EXPECT_EQ(recording.selectedFont(), &previous);
}

INSTANTIATE_TEST_SUITE_P(Cases, WidthRatioCallSequence, ::testing::ValuesIn(sequenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace barcode::testing
