// The label plan of the matrix symbologies drawn through it: GS1 element strings
// checked before encoding, rectangular symbols with square modules.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/SymbologyRecord.h"
#include "label/LabelPlan.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"

namespace barcode::testing {
namespace {

// Plans labels with planLabel and checks the plan itself: whether it can be painted, which
// problems stand in its way, and the data, module counts and pixel sizes it settles on. Requests
// come from requestFor and are adjusted through their options before planning. Only the rectangle
// test goes on to paintLabel, and samples the resulting pixels with darkAt. Since a request is
// changed and planned again within a test, options set earlier in that test stay in force.
constexpr auto dataMatrix = static_cast<std::int32_t>(Symbology::DataMatrix);
constexpr auto gs1DataMatrix = static_cast<std::int32_t>(Symbology::Gs1DataMatrix);

// Sets only the symbology and the text; the size and the options keep their defaults until a test
// changes them.
LabelRequest requestFor(std::int32_t symbology, std::string text) {
    LabelRequest request;
    request.symbology = symbology;
    request.text = std::move(text);
    return request;
}

// The mask drops the top byte, so only pure black counts as dark and a grey pixel would count as
// light.
bool darkAt(RasterImage& image, std::int32_t x, std::int32_t y) {
    return (image.view().row(y)[x] & 0xFFFFFFu) == 0;
}

TEST(MatrixPlan, Gs1ProblemsNameTheirAiPositionAndRuleAndBlockDrawing) {
    const LabelPlan plan = planLabel(requestFor(gs1DataMatrix, "(01)09506000134353(17)261232"));
    EXPECT_FALSE(plan.paintable());
    EXPECT_FALSE(plan.symbol);
    // Both faults must be reported, not just the first. The assertion also stops the test before
    // the indexing below could run past the end.
    ASSERT_EQ(plan.problems.size(), 2u);
    const std::vector<std::string> ais = {"01", "17"};
    for (std::size_t i = 0; i < plan.problems.size(); ++i) {
        const LabelProblem& problem = plan.problems[i];
        SCOPED_TRACE(ais[i]);
        EXPECT_EQ(problem.kind, LabelProblemKind::Gs1MatrixElement);
        EXPECT_EQ(problem.weight, ProblemWeight::Blocking);
        ASSERT_TRUE(problem.gs1);
        EXPECT_EQ(problem.gs1->ai, ais[i]);
        EXPECT_FALSE(problem.gs1->rule.empty());
        EXPECT_EQ(problem.position, problem.gs1->position);
        EXPECT_EQ(describeLabelProblem(plan, problem), gs1::locatedSentence(*problem.gs1));
    }
    // Positions count from 1 over the text as typed, brackets included: "(01)" takes 1 to 4 and
    // the 14 digits 5 to 18, so the last digit is at 18. It is 3 where the digits before it call
    // for 2. The date after "(17)" starts at 23.
    EXPECT_EQ(plan.problems[0].position, 18u);  // the check digit
    EXPECT_EQ(describeLabelProblem(plan, plan.problems[1]), "(17) 261232: day 32 of December, at position 23");
}

// The pair rule follows the request's option; the 48-character limit of linear
// symbols does not hold.
TEST(MatrixPlan, Gs1ChecksFollowTheRequestsOptions) {
    // In GS1 data a contained GTIN, (02), has to come with a count, (37), which this text leaves
    // out. Its check digit is right, so the missing pair is what the option has to excuse.
    LabelRequest request = requestFor(gs1DataMatrix, "(02)09506000134352");
    EXPECT_FALSE(planLabel(request).paintable());
    request.options.gs1.acceptMissingPairs = true;
    const LabelPlan accepted = planLabel(request);
    ASSERT_TRUE(accepted.paintable());
    EXPECT_EQ(accepted.symbol->data, "0209506000134352");

    // Two lots of 20 characters bring the data to 70: 16 for (01), 22 for (10), 22 for (21), 8 for
    // (17) and 2 separators.
    const std::string lot(20, 'L');
    const LabelPlan longString =
        planLabel(requestFor(gs1DataMatrix, "(01)09506000134352(10)" + lot + "(21)" + lot + "(17)261231"));
    ASSERT_TRUE(longString.paintable());
    // A separator follows (10) and (21), whose lengths vary, but neither the fixed-length (01) nor
    // the last element. It is written as a character of its own because in "\x1d21" the digits
    // after it would be read as part of the hex escape.
    EXPECT_EQ(longString.symbol->data, "0109506000134352" "10" + lot + '\x1d' + "21" + lot + '\x1d' + "17261231");
}

// A rectangle of 8 x 18 modules with its quiet zone of 1: 20 x 10 modules of 4 pixels,
// the finder's solid edges left and below, its dotted edge along the top.
TEST(MatrixPlan, RectangularSymbolKeepsSquareModulesInItsQuietZone) {
    // Five letters take five codewords, exactly what an 8 x 18 symbol holds.
    LabelRequest request = requestFor(dataMatrix, "Hello");
    request.options.dataMatrix.shape = DataMatrixShape::Rectangle;
    const LabelPlan plan = planLabel(request);
    ASSERT_TRUE(plan.paintable());
    EXPECT_EQ(plan.symbol->rows, 8);
    EXPECT_EQ(plan.drawing.moduleWidth, 4);
    EXPECT_EQ(plan.image.width, 20 * 4);
    EXPECT_EQ(plan.image.height, 10 * 4);

    RasterImage image(static_cast<std::int32_t>(plan.image.width), static_cast<std::int32_t>(plan.image.height));
    RasterSurface surface(image.view());
    paintLabel(plan, surface);
    for (std::int32_t edge = 0; edge < 80; ++edge) {
        EXPECT_FALSE(darkAt(image, edge, 0)) << "quiet zone above, x " << edge;
        EXPECT_FALSE(darkAt(image, edge, 39)) << "quiet zone below, x " << edge;
    }
    // Module column 0 starts at x 4, after one quiet module of 4 pixels. Each probe takes the top
    // left pixel of its module, so row 7 is read at y 32.
    for (std::int32_t row = 0; row < 8; ++row) {
        EXPECT_TRUE(darkAt(image, 4, 4 + 4 * row)) << "left edge, row " << row;
    }
    for (std::int32_t column = 0; column < 18; ++column) {
        EXPECT_TRUE(darkAt(image, 4 + 4 * column, 4 + 4 * 7)) << "bottom edge, column " << column;
        EXPECT_EQ(darkAt(image, 4 + 4 * column, 4), column % 2 == 0) << "top edge, column " << column;
    }

    // A size asked for that is wider than the symbol: the module fits the height.
    request.size.size = DrawingSize{200, 60};
    const LabelPlan wide = planLabel(request);
    ASSERT_TRUE(wide.paintable());
    // 200 / 20 modules would allow 10 pixels and 60 / 10 modules allows 6; the smaller one wins,
    // which keeps the modules square.
    EXPECT_EQ(wide.drawing.moduleWidth, 6);
}

TEST(MatrixPlan, ASizeThatDoesNotExistOrIsTooSmallDrawsNothing) {
    LabelRequest request = requestFor(dataMatrix, "1234567");
    // Digits pack in pairs, so 12, 34, 56 and 7 need four codewords, one more than a 10 x 10
    // symbol holds. The message counts the 7 bytes of the text, not the codewords.
    request.options.dataMatrix.size = DataMatrixSize{10, 10};
    const LabelPlan tooSmall = planLabel(request);
    ASSERT_FALSE(tooSmall.paintable());
    EXPECT_EQ(describeLabelProblem(tooSmall, tooSmall.problems.front()),
              "no Data Matrix symbol holds the text of 7 bytes with the options given");
    // Data Matrix has no symbol with odd sides, so this size is refused however short the text is.
    request.options.dataMatrix.size = DataMatrixSize{11, 11};
    EXPECT_FALSE(planLabel(request).paintable());
    request.options.dataMatrix.size = DataMatrixSize{12, 36};
    const LabelPlan asked = planLabel(request);
    ASSERT_TRUE(asked.paintable());
    EXPECT_EQ(asked.symbol->rows, 12);
    // One entry for each module of the symbol, 432 in all, with the quiet zone left out.
    EXPECT_EQ(asked.symbol->modules.size(), 12u * 36u);
}

}  // namespace
}  // namespace barcode::testing
