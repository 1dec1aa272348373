// The label plan: what a typed text becomes, encoded once, and a painting that is the
// renderer's drawing with its quiet zones and margin.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <span>

#include "catalogue/SymbologyRecord.h"
#include "fixtures/RecordingSurface.h"
#include "label/LabelPlan.h"
#include "label/SymbolImage.h"
#include "renderer/BarcodeRenderer.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"

namespace barcode::testing {
namespace {

constexpr auto ean13 = static_cast<std::int32_t>(Symbology::Ean13);
constexpr auto code39 = static_cast<std::int32_t>(Symbology::Code39);

// Fields not set here keep the request's defaults, so each test spells out only the settings it
// depends on.
LabelRequest requestFor(std::int32_t symbology, std::string text) {
    LabelRequest request;
    request.symbology = symbology;
    request.text = std::move(text);
    return request;
}

// The size check has to come first: the loop indexes rows of b by the height of a and compares the
// width of a. At 4 bytes a pixel the whole value counts, so a difference in any channel fails.
bool samePixels(RasterImage& a, RasterImage& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return false;
    }
    for (std::int32_t y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.view().row(y), b.view().row(y), static_cast<std::size_t>(a.width()) * 4) != 0) {
            return false;
        }
    }
    return true;
}

// The image has exactly the planned size, and the surface draws into it through its view. The
// plan's dimensions are cast to 32 bits here, so check that the plan is paintable before calling
// this.
RasterImage paintedImage(const LabelPlan& plan) {
    RasterImage image(static_cast<std::int32_t>(plan.image.width), static_cast<std::int32_t>(plan.image.height));
    RasterSurface surface(image.view());
    paintLabel(plan, surface);
    return image;
}

// Every encoder call a plan makes goes through here.
int encodeCalls = 0;
// Stands in for the encoder that planLabel would use and passes the call on. It encodes as EAN-13
// whatever the request says, so it suits only requests for that symbology.
std::optional<EncodedSymbol> countedEan13(std::string_view text, const SymbolOptions& options) {
    ++encodeCalls;
    return encodeSymbol(ean13, text, options);
}

TEST(LabelPlan, EncodesItsTextOnceForPlanningVectorPageAndPainting) {
    LabelRequest request = requestFor(ean13, "4006381333931");
    request.size.xDimension = 0.33;
    request.margin = 5;
    // The counter is shared by the whole file, so it is reset just before the plan whose calls are
    // counted.
    encodeCalls = 0;
    const LabelPlan plan = planLabel(request, countedEan13);
    // The page is derived from the finished plan, which already holds the encoded symbol. Encoding
    // again through the counting function would raise the count to 2.
    const LabelPlan page = vectorPlan(request, plan);
    RecordingSurface surface;
    paintLabel(plan, surface);
    paintLabel(page, surface);
    EXPECT_EQ(encodeCalls, 1);
    // Guards the access to plan.symbol on the next line.
    ASSERT_TRUE(plan.paintable());
    // The typed check digit is taken off before encoding and computed anew, so the symbol's data
    // has 13 digits again.
    EXPECT_EQ(plan.symbol->data, "4006381333931");
    EXPECT_FALSE(surface.log().calls.empty()) << "both were painted";
}

// The plan's painting is the renderer's drawing of the same text in the same place:
// what the tool drew before, pixel for pixel, for each symbology the renderer draws.
TEST(LabelPlan, PaintsThePixelsTheRendererDraws) {
    BarcodeRenderer renderer;
    // The renderer's draw keeps to its own symbologies; the later ones draw through the plan.
    for (const SymbologyRecord& record : std::span(symbologyRecords).first(kSymbologyCount)) {
        const auto symbology = static_cast<std::int32_t>(record.symbology);
        // Some numbers in the renderer's range may have no catalogue entry; they are passed over.
        if (!isCatalogued(symbology)) {
            continue;
        }
        for (const bool transparent : {false, true}) {
            SCOPED_TRACE(std::string(record.shortName) + (transparent ? " transparent" : " opaque"));
            LabelRequest request = requestFor(symbology, std::string(record.sampleText));
            request.size.xDimension = 0.25;
            request.margin = 3;
            request.barColor = 0x102030;
            request.backColor = 0xE0F0D0;
            request.transparent = transparent;
            const LabelPlan plan = planLabel(request);
            ASSERT_TRUE(plan.paintable());
            RasterImage painted = paintedImage(plan);
            // The renderer is given the plan's own text, drawing size and quiet zones, not the
            // typed values. Both sides then start from the same geometry, and a difference in
            // pixels can come only from the painting.
            const SymbolRequest drawn{symbology,         plan.text,         plan.drawing.drawing, request.margin,
                                      request.barColor,  request.backColor, transparent};
            RenderedSymbol rendered = renderSymbol(renderer, drawn, plan.quietZones);
            EXPECT_TRUE(samePixels(painted, rendered.image));
        }
    }
}

// When first is set it is compared as a whole with the plan's first problem, so the expected value
// must carry each field the plan fills in. Without it the plan must report no problem of any
// weight.
struct EntryCase {
    std::int32_t symbology;
    const char* typed;
    std::string encodedText;  // what the encoder is given
    std::optional<LabelProblem> first;
};

// Builds an expected problem. Position counts from 1 in the text as typed; 0 is for problems of
// the text as a whole, such as a wrong length.
LabelProblem problem(LabelProblemKind kind, ProblemWeight weight, std::size_t position = 0) {
    LabelProblem made;
    made.kind = kind;
    made.weight = weight;
    made.position = position;
    return made;
}

// Each row gives the typed text, the text left for the encoder and the first problem reported. The
// encoder's text is checked even where a problem is expected, because the plan keeps it then too.
TEST(LabelPlan, FindsWhatWouldChangeTheDataWhereItWasTyped) {
    using enum LabelProblemKind;
    const auto changes = ProblemWeight::ChangesData;
    const auto itf = static_cast<std::int32_t>(Symbology::Interleaved2of5);
    const auto codabar = static_cast<std::int32_t>(Symbology::Codabar);
    const auto code11 = static_cast<std::int32_t>(Symbology::Code11);
    const auto upcE = static_cast<std::int32_t>(Symbology::UpcE);
    // The expected length leaves out the check digit: 12 digits are wanted for EAN-13, and
    // 40063813339 has 11.
    LabelProblem wrongLength = problem(WrongLength, changes);
    wrongLength.expectedLength = 12;
    wrongLength.actualLength = 11;
    // Position 17 counts the hyphens of 978-1-56581-231-5. For the digit, the odd places of
    // 978156581231 sum to 31 and the even ones to 25, times 3 is 75; 106 needs 4 to reach 110, not
    // the 5 typed.
    LabelProblem mismatch = problem(CheckDigitMismatch, ProblemWeight::Blocking, 17);
    mismatch.given = '5';
    mismatch.expected = '4';
    LabelProblem underscore = problem(BadCharacter, changes, 5);
    underscore.byte = '_';
    // The add-on's position counts from the start of the whole typed text: 12 digits, the plus at
    // 13, the 1 at 14 and the x at 15. The nested problem carries the same position, and the
    // encoder gets only the digits before the plus.
    LabelProblem addOn = problem(AddOn, changes, 15);
    addOn.addOn = eanupc::AddOnProblem{eanupc::AddOnProblemKind::BadCharacter, "1x", 15, 'x'};
    LabelProblem filler = problem(FillerCharacter, changes, 3);
    filler.byte = 'a';
    // A scan warning: the text can be encoded as typed, but readers may refuse a number system
    // other than 0 or 1. The position stays 0 and the digit itself is kept in byte.
    LabelProblem numberSystem = problem(UpcENumberSystem, ProblemWeight::ScanWarning);
    numberSystem.byte = '2';
    // Hyphens and spaces are dropped for EAN-13 and Interleaved 2 of 5. Lower case alone is no
    // problem in Code 39, so in ship_001 the underscore comes first. The last rows use an empty
    // text and symbology numbers on both sides of the record table, which must give NoSymbol
    // without reading outside it.
    const std::vector<EntryCase> cases = {
        {ean13, "978-1-56581-231-4", "978156581231", std::nullopt},
        {ean13, "978 1 56581 231", "978156581231", std::nullopt},
        {ean13, "978-1-56581-231-5", "978156581231", mismatch},
        {ean13, "40063813339", "40063813339", wrongLength},
        {ean13, "400638133393+1x", "400638133393", addOn},
        {code39, "ship_001", "ship_001", underscore},
        {code39, "hello", "hello", std::nullopt},
        {code39, "A*B", "A*B", problem(StartStopInside, ProblemWeight::ScanWarning, 2)},
        {itf, "123-45", "12345", std::nullopt},
        {codabar, "40156", "40156", std::nullopt},
        {code11, "12a", "12a", filler},
        {upcE, "2345678", "2345678", numberSystem},
        {static_cast<std::int32_t>(Symbology::QrCode), "", "", problem(NoSymbol, ProblemWeight::Blocking)},
        // A number no record has yet.
        {static_cast<std::int32_t>(symbologyRecords.size()), "12", "12", problem(NoSymbol, ProblemWeight::Blocking)},
        {-1, "12", "12", problem(NoSymbol, ProblemWeight::Blocking)},
    };
    for (const EntryCase& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.typed));
        const LabelPlan plan = planLabel(requestFor(testCase.symbology, testCase.typed));
        EXPECT_EQ(plan.text, testCase.encodedText);
        if (testCase.first) {
            ASSERT_FALSE(plan.problems.empty());
            // Only the first problem is compared, so a plan may list more after it and the order
            // in which problems are found matters.
            EXPECT_EQ(plan.problems.front(), *testCase.first);
        } else {
            EXPECT_TRUE(plan.problems.empty()) << describeLabelProblem(plan, plan.problems.front());
        }
    }
}

// The 0 that marks an accepted number is the null character, not the digit '0'. A case whose right
// check digit is zero would need '0'.
struct CompleteNumberCase {
    Symbology symbology;
    const char* typed;
    const char* encodedText;
    char expectedCheckDigit;  // 0: taken
};

// A number copied off a pack, check digit included: a matching check digit is taken off
// (the symbol computes it anew), a wrong one blocks the label.
TEST(LabelPlan, CompleteNumbersLoseAMatchingCheckDigitAndAreBlockedByAWrongOne) {
    // Worked for 036000291450: the odd places of the first 11 digits sum to 14, times 3 is 42,
    // plus 16 from the even places is 58, so the digit should be 2. The encoded text has lost the
    // check digit even where it was wrong, which lets the message quote the number it belongs to.
    const std::vector<CompleteNumberCase> cases = {
        {Symbology::Ean13, "4006381333931", "400638133393", 0},
        {Symbology::Ean13, "4006381333932", "400638133393", '1'},
        {Symbology::UpcA, "036000291452", "03600029145", 0},
        {Symbology::UpcA, "036000291450", "03600029145", '2'},
        {Symbology::Ean8, "96385074", "9638507", 0},
        {Symbology::Ean8, "96385070", "9638507", '4'},
        // UPC-E carries the check digit of its UPC-A expansion.
        {Symbology::UpcE, "04252614", "0425261", 0},
        {Symbology::UpcE, "04252610", "0425261", '4'},
        {Symbology::PrefixedEan13, "2040063813337", "204006381333", 0},
        {Symbology::PrefixedEan13, "2040063813330", "204006381333", '7'},
        // Other lengths, non-digits and numbers outside the prefix are left to the
        // text rules; symbologies without a check digit keep every digit.
        {Symbology::Ean13, "40063813339312", "40063813339312", 0},
        {Symbology::Ean13, "400638133393x", "400638133393x", 0},
        {Symbology::PrefixedEan13, "4006381333931", "4006381333931", 0},
        {Symbology::Code39, "1234567890123", "1234567890123", 0},
        {Symbology::Interleaved2of5, "1234567890123", "1234567890123", 0},
    };
    for (const CompleteNumberCase& testCase : cases) {
        SCOPED_TRACE(testCase.typed);
        const LabelPlan plan = planLabel(requestFor(static_cast<std::int32_t>(testCase.symbology), testCase.typed));
        EXPECT_EQ(plan.text, testCase.encodedText);
        // Only blocking problems are looked at, because the rows left to the text rules may still
        // carry lighter ones, for example for a letter in an EAN-13 number.
        const LabelProblem* blocking = plan.firstOf(ProblemWeight::Blocking);
        if (testCase.expectedCheckDigit == 0) {
            EXPECT_EQ(blocking, nullptr);
        } else {
            // The pointer is read below, so the test stops here when no blocking problem was
            // found.
            ASSERT_NE(blocking, nullptr);
            EXPECT_EQ(blocking->kind, LabelProblemKind::CheckDigitMismatch);
            EXPECT_EQ(blocking->expected, testCase.expectedCheckDigit);
        }
    }
}

TEST(LabelPlan, ProblemsReadAsSentences) {
    // The sentence quotes the 12 digits that were encoded, without the hyphens typed.
    const LabelPlan mismatch = planLabel(requestFor(ean13, "978-1-56581-231-5"));
    EXPECT_EQ(describeLabelProblem(mismatch, mismatch.problems.front()),
              "check digit 5 does not match, expected 4 for 978156581231");
    const LabelPlan addOn = planLabel(requestFor(ean13, "400638133393+1x"));
    ASSERT_FALSE(addOn.problems.empty());
    EXPECT_EQ(describeLabelProblem(addOn, addOn.problems.front()), "add-on +1x: 'x' at position 15 is not a digit");
    // One byte more than the limit named in the sentence, so the boundary itself is tested.
    const LabelPlan tooLong = planLabel(requestFor(static_cast<std::int32_t>(Symbology::QrCode), std::string(2332, 'a')));
    EXPECT_EQ(describeLabelProblem(tooLong, tooLong.problems.front()),
              "the text of 2332 bytes is too long for QR Code, which holds at most 2331 bytes");
}

// The image bound counts the quiet zones, which the drawing size alone leaves out.
TEST(LabelPlan, AnImageBeyondTheBoundIsBlockedWithItsSize) {
    LabelRequest request = requestFor(code39, "HELLO");
    // 8000 x 8388 is 67,104,000 pixels, just under 64 Mi (67,108,864). One more column already
    // goes over, so the quiet zones at the sides are what makes this image too large.
    request.size.size = DrawingSize{8000, 8388};
    const LabelPlan plan = planLabel(request);
    ASSERT_FALSE(plan.paintable());
    const LabelProblem* blocking = plan.firstOf(ProblemWeight::Blocking);
    ASSERT_NE(blocking, nullptr);
    EXPECT_EQ(blocking->kind, LabelProblemKind::ImageTooLarge);
    EXPECT_GT(blocking->image.width, 8000);
    // The height stays as asked for, because the quiet zones widen the image only.
    EXPECT_EQ(blocking->image.height, 8388);
}

// Lengths a library caller may pass that no 32-bit pixel count holds.
TEST(LabelPlan, LengthsBeyondPixelsAreBlockedByKind) {
    LabelRequest wide = requestFor(code39, "HELLO");
    // At 300 dots per inch 1e9 mm is about 11.8 thousand million pixels, several times what a
    // signed 32-bit count holds. The length must be refused before it is converted to an integer.
    wide.size.xDimension = 1e9;
    LabelRequest tall = requestFor(code39, "HELLO");
    tall.size.height = Length{1e9, Length::Unit::Millimetres};
    // Each request has just one length out of range, so the kind of the problem tells which length
    // was at fault.
    for (const auto& [request, kind] : {std::pair{wide, LabelProblemKind::XDimensionTooLarge},
                                        std::pair{tall, LabelProblemKind::HeightTooLarge}}) {
        const LabelPlan plan = planLabel(request);
        const LabelProblem* blocking = plan.firstOf(ProblemWeight::Blocking);
        ASSERT_NE(blocking, nullptr);
        EXPECT_EQ(blocking->kind, kind);
        EXPECT_NE(describeLabelProblem(plan, *blocking).find("more than 2147483647 pixels"), std::string::npos);
    }
}

TEST(LabelPlan, StatesTheXDimensionAndMagnificationDrawn) {
    LabelRequest request = requestFor(ean13, "400638133393");
    // At 300 dpi 0.33 mm is 3.9 pixels, which rounds to 4. The X dimension stated is therefore
    // that of the 4 pixels drawn, about 0.339 mm, and the magnification is about 1.026 rather than
    // 1.
    request.size.xDimension = 0.33;
    request.size.dotsPerInch = 300;
    const LabelPlan plan = planLabel(request);
    ASSERT_TRUE(plan.xDimension && plan.magnification);
    EXPECT_EQ(plan.drawing.moduleWidth, 4);
    EXPECT_NEAR(*plan.xDimension, 4 * 25.4 / 300, 1e-9);
    EXPECT_NEAR(*plan.magnification, *plan.xDimension / 0.33, 1e-9);
    const LabelPlan page = vectorPlan(request, plan);
    EXPECT_EQ(page.drawing.moduleWidth, vectorModuleWidth);
    ASSERT_TRUE(page.millimetresPerPixel);
    // A vector page has no dots to round to: its scale is chosen so that one module measures
    // exactly the 0.33 mm asked for.
    EXPECT_NEAR(*page.millimetresPerPixel * vectorModuleWidth, 0.33, 1e-9);
    // With no X dimension in the request, the plan states none.
    const LabelPlan pixelsOnly = planLabel(requestFor(ean13, "400638133393"));
    EXPECT_FALSE(pixelsOnly.xDimension);
}

// A symbology numbered after the renderer's eleven paints from its encoding alone: a
// hand-made symbol as a new encoder would return it.
TEST(GenericPainters, PaintALinearSymbolFromItsModulesAndPlaces) {
    EncodedSymbol symbol;
    symbol.modules = "1101001";
    symbol.printed = "AB";
    symbol.printedPlaces = {{3, 1}, {4, 8}};
    RecordingSurface surface;
    // 70 pixels for 7 modules: 10 per module, high enough for the text below.
    paintLinearSymbol(surface, Rect{5, 0, 75, 400}, 0x000000, symbol);
    // Neighbouring dark modules merge into one bar. From the left edge at 5, modules 0 and 1 give
    // 20 pixels at 5, module 3 gives 10 at 35 and module 6 gives 10 at 65.
    const std::vector<Bar> expected = {{5, 20}, {35, 10}, {65, 10}};
    EXPECT_EQ(barsIn(surface.log()), expected);
    EXPECT_EQ(textsIn(surface.log()), (std::vector<std::string>{"A", "B"}));
    const std::vector<SurfaceCall> texts = surface.log().ofKind(SurfaceCall::Kind::DrawText);
    ASSERT_EQ(texts.size(), 2u);
    // The characters start half a module and four and a half modules from the left edge, at 10 and
    // 50.
    EXPECT_EQ(texts[0].x, 5 + 5);
    EXPECT_EQ(texts[1].x, 5 + 45);
    const SurfaceCall firstBar = surface.log().ofKind(SurfaceCall::Kind::FillRect).front();
    EXPECT_GE(texts[0].y, firstBar.y + firstBar.height) << "the text stands below the bars";
}

TEST(GenericPainters, PaintAMatrixSymbolRowByRowInsideItsQuietZone) {
    EncodedSymbol symbol;
    symbol.modules = "110"
                     "001"
                     "101";
    // The modules are one string read row by row, and the row count divides it into columns: 9
    // modules in 3 rows make 3 columns.
    symbol.rows = 3;
    RecordingSurface surface;
    // 3 modules and 2 of quiet zone on each side: 7 modules in 70 pixels.
    paintMatrixSymbol(surface, Rect{0, 0, 70, 70}, 0x000000, symbol, 2);
    const std::vector<SurfaceCall> fills = surface.log().ofKind(SurfaceCall::Kind::FillRect);
    struct Fill {
        std::int32_t x, y, width;
    };
    // The symbol starts 2 modules, or 20 pixels, in from the top left. Dark modules merge along a
    // row but not down a column, so the right-hand modules of the last two rows are two fills of
    // height 10.
    const std::vector<Fill> expected = {{20, 20, 20}, {40, 30, 10}, {20, 40, 10}, {40, 40, 10}};
    ASSERT_EQ(fills.size(), expected.size());
    for (std::size_t i = 0; i < fills.size(); ++i) {
        EXPECT_EQ(fills[i].x, expected[i].x) << i;
        EXPECT_EQ(fills[i].y, expected[i].y) << i;
        EXPECT_EQ(fills[i].width, expected[i].width) << i;
        EXPECT_EQ(fills[i].height, 10) << i;
    }
}

// A symbol of more columns than rows (stacked or rectangular) keeps square modules.
TEST(GenericPainters, PaintARectangularMatrixSymbolWithSquareModules) {
    EncodedSymbol symbol;
    symbol.modules = "11000001"
                     "00111100";
    // 16 modules in 2 rows make 8 columns. The width allows 10 pixels a module and the height 25;
    // the smaller one is used for both directions.
    symbol.rows = 2;
    RecordingSurface surface;
    // 8 + 2 modules across 100 pixels, 2 + 2 down 100: 10 pixels a module, centred down.
    paintMatrixSymbol(surface, Rect{0, 0, 100, 100}, 0x000000, symbol, 1);
    const std::vector<SurfaceCall> fills = surface.log().ofKind(SurfaceCall::Kind::FillRect);
    ASSERT_EQ(fills.size(), 3u);
    // The 4 module rows with quiet zone take 40 of the 100 pixels. Half of the remaining 60 lies
    // above, and one quiet module more puts the first row at 30 + 10 = 40.
    EXPECT_EQ((std::vector<std::int32_t>{fills[0].x, fills[0].y, fills[0].width}), (std::vector<std::int32_t>{10, 40, 20}));
    EXPECT_EQ((std::vector<std::int32_t>{fills[1].x, fills[1].y, fills[1].width}), (std::vector<std::int32_t>{80, 40, 10}));
    EXPECT_EQ((std::vector<std::int32_t>{fills[2].x, fills[2].y, fills[2].width}), (std::vector<std::int32_t>{30, 50, 40}));
}

TEST(GenericPainters, QrCodePaintsWhatItsDrawOperationDraws) {
    const auto qr = static_cast<std::int32_t>(Symbology::QrCode);
    const std::optional<EncodedSymbol> symbol = encodeSymbol(qr, "https://example.com/a");
    ASSERT_TRUE(symbol);
    RecordingSurface painted;
    painterFor(qr)(painted, Rect{0, 0, 132, 132}, 0x000000, *symbol);
    BarcodeRenderer renderer;
    // drawQrCode takes no arguments: text, area and surface are read from the renderer's fields
    // and must be set before the call. They have to match what the painter is given above.
    renderer.settings.text = "https://example.com/a";
    renderer.area = Rect{0, 0, 132, 132};
    RecordingSurface drawn;
    renderer.surface = &drawn;
    renderer.drawQrCode();
    // The recording surface is declared after the renderer and so destroyed before it. Clearing
    // the pointer keeps the renderer from holding a dangling one.
    renderer.surface = nullptr;
    EXPECT_EQ(barsIn(painted.log()), barsIn(drawn.log()));
    // Two empty recordings would compare equal, so one of them must be shown to have bars.
    EXPECT_FALSE(barsIn(painted.log()).empty());
}

// Code 128's printed line stands centred under the bars as a whole, the background
// around the bars being the quiet zones.
TEST(LabelPlan, Code128PrintsItsLineCentredUnderTheBars) {
    for (const std::string text : {"Code 128", "12345678901234567890", "\\F1ab\\x"}) {
        SCOPED_TRACE(text);
        const LabelPlan plan = planLabel(requestFor(static_cast<std::int32_t>(Symbology::Code128), text));
        ASSERT_TRUE(plan.paintable());
        RecordingSurface surface;
        paintLabel(plan, surface);
        const std::vector<Bar> bars = barsIn(surface.log());
        // The background and at least two bars, so that the second and the last entry can be read
        // as the outer bars.
        ASSERT_GT(bars.size(), 2u);
        const std::int32_t barsLeft = bars[1].x;  // the first fill is the background
        const std::int32_t barsRight = bars.back().x + bars.back().width;
        // The bars begin right at the drawing's edge: the quiet zones lie outside the drawing
        // rectangle.
        EXPECT_EQ(barsLeft, plan.drawingRect.left);
        EXPECT_EQ(plan.quietZones.left, 10 * plan.drawing.moduleWidth);
        const std::vector<SurfaceCall> texts = surface.log().ofKind(SurfaceCall::Kind::DrawText);
        ASSERT_EQ(texts.size(), 1u);
        // Compared with the symbol's printed line, not the typed text, since the two can differ.
        EXPECT_EQ(texts[0].text, plan.symbol->printed);
        // The line's font is the last one made: the bars' layout makes its own first.
        const std::vector<SurfaceCall> fonts = surface.log().ofKind(SurfaceCall::Kind::CreateFont);
        ASSERT_FALSE(fonts.empty());
        // The width is reckoned as the font's character width times the number of characters.
        const std::int32_t lineWidth = fonts.back().font.width * static_cast<std::int32_t>(plan.symbol->printed.size());
        EXPECT_LE(lineWidth, barsRight - barsLeft) << "the line fits under the bars";
        // The space left of the line and the space right of it may differ by 1 pixel, as an odd
        // remainder cannot be halved.
        EXPECT_LE(std::abs((texts[0].x - barsLeft) - (barsRight - texts[0].x - lineWidth)), 1);
    }
}

// ITF-14's module is half a narrow element: the X dimension asked for and stated is the
// narrow element, quiet zones asked for count narrow elements, and a frame carries its
// own quiet zones inside the drawing.
TEST(LabelPlan, Itf14MeasuresItsXDimensionInNarrowElements) {
    LabelRequest request = requestFor(static_cast<std::int32_t>(Symbology::Itf14), "1540014128876");
    request.size.xDimension = 0.5;  // 5.9 pixels at 300 dpi: 6, three a module
    const LabelPlan framed = planLabel(request);
    ASSERT_TRUE(framed.paintable());
    EXPECT_EQ(framed.drawing.moduleWidth, 3);
    ASSERT_TRUE(framed.xDimension);
    EXPECT_NEAR(*framed.xDimension, 6 * 25.4 / 300, 1e-9);
    EXPECT_EQ(framed.quietZones, (QuietZonePixels{0, 0})) << "inside the frame";
    // The 241 modules are 14 digits of 2 wide and 3 narrow elements, at 5 and 2 modules each: 14 x
    // 16 = 224, plus 8 for the start and 9 for the stop pattern. The frame adds 30 modules on each
    // side, so the drawing is 3 x 301 = 903 pixels wide.
    EXPECT_EQ(framed.drawing.drawing.width, 3 * (241 + 2 * (20 + 10)));

    // The same request is used again without a frame and keeps its X dimension, so the module is
    // still 3 pixels. The drawing shrinks to the bare 723 pixels and the quiet zones move outside
    // it.
    request.options.itf14.bearer = BearerStyle::None;
    request.quietZoneModules = 4;
    const LabelPlan bare = planLabel(request);
    ASSERT_TRUE(bare.paintable());
    EXPECT_EQ(bare.drawing.drawing.width, 3 * 241);
    EXPECT_EQ(bare.quietZones, (QuietZonePixels{24, 24})) << "4 narrow elements of 6 pixels";
}

TEST(LabelPlan, Gs1AndItf14ProblemsBlockTheLabelWithTheirPlaceAndSentence) {
    struct Case {
        Symbology symbology;
        std::string text;
        bool partial;
        LabelProblemKind kind;
        std::size_t position;
        std::string sentence;
    };
    // A GS1 position points at the part at fault: 23 is where the value after (17) begins, 1 is
    // the opening bracket of (02). In the last row the odd places of 1540014128876 sum to 25,
    // times 3 is 75, plus 22 is 97, so the check digit is 3.
    const std::vector<Case> cases = {
        {Symbology::Gs1_128, "(01)09506000134352(17)261232", false, LabelProblemKind::Gs1Element, 23,
         "(17) 261232: day 32 of December, at position 23"},
        {Symbology::Gs1_128, "(02)09506000134352(10)AB", false, LabelProblemKind::Gs1Element, 1,
         "(02) needs (37) in the same data, at position 1"},
        {Symbology::Itf14, "154001412887", false, LabelProblemKind::Itf14Data, 0, "12 digits, expected 13 or 14"},
        {Symbology::Itf14, "1540014128x76", false, LabelProblemKind::Itf14Data, 11, "'x' at position 11 is not a digit"},
        {Symbology::Itf14, "15400141288764", false, LabelProblemKind::CheckDigitMismatch, 14,
         "check digit 4 does not match, expected 3 for 1540014128876"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LabelRequest request = requestFor(static_cast<std::int32_t>(c.symbology), c.text);
        const LabelPlan plan = planLabel(request);
        ASSERT_FALSE(plan.problems.empty());
        EXPECT_FALSE(plan.paintable());
        EXPECT_EQ(plan.problems.front().kind, c.kind);
        EXPECT_EQ(plan.problems.front().weight, ProblemWeight::Blocking);
        EXPECT_EQ(plan.problems.front().position, c.position);
        EXPECT_EQ(describeLabelProblem(plan, plan.problems.front()), c.sentence);
    }
    // The same data as in the second row, which was blocked for the missing (37). With
    // acceptMissingPairs set it must pass without even a lighter problem.
    LabelRequest partial = requestFor(static_cast<std::int32_t>(Symbology::Gs1_128), "(02)09506000134352(10)AB");
    partial.options.gs1.acceptMissingPairs = true;
    const LabelPlan accepted = planLabel(partial);
    EXPECT_TRUE(accepted.paintable());
    EXPECT_TRUE(accepted.problems.empty());
}

}  // namespace
}  // namespace barcode::testing
