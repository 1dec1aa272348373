// Labels with an EAN/UPC add-on and labels entered as book, serial or music numbers:
// what the plan makes of the typed text, and the bars it paints.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/SymbologyRecord.h"
#include "label/LabelPlan.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"
#include "symbologies/eanupc/AddOn.h"

namespace barcode::testing {
namespace {

using eanupc::BookNumberType;

constexpr auto ean13 = static_cast<std::int32_t>(Symbology::Ean13);
constexpr auto upcA = static_cast<std::int32_t>(Symbology::UpcA);
constexpr auto upcE = static_cast<std::int32_t>(Symbology::UpcE);
constexpr auto code39 = static_cast<std::int32_t>(Symbology::Code39);

struct EntryCase {
    std::int32_t symbology;
    std::optional<BookNumberType> bookNumber;
    std::string typed;
    std::string fieldAddOn;
    std::optional<std::int32_t> gap;
    std::string mainData;  // the main symbol's data, check digit included; empty: no symbol
    std::string addOn;     // empty: none drawn
    std::int32_t drawnGap = 0;
    std::optional<LabelProblemKind> first;
};

LabelRequest requestOf(const EntryCase& c) {
    LabelRequest request;
    request.symbology = c.symbology;
    request.bookNumber = c.bookNumber;
    request.text = c.typed;
    request.addOn = c.fieldAddOn;
    request.addOnGap = c.gap;
    return request;
}

TEST(AddOnLabel, TakesTheAddOnAndBookNumbersAsTyped) {
    using enum LabelProblemKind;
    const auto isbn = BookNumberType::Isbn;
    const auto issn = BookNumberType::Issn;
    const auto ismn = BookNumberType::Ismn;
    const std::vector<EntryCase> cases = {
        {ean13, {}, "9781565812314+52495", "", {}, "9781565812314", "52495", 7, {}},
        {ean13, {}, "977031784700+05", "", {}, "9770317847001", "05", 7, {}},
        {upcA, {}, "03600029145+12", "", {}, "036000291452", "12", 9, {}},
        {upcE, {}, "0425261+52495", "", {}, "04252614", "52495", 7, {}},
        {ean13, {}, "978156581231", "52495", 10, "9781565812314", "52495", 10, {}},
        // The add-on typed after "+" wins over the field's.
        {ean13, {}, "978156581231+12", "52495", {}, "9781565812314", "12", 7, {}},
        {ean13, {}, "978156581231+5249", "", {}, "9781565812314", "", 0, AddOn},
        {ean13, {}, "978156581231", "5x", {}, "9781565812314", "", 0, AddOn},
        {code39, {}, "A+B", "12", {}, "A+B", "", 0, AddOnNotTaken},
        {ean13, {}, "978156581231+52495", "", 13, "9781565812314", "", 0, AddOnGap},
        {ean13, {}, "978156581231+52495", "", 6, "9781565812314", "", 0, AddOnGap},
        {ean13, isbn, "1-56581-231-X", "", {}, "9781565812314", "", 0, {}},
        {ean13, isbn, "978-1-56581-231-4+52495", "", {}, "9781565812314", "52495", 7, {}},
        // The input form decides the symbology.
        {upcA, isbn, "ISBN 1-56581-231-X", "", {}, "9781565812314", "", 0, {}},
        {ean13, isbn, "1-56581-231-5", "", {}, "", "", 0, BookNumber},
        {ean13, issn, "0317-8471+05", "", {}, "9770317847001", "05", 7, {}},
        {ean13, issn, "0317-8472", "", {}, "", "", 0, BookNumber},
        {ean13, ismn, "M-2306-7118-7", "", {}, "9790230671187", "", 0, {}},
        {ean13, ismn, "979-0-2306-7118-7", "", {}, "9790230671187", "", 0, {}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.typed + " / " + c.fieldAddOn);
        const LabelPlan plan = planLabel(requestOf(c));
        if (c.first) {
            ASSERT_FALSE(plan.problems.empty());
            EXPECT_EQ(plan.problems.front().kind, *c.first) << describeLabelProblem(plan, plan.problems.front());
        } else {
            EXPECT_TRUE(plan.problems.empty()) << describeLabelProblem(plan, plan.problems.front());
        }
        EXPECT_EQ(plan.symbol ? plan.symbol->data : "", c.mainData);
        EXPECT_EQ(plan.addOn ? plan.addOn->data : "", c.addOn);
        EXPECT_EQ(plan.addOnGap, c.drawnGap);
    }
}

TEST(AddOnLabel, NamesWhatIsWrongInWords) {
    struct Case {
        LabelRequest request;
        std::string sentence;
    };
    LabelRequest wrongCheck;
    wrongCheck.bookNumber = BookNumberType::Isbn;
    wrongCheck.text = "1-56581-231-5";
    LabelRequest wideGap;
    wideGap.symbology = ean13;
    wideGap.text = "978156581231+52495";
    wideGap.addOnGap = 13;
    LabelRequest noAddOn;
    noAddOn.symbology = code39;
    noAddOn.text = "A1";
    noAddOn.addOn = "12";
    LabelRequest shortAddOn;
    shortAddOn.symbology = upcA;
    shortAddOn.text = "03600029145+123";
    const std::vector<Case> cases = {
        {wrongCheck, "check character 5 does not match, expected X"},
        {wideGap, "an add-on gap of 13 modules is outside 7 to 12"},
        {noAddOn, "Code 39 takes no add-on"},
        {shortAddOn, "add-on +123 has 3 digits, expected 2 or 5"},
    };
    for (const Case& c : cases) {
        const LabelPlan plan = planLabel(c.request);
        ASSERT_FALSE(plan.problems.empty()) << c.sentence;
        EXPECT_EQ(describeLabelProblem(plan, plan.problems.front()), c.sentence);
    }
}

// Dark (1) or light (0) for each module of row y, sampled at module centres.
std::string modulesOfRow(RasterImage& image, std::int32_t y, std::int32_t moduleWidth) {
    std::string modules;
    const std::uint32_t* row = image.view().row(y);
    for (std::int32_t x = moduleWidth / 2; x < image.width(); x += moduleWidth) {
        modules.push_back((row[x] & 0xFF) < 128 ? '1' : '0');
    }
    return modules;
}

struct PaintCase {
    std::int32_t symbology;
    std::string typed;
    std::optional<std::int32_t> gap;
    std::optional<std::int32_t> quietZone;
};

// The row just above the main symbol's digits crosses the main data bars and the
// add-on's bars, which end there too: the image's modules are the quiet zone, the
// main symbol, the gap, the add-on and its quiet zone, nothing more.
TEST(AddOnLabel, PaintsMainSymbolGapAndAddOnOnOneModuleGrid) {
    const std::vector<PaintCase> cases = {
        {ean13, "978156581231+52495", {}, {}},
        {upcA, "03600029145+12", {}, {}},
        {upcE, "0425261+52495", {}, {}},
        {ean13, "977031784700+05", 12, 10},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.typed);
        LabelRequest request;
        request.symbology = c.symbology;
        request.text = c.typed;
        request.addOnGap = c.gap;
        request.quietZoneModules = c.quietZone;
        const LabelPlan plan = planLabel(request);
        ASSERT_TRUE(plan.paintable());
        const std::int32_t m = plan.drawing.moduleWidth;
        RasterImage image(static_cast<std::int32_t>(plan.image.width), static_cast<std::int32_t>(plan.image.height));
        RasterSurface surface(image.view());
        paintLabel(plan, surface);
        const std::int32_t left = c.quietZone.value_or(symbologyRecord(static_cast<Symbology>(c.symbology)).quietZones.left);
        const std::int32_t right = c.quietZone.value_or(eanupc::addOnQuietZone);
        const std::string expected = std::string(static_cast<std::size_t>(left), '0') +
                                     eanupc::withAddOn(plan.symbol->modules, plan.addOnGap, plan.addOn->modules) +
                                     std::string(static_cast<std::size_t>(right), '0');
        // The main data bars end 10 modules above the drawing's foot (the digits' band).
        const std::int32_t barFoot = plan.drawingRect.bottom - 10 * m - plan.drawing.drawing.height / 10 + 1;
        EXPECT_EQ(modulesOfRow(image, barFoot - 2, m), expected);
        // One digit height above the main bars' top no add-on bar stands, only its digits.
        const std::string top = modulesOfRow(image, plan.drawingRect.top + plan.drawing.drawing.height / 10 + 1, m);
        EXPECT_EQ(top.substr(0, expected.size() - plan.addOn->modules.size() - right),
                  expected.substr(0, expected.size() - plan.addOn->modules.size() - right));
    }
}

// A --size too narrow for main symbol and add-on is widened to one pixel a module of
// both; the image is the drawing and the left quiet zone's remainder.
TEST(AddOnLabel, SizesTheDrawingForTheAddOn) {
    LabelRequest request;
    request.symbology = ean13;
    request.text = "978156581231+52495";
    request.size.size = DrawingSize{100, 40};
    const LabelPlan narrow = planLabel(request);
    ASSERT_TRUE(narrow.paintable());
    EXPECT_EQ(narrow.drawing.drawing.width, 7 + 95 + 7 + 47 + 5);
    EXPECT_EQ(narrow.drawing.moduleWidth, 1);
    EXPECT_EQ(narrow.image.width, 11 + 95 + 7 + 47 + 5);
    request.size = SizeRequest{};
    request.size.xDimension = 0.33;
    const LabelPlan printed = planLabel(request);
    ASSERT_TRUE(printed.paintable());
    EXPECT_EQ(printed.drawing.moduleWidth, 4);
    EXPECT_EQ(printed.image.width, 4 * (11 + 95 + 7 + 47 + 5));
    const LabelPlan page = vectorPlan(request, printed);
    ASSERT_TRUE(page.paintable());
    EXPECT_EQ(page.image.width, vectorModuleWidth * (11 + 95 + 7 + 47 + 5));
}

// The line above the symbol takes a band of its own: the symbol below is the one drawn
// without it, moved down.
TEST(AddOnLabel, BookNumberLineStandsAboveAnUnchangedSymbol) {
    LabelRequest plain;
    plain.symbology = ean13;
    plain.text = "9790230671187";
    LabelRequest lined = plain;
    lined.bookNumber = BookNumberType::Ismn;
    lined.text = "M-2306-7118-7";
    lined.bookNumberLine = true;
    const LabelPlan without = planLabel(plain);
    const LabelPlan with = planLabel(lined);
    ASSERT_TRUE(without.paintable());
    ASSERT_TRUE(with.paintable());
    EXPECT_EQ(with.bookNumberLine, "ISMN 979-0-2306-7118-7");
    const std::int32_t band = static_cast<std::int32_t>(with.image.height - without.image.height);
    ASSERT_GT(band, 0);
    EXPECT_EQ(with.image.width, without.image.width);
    RasterImage a(static_cast<std::int32_t>(without.image.width), static_cast<std::int32_t>(without.image.height));
    RasterImage b(static_cast<std::int32_t>(with.image.width), static_cast<std::int32_t>(with.image.height));
    RasterSurface surfaceA(a.view());
    RasterSurface surfaceB(b.view());
    paintLabel(without, surfaceA);
    paintLabel(with, surfaceB);
    bool lineInked = false;
    for (std::int32_t y = 0; y < band; ++y) {
        for (std::int32_t x = 0; x < b.width(); ++x) {
            lineInked = lineInked || (b.view().row(y)[x] & 0xFF) < 128;
        }
    }
    EXPECT_TRUE(lineInked);
    for (std::int32_t y = 0; y < a.height(); ++y) {
        ASSERT_EQ(std::memcmp(a.view().row(y), b.view().row(y + band), static_cast<std::size_t>(a.width()) * 4), 0)
            << "row " << y;
    }
    // A page of a label sized in pixels carries the band once: the size asked for is the
    // symbol's.
    plain.size.size = DrawingSize{218, 152};
    lined.size.size = DrawingSize{218, 152};
    const LabelPlan plainPage = vectorPlan(plain, planLabel(plain));
    const LabelPlan linedPage = vectorPlan(lined, planLabel(lined));
    ASSERT_TRUE(linedPage.paintable());
    EXPECT_EQ(linedPage.image.height - plainPage.image.height, 8 * vectorModuleWidth);
}

}  // namespace
}  // namespace barcode::testing
