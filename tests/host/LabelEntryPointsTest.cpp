/*
 * Checks the C entry points declared in host/barcoderender.h for planning and drawing a label,
 * listing the catalogue and parsing lengths. The planning tests give a filled request to
 * br_label_plan_request and check the status, the problem fields and the sizes it writes. Several
 * build the same label as a barcode::LabelRequest and expect the host's plan or pixels to equal
 * those of planLabel and paintLabelInto, so the C++ planner is the reference. Drawing takes two
 * calls: the plan gives the image's size, then br_label_draw fills a buffer the caller has
 * allocated. Refusals are checked together with what they leave unchanged, by marking plans,
 * buffers and outputs beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/SymbologyRecord.h"
#include "fixtures/HostRequests.h"
#include "host/barcoderender.h"
#include "label/LabelImage.h"
#include "label/LabelPlan.h"

namespace {

using barcode::testing::requestFor;

// The struct_size must be set before the plan is passed in, since a plan stating too small a size
// is refused. The zeroed rest gives the tests a known start: an image_width still 0 after the call
// means that no size was planned.
br_label_plan emptyPlan() {
    br_label_plan plan{};
    plan.struct_size = sizeof plan;
    return plan;
}

// One request with the expected outcome: status is compared with the return value, the other
// fields with the problem the call writes into the plan.
struct PlanCase {
    const char* what;
    br_label_request request;
    std::int32_t status;
    std::int32_t kind;
    // Weight and status go together. In the table a blocking problem is refused even when lenient
    // is set, one that changes the data is refused unless lenient is set, and a scan warning is
    // accepted unless strict is set.
    std::int32_t weight;
    // Counted from 1 over the text as written, separators included; 0 where the problem belongs to
    // no single character.
    std::int32_t position;
    const char* sentence;  // a part of it
};

// The request is taken by value, so the caller's copy stays as it was and a table row can change a
// temporary. As change is a plain function pointer, the lambdas passed here can't capture
// anything.
br_label_request with(br_label_request request, void (*change)(br_label_request&)) {
    change(request);
    return request;
}

// The label of request as the host draws it, in an image of its plan's size (turned as
// the request asks); empty when it is refused.
std::vector<std::uint32_t> hostPixels(const br_label_request& request) {
    // The plan comes first because br_label_draw doesn't allocate: the buffer has to be made from
    // the planned width and height, which already follow the rotation.
    br_label_plan plan = emptyPlan();
    if (br_label_plan_request(&request, &plan) != BR_OK) {
        return {};
    }
    const std::int32_t width = plan.image_width;
    const std::int32_t height = plan.image_height;
    // Each side is widened before multiplying, so the product is worked out in size_t and not in
    // 32 bits.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The stride is in bytes: four for each pixel, with no padding between rows.
    if (br_label_draw(&request, pixels.data(), width, height, width * 4) != BR_OK) {
        return {};
    }
    return pixels;
}

// The label of plan as the tool paints and turns it.
std::vector<std::uint32_t> planPixels(const barcode::LabelPlan& plan) {
    barcode::RasterImage image;
    if (barcode::paintLabelInto(plan, image) != barcode::PaintResult::Painted) {
        return {};
    }
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < image.height(); ++y) {
        // Copying row by row, image.width() pixels at a time, leaves out whatever padding the
        // image's rows have, so the result can be compared directly with the packed vector from
        // hostPixels.
        pixels.insert(pixels.end(), image.view().row(y), image.view().row(y) + image.width());
    }
    return pixels;
}

// Each case gets a fresh plan, so no problem field can be left over from the case before.
TEST(LabelPlanEntryPoint, StatusesAndFirstProblemsAsTheToolJudgesThem) {
    // The positions can be counted in the texts. In "400-638133393-2" the check digit is character
    // 15, as both hyphens count, while without them it is 13. In "(01)09506000134352(17)261232"
    // the first element takes 18 characters and "(17)" four more, so the date starts at 23. That
    // date reads as year 26, month 12, day 32.
    const PlanCase cases[] = {
        {"a complete GTIN", requestFor(BR_EAN_13, "4006381333931"), BR_OK, BR_LABEL_FINE, 0, 0, ""},
        {"a wrong check digit", requestFor(BR_EAN_13, "400-638133393-2"), BR_ERROR_TEXT_REFUSED, BR_LABEL_CHECK_DIGIT,
         BR_WEIGHT_BLOCKING, 15, "check digit 2 does not match, expected 1"},
        {"a wrong check digit, lenient",
         with(requestFor(BR_EAN_13, "4006381333932"), [](br_label_request& r) { r.lenient = 1; }),
         BR_ERROR_TEXT_REFUSED, BR_LABEL_CHECK_DIGIT, BR_WEIGHT_BLOCKING, 13, "expected 1"},
        {"no such symbology", requestFor(99, "1"), BR_ERROR_BAD_INDEX, BR_LABEL_NO_SYMBOL, BR_WEIGHT_BLOCKING, 0, ""},
        {"an empty QR Code text", requestFor(BR_QR_CODE, ""), BR_ERROR_NO_SYMBOL, BR_LABEL_NO_SYMBOL,
         BR_WEIGHT_BLOCKING, 0, "empty"},
        {"a short EAN-13 text", requestFor(BR_EAN_13, "12345"), BR_ERROR_TEXT_REFUSED, BR_LABEL_WRONG_LENGTH,
         BR_WEIGHT_CHANGES_DATA, 0, "expected 12 digits, got 5"},
        {"a short EAN-13 text, lenient",
         with(requestFor(BR_EAN_13, "12345"), [](br_label_request& r) { r.lenient = 1; }), BR_OK,
         BR_LABEL_WRONG_LENGTH, BR_WEIGHT_CHANGES_DATA, 0, "expected 12 digits, got 5"},
        {"a GS1 QR Code", requestFor(BR_GS1_QR_CODE, "(01)09506000134352(10)ABC"), BR_OK, BR_LABEL_FINE, 0, 0, ""},
        {"a GS1 QR Code of day 32", requestFor(BR_GS1_QR_CODE, "(01)09506000134352(17)261232"),
         BR_ERROR_TEXT_REFUSED, BR_LABEL_GS1_MATRIX_ELEMENT, BR_WEIGHT_BLOCKING, 23, "(17) 261232: day 32 of December"},
        {"a Codabar filler", requestFor(BR_CODABAR, "A12x4B"), BR_ERROR_TEXT_REFUSED, BR_LABEL_FILLER_CHARACTER,
         BR_WEIGHT_CHANGES_DATA, 4, "drawn as 0"},
        {"a '*' inside Code 39", requestFor(BR_CODE_39, "AB*C"), BR_OK, BR_LABEL_START_STOP_INSIDE,
         BR_WEIGHT_SCAN_WARNING, 3, "start/stop"},
        {"a '*' inside Code 39, strict",
         with(requestFor(BR_CODE_39, "AB*C"), [](br_label_request& r) { r.strict = 1; }), BR_ERROR_TEXT_REFUSED,
         BR_LABEL_START_STOP_INSIDE, BR_WEIGHT_SCAN_WARNING, 3, "start/stop"},
        {"a 20000 x 20000 area",
         with(requestFor(BR_CODE_39, "ABC"),
              [](br_label_request& r) {
                  // At four bytes a pixel, 20000 x 20000 is 1,600,000,000 bytes, about 1526 MiB,
                  // well over the 256 MiB named in the message.
                  r.width_pixels = 20000;
                  r.height_pixels = 20000;
              }),
         BR_ERROR_TOO_LARGE, BR_LABEL_IMAGE_TOO_LARGE, BR_WEIGHT_BLOCKING, 0, "pixels is larger than the 256 MiB"},
        {"a label 1 m high at 100000 dpi",
         with(requestFor(BR_CODE_39, "ABC"),
              [](br_label_request& r) {
                  // 1000 mm / 25.4 x 100000 dpi is 3937007.87, rounded to the 3937008 pixels
                  // expected in the message. The limit therefore also holds for sizes that come
                  // from millimetres and a resolution.
                  r.height_mm = 1000.0;
                  r.dpi = 100000;
              }),
         BR_ERROR_TOO_LARGE, BR_LABEL_IMAGE_TOO_LARGE, BR_WEIGHT_BLOCKING, 0, "x3937008 pixels"},
        {"a GS1-128 date of no day", requestFor(BR_GS1_128, "(01)09506000134352(17)261232"),
         BR_ERROR_TEXT_REFUSED, BR_LABEL_GS1_ELEMENT, BR_WEIGHT_BLOCKING, 23, "day 32 of December"},
        {"an ITF-14 letter", requestFor(BR_ITF_14, "154001412x876"), BR_ERROR_TEXT_REFUSED, BR_LABEL_ITF14_DATA,
         BR_WEIGHT_BLOCKING, 10, "'x' at position 10 is not a digit"},
        {"a GS1 DataMatrix check digit", requestFor(BR_GS1_DATA_MATRIX, "(01)09506000134353"),
         BR_ERROR_TEXT_REFUSED, BR_LABEL_GS1_MATRIX_ELEMENT, BR_WEIGHT_BLOCKING, 18, "(01)"},
        {"a text higher than its room",
         with(requestFor(BR_CODE_39, "ABC"), [](br_label_request& r) { r.text_size_pixels = 400; }),
         BR_ERROR_OUT_OF_RANGE, BR_LABEL_TEXT_TOO_LARGE, BR_WEIGHT_BLOCKING, 0, "a text 400 pixels high does not fit"},
        {"a reduction of the whole module",
         with(requestFor(BR_CODE_39, "ABC"), [](br_label_request& r) { r.bar_reduction_pixels = 3; }),
         BR_ERROR_OUT_OF_RANGE, BR_LABEL_BAR_REDUCTION_TOO_LARGE, BR_WEIGHT_BLOCKING, 0,
         "a bar reduction of 3 pixels would remove the narrowest bars, which are 3 pixels wide"},
        {"EAN-13 digits above",
         with(requestFor(BR_EAN_13, "400638133393"), [](br_label_request& r) { r.text_position = BR_TEXT_ABOVE; }),
         BR_ERROR_OUT_OF_RANGE, BR_LABEL_LAYOUT_NOT_DRAWN, BR_WEIGHT_BLOCKING, 0,
         "text above is not drawn for EAN-13: its digits stand under the bars"},
        {"QR Code text above",
         with(requestFor(BR_QR_CODE, "A"), [](br_label_request& r) { r.text_position = BR_TEXT_ABOVE; }),
         BR_ERROR_OUT_OF_RANGE, BR_LABEL_LAYOUT_NOT_DRAWN, BR_WEIGHT_BLOCKING, 0, "which prints no text"},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.what);
        br_label_plan plan = emptyPlan();
        EXPECT_EQ(br_label_plan_request(&c.request, &plan), c.status);
        EXPECT_EQ(plan.problem_kind, c.kind);
        EXPECT_EQ(plan.problem_weight, c.weight);
        EXPECT_EQ(plan.problem_position, c.position);
        EXPECT_NE(std::string(plan.problem).find(c.sentence), std::string::npos) << plan.problem;
        // A size is planned exactly when the request is accepted. A refused request that still
        // reported a width would lead a caller to allocate an image for a label that can't be
        // drawn.
        EXPECT_EQ(plan.image_width > 0, c.status == BR_OK);
    }
}

// The same settings are given once as a host request and once as a LabelRequest, and the two plans
// are compared. The resolution isn't set on either side here, and the plan is expected to report
// 300 dpi.
TEST(LabelPlanEntryPoint, SizesAreTheLabelPlansOfTheToolsRequest) {
    br_label_request request = requestFor(BR_EAN_13, "4006381333931");
    request.x_dimension_mm = 0.33;
    request.margin = 5;
    br_label_plan plan = emptyPlan();
    ASSERT_EQ(br_label_plan_request(&request, &plan), BR_OK);

    barcode::LabelRequest tool;
    tool.symbology = BR_EAN_13;
    tool.text = "4006381333931";
    tool.size.xDimension = 0.33;
    tool.margin = 5;
    const barcode::LabelPlan expected = barcode::planLabel(tool);
    EXPECT_EQ(plan.image_width, expected.image.width);
    EXPECT_EQ(plan.image_height, expected.image.height);
    EXPECT_EQ(plan.drawing.left, expected.drawingRect.left);
    EXPECT_EQ(plan.drawing.bottom, expected.drawingRect.bottom);
    EXPECT_EQ(plan.quiet_zone_left, expected.quietZones.left);
    // 0.33 mm at 300 dpi is 0.33 x 300 / 25.4 = 3.9 pixels, which becomes a whole module of 4.
    EXPECT_EQ(plan.module_width, 4);
    EXPECT_DOUBLE_EQ(plan.dpi, 300.0);
    // The plan reports the X dimension really drawn, not the one asked for: 4 pixels at 300 dpi
    // are 0.3387 mm. The magnification follows from it, 0.3387 / 0.33 = 1.026, with 0.33 mm as the
    // nominal X dimension of EAN-13.
    EXPECT_DOUBLE_EQ(plan.x_dimension_mm, 4 * 25.4 / 300);
    EXPECT_DOUBLE_EQ(plan.magnification, 4 * 25.4 / 300 / 0.33);
}

// Each turn clockwise: the image's sides and the drawing's rectangle as written.
TEST(LabelPlanEntryPoint, ATurnedLabelsPlanIsTheTurnedImage) {
    br_label_request request = requestFor(BR_EAN_13, "4006381333931");
    request.margin = 3;
    // The upright plan is the reference from which the three turned plans are worked out, so the
    // request must not have been turned before this call.
    br_label_plan upright = emptyPlan();
    ASSERT_EQ(br_label_plan_request(&request, &upright), BR_OK);
    const std::int32_t w = upright.image_width;
    const std::int32_t h = upright.image_height;
    const br_rect d = upright.drawing;
    struct Turn {
        std::int32_t degrees;
        std::int32_t width;
        std::int32_t height;
        br_rect drawing;
    };
    // Say the upright image is 100 x 60 and the drawing has left 10, top 5, right 80, bottom 50. A
    // quarter turn sends a point (x, y) to (60 - y, x), so the drawing becomes 10, 10, 55, 80 in a
    // 60 x 100 image. A half turn gives 20, 10, 90, 55, and three quarters give 5, 20, 50, 90.
    // Left stays below right and top below bottom each time, because the edges swap roles.
    const Turn turns[] = {
        {90, h, w, {h - d.bottom, d.left, h - d.top, d.right}},
        {180, w, h, {w - d.right, h - d.bottom, w - d.left, h - d.top}},
        {270, h, w, {d.top, w - d.right, d.bottom, w - d.left}},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.degrees);
        request.rotation = turn.degrees;
        br_label_plan plan = emptyPlan();
        ASSERT_EQ(br_label_plan_request(&request, &plan), BR_OK);
        EXPECT_EQ(plan.image_width, turn.width);
        EXPECT_EQ(plan.image_height, turn.height);
        // Vectors are used so that one check compares the four edges and a failure prints them
        // together. The extra parentheses keep the commas inside the braces from splitting the
        // macro's arguments.
        EXPECT_EQ((std::vector<std::int32_t>{plan.drawing.left, plan.drawing.top, plan.drawing.right,
                                             plan.drawing.bottom}),
                  (std::vector<std::int32_t>{turn.drawing.left, turn.drawing.top, turn.drawing.right,
                                             turn.drawing.bottom}));
    }
}

// Two ways to size a label in pixels are compared: a module width, from which a physical size can
// be worked out, and an area, from which it can't.
TEST(LabelPlanEntryPoint, AModuleWidthInPixelsIsThatModuleAtTheResolution) {
    br_label_request request = requestFor(BR_CODE_39, "ABC-123");
    request.module_width = 2;
    request.height_pixels = 80;
    br_label_plan plan = emptyPlan();
    ASSERT_EQ(br_label_plan_request(&request, &plan), BR_OK);
    EXPECT_EQ(plan.module_width, 2);
    EXPECT_EQ(plan.drawing.bottom - plan.drawing.top, 80);
    EXPECT_DOUBLE_EQ(plan.dpi, 300.0);
    EXPECT_DOUBLE_EQ(plan.magnification, 0.0);  // Code 39 has no nominal X dimension
    // The area in pixels alone states no resolution, as the tool's --size.
    request.module_width = 0;
    // The 80 pixel height set earlier stays and completes the area, since a width without a height
    // is refused. The module width had to be cleared as well, because it can't be combined with an
    // area.
    request.width_pixels = 400;
    ASSERT_EQ(br_label_plan_request(&request, &plan), BR_OK);
    EXPECT_DOUBLE_EQ(plan.dpi, 0.0);
    EXPECT_DOUBLE_EQ(plan.x_dimension_mm, 0.0);
}

// These requests contradict themselves or hold values outside their range, and they are turned
// down before anything is written to the plan. That differs from a refused text or an oversized
// label, where the plan is filled with the problem.
TEST(LabelPlanEntryPoint, RequestsNoLabelCanHaveAreRefusedAndThePlanLeftAsItWas) {
    using Change = void (*)(br_label_request&);
    // The rows fall into a few kinds: one quantity given twice, in pixels and in millimetres; an
    // area lacking its height or combined with a module width; negative or excessive values; an
    // impossible struct_size; and a text position or rotation that isn't one of the accepted
    // choices.
    const Change changes[] = {
        [](br_label_request& r) { r.module_width = 3, r.x_dimension_mm = 0.33; },
        [](br_label_request& r) { r.height_pixels = 50, r.height_mm = 10.0; },
        [](br_label_request& r) { r.width_pixels = 300; },
        [](br_label_request& r) { r.width_pixels = 300, r.height_pixels = 50, r.module_width = 2; },
        [](br_label_request& r) { r.margin = -1; },
        [](br_label_request& r) { r.quiet_zone = -2; },
        [](br_label_request& r) { r.x_dimension_mm = 2000.0; },
        [](br_label_request& r) { r.x_dimension_mm = -0.33; },
        [](br_label_request& r) { r.dpi = -300; },
        [](br_label_request& r) { r.struct_size = 6; },
        [](br_label_request& r) { r.text_position = 3; },
        [](br_label_request& r) { r.text_position = -1; },
        [](br_label_request& r) { r.text_size_pixels = -1; },
        [](br_label_request& r) { r.text_size_pixels = 30, r.text_size_mm = 2.5; },
        [](br_label_request& r) { r.text_size_mm = 2000.0; },
        [](br_label_request& r) { r.bar_reduction_pixels = -1; },
        [](br_label_request& r) { r.bar_reduction_pixels = 1, r.bar_reduction_mm = 0.05; },
        [](br_label_request& r) { r.bar_reduction_mm = -0.05; },
        [](br_label_request& r) { r.rotation = 45; },
        [](br_label_request& r) { r.rotation = 360; },
    };
    for (const Change change : changes) {
        const br_label_request request = with(requestFor(BR_CODE_39, "ABC"), change);
        br_label_plan plan = emptyPlan();
        // The marker shows whether the plan was written at all. The status can't tell, as
        // BR_ERROR_OUT_OF_RANGE is also returned for a text too high for its room, and there the
        // problem fields are filled in.
        plan.image_width = 1234;
        EXPECT_EQ(br_label_plan_request(&request, &plan), BR_ERROR_OUT_OF_RANGE);
        EXPECT_EQ(plan.image_width, 1234);
    }
    const br_label_request request = requestFor(BR_CODE_39, "ABC");
    br_label_plan tooSmall = emptyPlan();
    // The plan has a size check of its own: the request here is a good one, so the refusal comes
    // from the plan's struct_size.
    tooSmall.struct_size = 8;
    EXPECT_EQ(br_label_plan_request(&request, &tooSmall), BR_ERROR_OUT_OF_RANGE);
    br_label_plan plan = emptyPlan();
    EXPECT_EQ(br_label_plan_request(nullptr, &plan), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_label_plan_request(&request, nullptr), BR_ERROR_NULL_POINTER);
    br_label_request unterminated = request;
    unterminated.text = nullptr;
    EXPECT_EQ(br_label_plan_request(&unterminated, &plan), BR_ERROR_NULL_POINTER);
    // The text is still null here, yet the answer is BR_ERROR_TOO_LARGE, so the length is judged
    // before the pointer. Swapping those two checks would change the status callers see.
    unterminated.text_length = BR_MAX_TEXT_LENGTH + 1;
    EXPECT_EQ(br_label_plan_request(&unterminated, &plan), BR_ERROR_TOO_LARGE);
    br_label_request fontless = request;
    // A length without a font is reported as a null pointer. Once the font is set, a negative
    // length gets a status of its own instead of the general out-of-range one.
    fontless.font_length = 4;
    EXPECT_EQ(br_label_plan_request(&fontless, &plan), BR_ERROR_NULL_POINTER);
    fontless.font = "Sans";
    fontless.font_length = -1;
    EXPECT_EQ(br_label_plan_request(&fontless, &plan), BR_ERROR_NEGATIVE_SIZE);
}

// Each field of the layout block reaches the plan as the tool's option does: the host's
// label is the plan of the same LabelRequest, pixel for pixel, and differs from the
// label without the field.
TEST(LabelDrawEntryPoint, EveryLayoutFieldDrawsAsTheToolsOption) {
    // field sets the option in the host's request and option sets its counterpart in the
    // LabelRequest. Both must state the same value, or the pixel comparison fails for a reason
    // that has nothing to do with the entry point.
    struct LayoutCase {
        const char* what;
        std::int32_t symbology;
        const char* text;
        void (*field)(br_label_request&);
        void (*option)(barcode::LabelRequest&);
    };
    // Being static, the array can be used in both lambdas without a capture, which they need in
    // order to convert to function pointers. It also outlives the request, which keeps a pointer
    // to it.
    static const char dejaVu[] = "DejaVu Sans Mono";
    const LayoutCase cases[] = {
        {"no text", BR_CODE_39, "ABC", [](br_label_request& r) { r.text_position = BR_TEXT_NONE; },
         [](barcode::LabelRequest& r) { r.textPlacement = barcode::TextPlacement::None; }},
        {"text above", BR_CODE_128, "Code 128", [](br_label_request& r) { r.text_position = BR_TEXT_ABOVE; },
         [](barcode::LabelRequest& r) { r.textPlacement = barcode::TextPlacement::Above; }},
        {"text size in pixels", BR_CODE_39, "ABC", [](br_label_request& r) { r.text_size_pixels = 20; },
         [](barcode::LabelRequest& r) { r.textSize = barcode::Length{20, barcode::Length::Unit::Pixels}; }},
        {"text size in millimetres", BR_ITF_14, "1540014128876", [](br_label_request& r) { r.text_size_mm = 2.0; },
         [](barcode::LabelRequest& r) { r.textSize = barcode::Length{2.0, barcode::Length::Unit::Millimetres}; }},
        {"font", BR_EAN_13, "400638133393",
         [](br_label_request& r) {
             r.font = dejaVu;
             r.font_length = static_cast<std::int32_t>(std::strlen(dejaVu));
         },
         [](barcode::LabelRequest& r) { r.fontFace = dejaVu; }},
        {"no asterisks", BR_CODE_39, "ABC", [](br_label_request& r) { r.no_start_stop_text = 1; },
         [](barcode::LabelRequest& r) { r.startStopText = false; }},
        {"bar reduction in pixels", BR_EAN_13, "400638133393", [](br_label_request& r) { r.bar_reduction_pixels = 1; },
         [](barcode::LabelRequest& r) { r.barReduction = barcode::Length{1, barcode::Length::Unit::Pixels}; }},
        {"bar reduction in millimetres", BR_GS1_128, "(01)09506000134352",
         [](br_label_request& r) { r.bar_reduction_mm = 0.1; },
         [](barcode::LabelRequest& r) { r.barReduction = barcode::Length{0.1, barcode::Length::Unit::Millimetres}; }},
        {"rotation", BR_EAN_13, "400638133393", [](br_label_request& r) { r.rotation = 90; },
         [](barcode::LabelRequest& r) { r.rotation = barcode::Rotation::Quarter; }},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        br_label_request request = requestFor(c.symbology, c.text);
        // Both sides fix the X dimension at 0.33 mm, so the layout field is the one thing that
        // sets the host's label apart from the plain one.
        request.x_dimension_mm = 0.33;
        const std::vector<std::uint32_t> plain = hostPixels(request);
        c.field(request);
        barcode::LabelRequest tool;
        tool.symbology = c.symbology;
        tool.text = c.text;
        tool.size.xDimension = 0.33;
        c.option(tool);
        const std::vector<std::uint32_t> host = hostPixels(request);
        // An empty vector stands for a refusal in hostPixels and for a failed painting in
        // planPixels. Without this check, two failures would compare as equal and the case would
        // pass.
        ASSERT_FALSE(host.empty());
        EXPECT_EQ(host, planPixels(barcode::planLabel(tool)));
        // Equality with the tool's label isn't enough: if both sides ignored the field, they would
        // still agree. The label must also differ from the one drawn before the field was set.
        EXPECT_NE(host, plain);
    }
}

TEST(LabelPlanEntryPoint, AddOnsAndBookNumbersOfTheRequestReachThePlan) {
    br_label_request plain = requestFor(BR_EAN_13, "400638133393");
    br_label_plan without = emptyPlan();
    ASSERT_EQ(br_label_plan_request(&plain, &without), BR_OK);
    br_label_request withAddOn = plain;
    // add_on is an array inside the request, so the text is copied in, and the count of 3 includes
    // the terminating zero. The copy of three digits below takes 4 for the same reason.
    std::memcpy(withAddOn.add_on, "12", 3);
    // Within this test the name hides the helper function with, so the requests are changed by
    // hand here.
    br_label_plan with = emptyPlan();
    ASSERT_EQ(br_label_plan_request(&withAddOn, &with), BR_OK);
    EXPECT_GT(with.image_width, without.image_width);
    // EAN add-ons have two or five digits, so three are refused as an add-on problem, although the
    // main number is unchanged and was accepted before.
    std::memcpy(withAddOn.add_on, "123", 4);
    EXPECT_EQ(br_label_plan_request(&withAddOn, &with), BR_ERROR_TEXT_REFUSED);
    EXPECT_EQ(with.problem_kind, BR_LABEL_ADD_ON);

    br_label_request book = requestFor(BR_EAN_13, "978-1-56581-231-4");
    // With this form the text is read as a book number, hyphens included. The weighted sum of
    // 978156581231 is 106, so the check digit is 4, and the same number ending in 5 is refused
    // below.
    book.input_form = BR_INPUT_ISBN;
    br_label_plan plan = emptyPlan();
    EXPECT_EQ(br_label_plan_request(&book, &plan), BR_OK);
    // The new text is as long as the old one, so the length stored in the request still fits. A
    // text of another length would need text_length set too.
    book.text = "978-1-56581-231-5";
    EXPECT_EQ(br_label_plan_request(&book, &plan), BR_ERROR_TEXT_REFUSED);
    EXPECT_EQ(plan.problem_kind, BR_LABEL_BOOK_NUMBER);
    // The wrong check digit is still in place, but the answer is now BR_ERROR_OUT_OF_RANGE: the
    // input form is judged before the text.
    book.input_form = 4;
    EXPECT_EQ(br_label_plan_request(&book, &plan), BR_ERROR_OUT_OF_RANGE);
}

TEST(LabelPlanEntryPoint, MatrixEncodingOptionsOfTheRequestReachThePlan) {
    // The text is long enough for the levels to need different symbols. In byte mode its 36
    // characters fit version 3 at level L, 29 modules a side, but need version 5 at level H, 37
    // modules a side. A very short text could give the same size at both levels.
    const char* const text = "https://example.com/a-longer-address";
    br_label_request low = requestFor(BR_QR_CODE, text);
    low.ec_level = BR_EC_L;
    br_label_request high = low;
    high.ec_level = BR_EC_H;
    br_label_plan lowPlan = emptyPlan();
    br_label_plan highPlan = emptyPlan();
    ASSERT_EQ(br_label_plan_request(&low, &lowPlan), BR_OK);
    ASSERT_EQ(br_label_plan_request(&high, &highPlan), BR_OK);
    EXPECT_GT(highPlan.drawing.right - highPlan.drawing.left, lowPlan.drawing.right - lowPlan.drawing.left);

    br_label_request rectangle = requestFor(BR_DATA_MATRIX, "ABC123");
    // Rows and columns must be given together; the request with rows alone at the end of this test
    // is refused.
    rectangle.dm_rows = 16;
    rectangle.dm_columns = 48;
    br_label_plan plan = emptyPlan();
    ASSERT_EQ(br_label_plan_request(&rectangle, &plan), BR_OK);
    // The drawing holds the symbol's own quiet zone of one module on every side.
    EXPECT_EQ(plan.drawing.right - plan.drawing.left, (48 + 2) * plan.module_width);
    EXPECT_EQ(plan.drawing.bottom - plan.drawing.top, (16 + 2) * plan.module_width);

    br_label_request badLevel = requestFor(BR_QR_CODE, text);
    // This relies on BR_EC_H being the highest level: a new level numbered directly after it would
    // make this request a good one.
    badLevel.ec_level = BR_EC_H + 1;
    EXPECT_EQ(br_label_plan_request(&badLevel, &plan), BR_ERROR_OUT_OF_RANGE);
    br_label_request rowsOnly = requestFor(BR_DATA_MATRIX, "ABC123");
    rowsOnly.dm_rows = 16;
    EXPECT_EQ(br_label_plan_request(&rowsOnly, &plan), BR_ERROR_OUT_OF_RANGE);
}

TEST(LabelDrawEntryPoint, PaintsThePlansPixelsIntoTheHostsImage) {
    br_label_request request = requestFor(BR_CODE_39, "ABC-123");
    request.x_dimension_mm = 0.25;
    request.bar_color = 0x3A1F93;
    request.margin = 3;
    br_label_plan plan = emptyPlan();
    ASSERT_EQ(br_label_plan_request(&request, &plan), BR_OK);

    barcode::LabelRequest tool;
    tool.symbology = BR_CODE_39;
    tool.text = "ABC-123";
    tool.size.xDimension = 0.25;
    tool.barColor = 0x3A1F93;
    tool.margin = 3;
    barcode::RasterImage expected;
    ASSERT_EQ(barcode::paintLabelInto(barcode::planLabel(tool), expected), barcode::PaintResult::Painted);

    // A wider image with a row padding: the label stands at the top left, the rest stays.
    const std::int32_t width = plan.image_width + 7;
    // The stride counts bytes and adds one unused pixel to each row. For a plan 200 pixels wide,
    // the image is 207 wide and the stride is 832 bytes, or 208 elements, which is why the code
    // below divides by 4 to find a row.
    const std::int32_t stride = (width + 1) * 4;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride / 4) * plan.image_height, 0x12345678u);
    ASSERT_EQ(br_label_draw(&request, pixels.data(), width, plan.image_height, stride), BR_OK);
    const barcode::PixelView painted = expected.view();
    for (std::int32_t y = 0; y < plan.image_height; ++y) {
        const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * (stride / 4);
        // ASSERT ends the test at the first differing row instead of reporting every later one as
        // well.
        ASSERT_TRUE(std::equal(row, row + plan.image_width, painted.row(y))) << "row " << y;
        // This is the first pixel right of the label. It lies inside the host's image, which is 7
        // pixels wider, and must still hold the fill value.
        ASSERT_EQ(row[plan.image_width], 0x12345678u);
    }
}

TEST(LabelDrawEntryPoint, RefusesWithoutTouchingAPixel) {
    const br_label_request request = requestFor(BR_CODE_39, "ABC");
    br_label_plan plan = emptyPlan();
    ASSERT_EQ(br_label_plan_request(&request, &plan), BR_OK);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(plan.image_width) * plan.image_height, 7u);
    // The pixels are captured by reference, so the check sees the buffer as it is when called. Run
    // once at the end, it covers all the refused calls that were given the buffer.
    const auto untouched = [&] { return std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == 7u; }); };
    EXPECT_EQ(br_label_draw(&request, pixels.data(), plan.image_width - 1, plan.image_height, plan.image_width * 4),
              BR_ERROR_BUFFER_TOO_SMALL);
    // The stride is one pixel short of a row. The image size itself is right, so the stride gets
    // its own status and not the one for a small buffer.
    EXPECT_EQ(br_label_draw(&request, pixels.data(), plan.image_width, plan.image_height, plan.image_width * 4 - 4),
              BR_ERROR_BAD_STRIDE);
    const br_label_request refused = requestFor(BR_EAN_13, "4006381333932");
    EXPECT_EQ(br_label_draw(&refused, pixels.data(), plan.image_width, plan.image_height, plan.image_width * 4),
              BR_ERROR_TEXT_REFUSED);
    EXPECT_EQ(br_label_draw(&request, nullptr, plan.image_width, plan.image_height, plan.image_width * 4),
              BR_ERROR_NULL_POINTER);
    EXPECT_TRUE(untouched());
}

// The entry points must list the same records in the same order as symbologyRecords, since an
// index is all a host has to tell them apart.
TEST(CatalogueEntryPoints, ListEveryRecordBeyondTheElevenOfTheRenderer) {
    ASSERT_EQ(br_catalogue_count(), static_cast<std::int32_t>(barcode::symbologyRecords.size()));
    ASSERT_GE(br_catalogue_count(), 11);
    for (std::int32_t index = 0; index < br_catalogue_count(); ++index) {
        char name[64] = "";
        char sample[64] = "";
        const barcode::SymbologyRecord& record = barcode::symbologyRecords[static_cast<std::size_t>(index)];
        // The return value is the length without the terminating zero, so the 64 character buffers
        // hold names and samples of up to 63 characters. A longer one added to the catalogue would
        // need larger buffers here.
        EXPECT_EQ(br_catalogue_name(index, name, sizeof name), static_cast<std::int32_t>(record.displayName.size()));
        EXPECT_EQ(name, std::string(record.displayName));
        EXPECT_EQ(br_catalogue_sample(index, sample, sizeof sample), static_cast<std::int32_t>(record.sampleText.size()));
        EXPECT_EQ(sample, std::string(record.sampleText));
    }
    char name[8] = "same";
    EXPECT_EQ(br_catalogue_name(br_catalogue_count(), name, sizeof name), BR_ERROR_BAD_INDEX);
    EXPECT_EQ(br_catalogue_sample(-1, name, sizeof name), BR_ERROR_BAD_INDEX);
    // The symbology constant serves as the catalogue index. Its name has 6 characters and needs 7
    // with the terminating zero; with room for 3 the call fails and writes no shortened name, as
    // the next check shows.
    EXPECT_EQ(br_catalogue_name(BR_EAN_13, name, 3), BR_ERROR_BUFFER_TOO_SMALL);
    EXPECT_STREQ(name, "same");
    // A null buffer of size 0 asks for the length alone, so a host can measure first and then
    // allocate one more than the result.
    EXPECT_EQ(br_catalogue_name(BR_EAN_13, nullptr, 0), 6);
}

// The kind decides how a number is read. Without a unit, "0.5" is millimetres for an X dimension,
// but "120" is pixels for a height; and "120px" is accepted for a height and refused for an X
// dimension.
TEST(ParseLengthEntryPoint, TakesWhatTheToolsOptionsTake) {
    struct Case {
        const char* text;
        std::int32_t kind;
        std::int32_t status;
        double value;
        std::int32_t unit;
    };
    // Mils and inches come back as millimetres: 13 mil is 0.013 x 25.4 = 0.3302, and 0.6 in is 0.6
    // x 25.4 = 15.24.
    const Case cases[] = {
        {"0.33mm", BR_LENGTH_X_DIMENSION, BR_OK, 0.33, BR_UNIT_MILLIMETRES},
        {"13mil", BR_LENGTH_X_DIMENSION, BR_OK, 0.3302, BR_UNIT_MILLIMETRES},
        {"0.5", BR_LENGTH_X_DIMENSION, BR_OK, 0.5, BR_UNIT_MILLIMETRES},
        {"120px", BR_LENGTH_X_DIMENSION, BR_ERROR_OUT_OF_RANGE, 0, 0},
        {"120px", BR_LENGTH_HEIGHT, BR_OK, 120, BR_UNIT_PIXELS},
        {"120", BR_LENGTH_HEIGHT, BR_OK, 120, BR_UNIT_PIXELS},
        {"15mm", BR_LENGTH_HEIGHT, BR_OK, 15, BR_UNIT_MILLIMETRES},
        {"0.6in", BR_LENGTH_HEIGHT, BR_OK, 15.24, BR_UNIT_MILLIMETRES},
        {"wide", BR_LENGTH_HEIGHT, BR_ERROR_OUT_OF_RANGE, 0, 0},
        {"1mm", 7, BR_ERROR_OUT_OF_RANGE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // On failure both outputs must keep this -1, so a caller's default survives a text that
        // can't be read. The comparison allows 1e-9 because the unit conversions aren't exact in
        // binary.
        double value = -1;
        std::int32_t unit = -1;
        EXPECT_EQ(br_parse_length(c.text, static_cast<std::int32_t>(std::strlen(c.text)), c.kind, &value, &unit),
                  c.status);
        EXPECT_NEAR(value, c.status == BR_OK ? c.value : -1, 1e-9);
        EXPECT_EQ(unit, c.status == BR_OK ? c.unit : -1);
    }
}

}  // namespace
