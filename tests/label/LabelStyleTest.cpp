#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "OutputFile.h"
#include "catalogue/Symbology.h"
#include "fixtures/Decoders.h"
#include "label/LabelPlan.h"
#include "surface/raster/FontLibrary.h"
#include "surface/raster/ImageTurn.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"

namespace barcode {
namespace {

using testing::decodeWithZbar;
using testing::decodeWithZxing;
using testing::ScratchDirectory;

// A label at 4 pixels per module (0.33 mm at 300 dpi) with a margin to scan it by.
LabelRequest requestFor(Symbology symbology, std::string text) {
    LabelRequest request;
    request.symbology = static_cast<std::int32_t>(symbology);
    request.text = std::move(text);
    request.size.xDimension = 0.33;
    request.size.dotsPerInch = 300.0;
    request.margin = 40;
    return request;
}

// The label's image as written: painted, then turned.
RasterImage imageOf(const LabelPlan& plan) {
    RasterImage image = RasterImage::uninitialized(static_cast<std::int32_t>(plan.image.width),
                                                   static_cast<std::int32_t>(plan.image.height));
    RasterSurface surface(image.view());
    paintLabel(plan, surface);
    return turnedImage(std::move(image), plan.rotation);
}

RasterImage imageOf(const LabelRequest& request) {
    const LabelPlan plan = planLabel(request);
    EXPECT_TRUE(plan.paintable());
    return imageOf(plan);
}

bool isDark(RasterImage& image, std::int32_t x, std::int32_t y) {
    return (image.view().row(y)[x] & 0xFFu) < 0x80u;
}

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

// The first dark row of every column that has one: bars all start on one row, so a
// column starting lower holds only text.
std::vector<std::int32_t> firstDarkRows(RasterImage& image) {
    std::vector<std::int32_t> rows;
    for (std::int32_t x = 0; x < image.width(); ++x) {
        for (std::int32_t y = 0; y < image.height(); ++y) {
            if (isDark(image, x, y)) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

bool holdsTextPixels(RasterImage& image) {
    const std::vector<std::int32_t> rows = firstDarkRows(image);
    return !rows.empty() && std::any_of(rows.begin(), rows.end(), [&](std::int32_t y) { return y != rows.front(); });
}

// Each column's dark pixels are one run, from the bars' top row to the same bottom row.
bool barsReachOneFoot(RasterImage& image, std::int32_t& foot) {
    foot = -1;
    for (std::int32_t x = 0; x < image.width(); ++x) {
        std::int32_t last = -1;
        std::int32_t runs = 0;
        for (std::int32_t y = 0; y < image.height(); ++y) {
            if (isDark(image, x, y)) {
                runs += (y == 0 || !isDark(image, x, y - 1)) ? 1 : 0;
                last = y;
            }
        }
        if (runs > 1) {
            return false;
        }
        foot = std::max(foot, last);
    }
    return true;
}

// The dark runs of row y, as [start, end) pairs.
std::vector<std::pair<std::int32_t, std::int32_t>> darkRuns(RasterImage& image, std::int32_t y) {
    std::vector<std::pair<std::int32_t, std::int32_t>> runs;
    for (std::int32_t x = 0; x < image.width();) {
        if (!isDark(image, x, y)) {
            ++x;
            continue;
        }
        const std::int32_t start = x;
        while (x < image.width() && isDark(image, x, y)) {
            ++x;
        }
        runs.emplace_back(start, x);
    }
    return runs;
}

// The rows below the bars that hold dark pixels: the printed characters' height.
std::int32_t textHeightBelowBars(RasterImage& image, std::int32_t barRow) {
    const auto bars = darkRuns(image, barRow);
    std::int32_t barFoot = barRow;
    while (barFoot + 1 < image.height() && isDark(image, bars.front().first, barFoot + 1)) {
        ++barFoot;
    }
    std::int32_t top = -1;
    std::int32_t bottom = -1;
    for (std::int32_t y = barFoot + 1; y < image.height(); ++y) {
        if (!darkRuns(image, y).empty()) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

struct Decodable {
    std::optional<testing::DecodedSymbol> zbar;
    std::optional<testing::DecodedSymbol> zxing;
};

Decodable decodeImage(RasterImage& image) {
    const ScratchDirectory folder;
    const auto file = folder / "label.png";
    EXPECT_TRUE(writePngFile(file.string(), image.view()));
    return {decodeWithZbar(file), decodeWithZxing(file)};
}

struct LinearCase {
    Symbology symbology;
    const char* text;
    const char* data;  // what readers give; empty where neither reads the symbology
    const char* zxingData = nullptr;  // where that reader gives other data than zbar
    BearerStyle bearer = BearerStyle::Frame;  // ITF-14's
};

// The symbologies after the renderer's eleven; ITF-14 without bearers, whose frame
// would stand over every column of the bars and of the text.
const LinearCase linearCases[] = {
    {Symbology::UpcA, "03600029145", "036000291452"},
    {Symbology::UpcE, "0123456", "01234565"},
    {Symbology::Ean13, "400638133393", "4006381333931"},
    {Symbology::Ean8, "9638507", "96385074"},
    {Symbology::Interleaved2of5, "12345670", "12345670"},
    {Symbology::Code39, "CODE39", "CODE39"},
    {Symbology::PrefixedEan13, "1234567890", "2012345678903"},
    {Symbology::Code11, "123-45", ""},
    {Symbology::Codabar, "A40156B", "A40156B", "40156"},
    {Symbology::Msi, "80523", ""},
    {Symbology::Code128, "Code 128", "Code 128"},
    {Symbology::Gs1_128, "(01)09506000134352", "0109506000134352"},
    {Symbology::Itf14, "1540014128876", "15400141288763", nullptr, BearerStyle::None},
};

LabelRequest requestFor(const LinearCase& linear) {
    LabelRequest request = requestFor(linear.symbology, linear.text);
    request.options.itf14.bearer = linear.bearer;
    return request;
}

// Without text no column holds anything but one bar from the bars' top down, where the
// printed drawing has columns of text alone; readers still read the symbol.
TEST(LabelStyle, WithoutTextTheBarsAloneAreDrawnAndRead) {
    for (const LinearCase& linear : linearCases) {
        SCOPED_TRACE(linear.text);
        LabelRequest request = requestFor(linear);
        RasterImage printed = imageOf(request);
        EXPECT_TRUE(holdsTextPixels(printed));
        request.textPlacement = TextPlacement::None;
        RasterImage bare = imageOf(request);
        EXPECT_FALSE(holdsTextPixels(bare));
        // The bars themselves are the printed label's: the symbol's geometry, which is
        // what Code 11 and MSI, which neither reader reads, are judged by.
        const std::int32_t barRow = planLabel(request).drawingRect.top + 30;
        EXPECT_EQ(darkRuns(bare, barRow), darkRuns(printed, barRow));
        std::int32_t foot = 0;
        EXPECT_TRUE(barsReachOneFoot(bare, foot));
        EXPECT_EQ(foot, bare.height() - request.margin - 1) << "the bars take the text's room";
        if (*linear.data != '\0') {
            const Decodable read = decodeImage(bare);
            ASSERT_TRUE(read.zbar);
            EXPECT_EQ(read.zbar->text, linear.data);
            ASSERT_TRUE(read.zxing);
            EXPECT_EQ(read.zxing->text, linear.zxingData != nullptr ? linear.zxingData : linear.data);
        }
    }
}

// The rows a bar covers at column x, from the drawing's middle row up and down:
// [top, foot] inclusive.
std::pair<std::int32_t, std::int32_t> barRows(RasterImage& image, std::int32_t x, std::int32_t middle) {
    std::int32_t top = middle;
    std::int32_t foot = middle;
    while (top > 0 && isDark(image, x, top - 1)) {
        --top;
    }
    while (foot + 1 < image.height() && isDark(image, x, foot + 1)) {
        ++foot;
    }
    return {top, foot};
}

// The dark pixels outside rows [top, foot], each row's as [start, end) runs, from the
// first such row on: the printed line wherever it stands.
std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> linePixels(RasterImage& image, std::int32_t top,
                                                                          std::int32_t foot) {
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> rows;
    for (std::int32_t y = 0; y < image.height(); ++y) {
        if (y >= top && y <= foot) {
            continue;
        }
        auto runs = darkRuns(image, y);
        if (!rows.empty() || !runs.empty()) {
            rows.push_back(std::move(runs));
        }
    }
    while (!rows.empty() && rows.back().empty()) {
        rows.pop_back();
    }
    return rows;
}

bool isEanUpc(Symbology symbology) {
    constexpr Symbology eanUpc[] = {Symbology::UpcA, Symbology::UpcE, Symbology::Ean13, Symbology::Ean8,
                                    Symbology::PrefixedEan13};
    return std::find(std::begin(eanUpc), std::end(eanUpc), symbology) != std::end(eanUpc);
}

// Above, the bars stand where the drawing mirrored about its middle puts them and the
// line is the same glyphs, wholly over the bars; readers read it. EAN/UPC and symbols
// without text refuse it, saying why.
TEST(LabelStyle, TextAboveIsTheLineOverTheBars) {
    for (const LinearCase& linear : linearCases) {
        SCOPED_TRACE(linear.text);
        LabelRequest request = requestFor(linear);
        request.options.itf14.bearer = BearerStyle::Frame;
        request.textPlacement = TextPlacement::Above;
        const LabelPlan plan = planLabel(request);
        if (isEanUpc(linear.symbology)) {
            ASSERT_FALSE(plan.paintable());
            EXPECT_EQ(plan.problems.back().kind, LabelProblemKind::LayoutNotDrawn);
            EXPECT_NE(describeLabelProblem(plan, plan.problems.back()).find("text above is not drawn for "),
                      std::string::npos);
            continue;
        }
        ASSERT_TRUE(plan.paintable());
        request.textPlacement = TextPlacement::Below;
        RasterImage below = imageOf(request);
        RasterImage above = imageOf(plan);
        ASSERT_EQ(above.width(), below.width());
        ASSERT_EQ(above.height(), below.height());
        const Rect drawing = plan.drawingRect;
        const std::int32_t middle = (drawing.top + drawing.bottom) / 2;
        const std::int32_t firstBar = darkRuns(below, middle).front().first;
        ASSERT_EQ(darkRuns(above, middle).front().first, firstBar);
        const auto [belowTop, belowFoot] = barRows(below, firstBar, middle);
        const auto [aboveTop, aboveFoot] = barRows(above, firstBar, middle);
        EXPECT_EQ(aboveTop, drawing.top + drawing.bottom - 1 - belowFoot);
        EXPECT_EQ(aboveFoot, drawing.top + drawing.bottom - 1 - belowTop);
        const auto belowLine = linePixels(below, belowTop, belowFoot);
        const auto aboveLine = linePixels(above, aboveTop, aboveFoot);
        ASSERT_FALSE(belowLine.empty());
        EXPECT_EQ(aboveLine, belowLine);
        std::int32_t lastLineRow = -1;
        for (std::int32_t y = 0; y < aboveTop; ++y) {
            lastLineRow = darkRuns(above, y).empty() ? lastLineRow : y;
        }
        EXPECT_GE(lastLineRow, 0) << "the line stands over the bars";
        if (*linear.data != '\0') {
            const Decodable read = decodeImage(above);
            ASSERT_TRUE(read.zbar);
            EXPECT_EQ(read.zbar->text, linear.data);
            ASSERT_TRUE(read.zxing);
            EXPECT_EQ(read.zxing->text, linear.zxingData != nullptr ? linear.zxingData : linear.data);
        }
    }
    LabelRequest qr = requestFor(Symbology::QrCode, "A");
    qr.textPlacement = TextPlacement::Above;
    const LabelPlan plan = planLabel(qr);
    ASSERT_FALSE(plan.paintable());
    EXPECT_EQ(describeLabelProblem(plan, plan.problems.back()), "text above is not drawn for QR Code, which prints no text");
}

TEST(LabelStyle, TheTextSizeSetsTheDigitsHeight) {
    LabelRequest request = requestFor(Symbology::Code39, "CODE39");
    RasterImage fixed = imageOf(request);
    const std::int32_t barRow = static_cast<std::int32_t>(planLabel(request).drawingRect.top) + 30;
    const std::int32_t fixedHeight = textHeightBelowBars(fixed, barRow);
    ASSERT_GT(fixedHeight, 10);

    // The layout's cell is 11 modules, 44 pixels; half of it draws glyphs half as high.
    request.textSize = Length{22, Length::Unit::Pixels};
    RasterImage smaller = imageOf(request);
    const std::int32_t smallerHeight = textHeightBelowBars(smaller, barRow);
    EXPECT_NEAR(smallerHeight * 2, fixedHeight, 3);

    request.textSize = Length{3.0, Length::Unit::Millimetres};  // 35 pixels at 300 dpi
    const LabelPlan inMillimetres = planLabel(request);
    EXPECT_EQ(inMillimetres.textHeight, 35);
}

TEST(LabelStyle, ATextBeyondTheLayoutsRoomIsRefusedWithTheRoom) {
    LabelRequest request = requestFor(Symbology::Ean13, "400638133393");
    request.textSize = Length{400, Length::Unit::Pixels};
    const LabelPlan plan = planLabel(request);
    EXPECT_FALSE(plan.paintable());
    ASSERT_FALSE(plan.problems.empty());
    const LabelProblem& problem = plan.problems.back();
    EXPECT_EQ(problem.kind, LabelProblemKind::TextTooLarge);
    EXPECT_EQ(problem.actualLength, 400u);
    // 4 pixels a module: the room below the data bars is 10 modules and a little more.
    EXPECT_GE(problem.expectedLength, 40u);
    EXPECT_LT(problem.expectedLength, 48u);
    EXPECT_EQ(describeLabelProblem(plan, problem),
              "a text 400 pixels high does not fit the " + std::to_string(problem.expectedLength) +
                  " pixels EAN-13 has below its bars at this size");

    request.textSize = Length{static_cast<double>(problem.expectedLength), Length::Unit::Pixels};
    EXPECT_TRUE(planLabel(request).paintable());
}

TEST(LabelStyle, AFontPatternDrawsWithThatFace) {
    const FaceReport face = reportFace("DejaVu Sans Mono");
    if (face.kind != FaceReport::Kind::Requested) {
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    }
    EXPECT_EQ(face.family, "DejaVu Sans Mono");
    LabelRequest request = requestFor(Symbology::Ean13, "400638133393");
    RasterImage ocrB = imageOf(request);
    request.fontFace = "DejaVu Sans Mono";
    RasterImage dejaVu = imageOf(request);
    EXPECT_FALSE(samePixels(ocrB, dejaVu));
    const Decodable read = decodeImage(dejaVu);
    ASSERT_TRUE(read.zbar);
    EXPECT_EQ(read.zbar->text, "4006381333931");
}

// The start and stop characters go; the data's characters stay where they were.
TEST(LabelStyle, Code39CanLeaveOutItsPrintedAsterisks) {
    LabelRequest request = requestFor(Symbology::Code39, "AB");
    RasterImage with = imageOf(request);
    request.startStopText = false;
    RasterImage without = imageOf(request);
    ASSERT_EQ(with.width(), without.width());
    std::int32_t onlyWith = 0;
    std::int32_t onlyWithout = 0;
    for (std::int32_t y = 0; y < with.height(); ++y) {
        for (std::int32_t x = 0; x < with.width(); ++x) {
            onlyWith += isDark(with, x, y) && !isDark(without, x, y) ? 1 : 0;
            onlyWithout += !isDark(with, x, y) && isDark(without, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(onlyWith, 0);
    EXPECT_EQ(onlyWithout, 0);
}

// Pixel (x, y) of the upright image is at (h - 1 - y, x) of the quarter turn.
TEST(LabelStyle, AQuarterTurnIsTheUprightImageTurnedClockwise) {
    LabelRequest request = requestFor(Symbology::Ean13, "400638133393");
    RasterImage upright = imageOf(request);
    request.rotation = Rotation::Quarter;
    const LabelPlan plan = planLabel(request);
    EXPECT_EQ(plan.turnedImage(), (DrawingSize{plan.image.height, plan.image.width}));
    RasterImage turned = imageOf(plan);
    ASSERT_EQ(turned.width(), upright.height());
    ASSERT_EQ(turned.height(), upright.width());
    bool same = true;
    for (std::int32_t y = 0; y < upright.height() && same; ++y) {
        for (std::int32_t x = 0; x < upright.width() && same; ++x) {
            same = upright.view().row(y)[x] == turned.view().row(x)[upright.height() - 1 - y];
        }
    }
    EXPECT_TRUE(same);
}

TEST(LabelStyle, EveryTurnIsRead) {
    LabelRequest request = requestFor(Symbology::Ean13, "400638133393");
    for (const Rotation rotation : {Rotation::None, Rotation::Quarter, Rotation::Half, Rotation::ThreeQuarters}) {
        SCOPED_TRACE(static_cast<int>(rotation));
        request.rotation = rotation;
        RasterImage image = imageOf(request);
        const Decodable read = decodeImage(image);
        ASSERT_TRUE(read.zbar);
        EXPECT_EQ(read.zbar->text, "4006381333931");
        ASSERT_TRUE(read.zxing);
        EXPECT_EQ(read.zxing->text, "4006381333931");
    }
}

// Across a row through the bars: as many bars, each one pixel narrower, in the same
// image; the readers read it.
TEST(LabelStyle, ABarReductionNarrowsEveryBarByItsPixels) {
    for (const LinearCase& linear : {linearCases[2], linearCases[5]}) {
        SCOPED_TRACE(linear.text);
        LabelRequest request = requestFor(linear.symbology, linear.text);
        RasterImage nominal = imageOf(request);
        request.barReduction = Length{1, Length::Unit::Pixels};
        RasterImage reduced = imageOf(request);
        ASSERT_EQ(reduced.width(), nominal.width());
        ASSERT_EQ(reduced.height(), nominal.height());
        const std::int32_t row = static_cast<std::int32_t>(planLabel(request).drawingRect.top) + 30;
        const auto nominalBars = darkRuns(nominal, row);
        const auto reducedBars = darkRuns(reduced, row);
        ASSERT_EQ(reducedBars.size(), nominalBars.size());
        for (std::size_t i = 0; i < nominalBars.size(); ++i) {
            EXPECT_EQ(reducedBars[i].first, nominalBars[i].first) << i;
            EXPECT_EQ(reducedBars[i].second, nominalBars[i].second - 1) << i;
        }
        const Decodable read = decodeImage(reduced);
        ASSERT_TRUE(read.zbar);
        EXPECT_EQ(read.zbar->text, linear.data);
        ASSERT_TRUE(read.zxing);
        EXPECT_EQ(read.zxing->text, linear.data);
    }
}

// Along rows through a finder pattern's top edge and through its centre, the dark runs
// of a matrix symbol: each area one pixel narrower, its modules still joined.
TEST(LabelStyle, AMatrixReductionShrinksEachDarkAreaNotEachModule) {
    LabelRequest request = requestFor(Symbology::QrCode, "https://example.com/qr");
    RasterImage nominal = imageOf(request);
    request.barReduction = Length{1, Length::Unit::Pixels};
    const LabelPlan plan = planLabel(request);
    ASSERT_TRUE(plan.paintable());
    ASSERT_EQ(plan.drawing.moduleWidth, 4);
    RasterImage reduced = imageOf(plan);
    std::int32_t top = 0;
    while (darkRuns(nominal, top).empty()) {
        ++top;
    }
    const auto edgeRuns = darkRuns(nominal, top);
    ASSERT_FALSE(edgeRuns.empty());
    EXPECT_EQ(edgeRuns.front().second - edgeRuns.front().first, 28) << "the finder's edge, 7 modules";
    EXPECT_EQ(darkRuns(reduced, top).front(), (std::pair{edgeRuns.front().first, edgeRuns.front().second - 1}));
    const std::int32_t x0 = edgeRuns.front().first;
    EXPECT_EQ(darkRuns(reduced, top + 2).front(), (std::pair{x0, x0 + 27}));
    // The edge's foot moved up by the pixel, but for the ring's side below it, whose
    // inner corner is cut as well.
    EXPECT_EQ(darkRuns(reduced, top + 3).front(), (std::pair{x0, x0 + 3}));
    const std::int32_t centre = top + 14;
    const auto nominalCentre = darkRuns(nominal, centre);
    const auto reducedCentre = darkRuns(reduced, centre);
    ASSERT_GE(nominalCentre.size(), 2u);
    ASSERT_GE(reducedCentre.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(reducedCentre[i].first, nominalCentre[i].first) << i;
        EXPECT_EQ(reducedCentre[i].second, nominalCentre[i].second - 1) << i;
    }
    const ScratchDirectory folder;
    const auto file = folder / "qr.png";
    ASSERT_TRUE(writePngFile(file.string(), reduced.view()));
    EXPECT_EQ(testing::decodeQrBytesWithZbar(file), "https://example.com/qr");
    EXPECT_EQ(testing::decodeQrBytesWithZxing(file), "https://example.com/qr");
}

// A vector page of 10 pixels a module measures the layout's lengths as the raster of 4
// does, and refuses what the raster refuses.
TEST(LabelStyle, AVectorPageKeepsTheLayoutsMeasures) {
    LabelRequest request = requestFor(Symbology::Ean13, "400638133393");
    request.textSize = Length{20, Length::Unit::Pixels};
    request.barReduction = Length{2, Length::Unit::Pixels};
    request.rotation = Rotation::Half;
    const LabelPlan raster = planLabel(request);
    ASSERT_TRUE(raster.paintable());
    ASSERT_EQ(raster.drawing.moduleWidth, 4);
    const LabelPlan page = vectorPlan(request, raster);
    ASSERT_TRUE(page.paintable());
    EXPECT_EQ(page.drawing.moduleWidth, 10);
    EXPECT_EQ(page.textHeight, 50);
    EXPECT_EQ(page.barReduction, 5);
    EXPECT_EQ(page.rotation, Rotation::Half);

    request.barReduction = Length{4, Length::Unit::Pixels};
    const LabelPlan tooMuch = planLabel(request);
    EXPECT_FALSE(tooMuch.paintable());
    EXPECT_FALSE(vectorPlan(request, tooMuch).paintable());
}

// On a vector page a reduction is what it measures, whatever the X dimension: the page
// takes a grid fine enough for it, and its size in millimetres stays the page's without.
// Where no grid of up to 1000 pixels a module holds it whole, the closest draws it.
TEST(LabelStyle, AVectorPageDrawsTheReductionExactly) {
    struct Case {
        Symbology symbology;
        const char* text;
        double xDimension;
        Length reduction;
        double millimetres;
        double within = 1e-9;
    };
    const Case cases[] = {
        {Symbology::Code39, "ABC", 0.33, {0.05, Length::Unit::Millimetres}, 0.05},
        {Symbology::Ean13, "400638133393", 0.264, {0.03, Length::Unit::Millimetres}, 0.03},
        {Symbology::Code128, "Code 128", 0.3302, {0.0254, Length::Unit::Millimetres}, 0.0254},  // 1 mil of 13
        {Symbology::Itf14, "1540014128876", 0.5, {0.07, Length::Unit::Millimetres}, 0.07},
        {Symbology::QrCode, "https://example.com", 0.5, {0.05, Length::Unit::Millimetres}, 0.05},
        // A pixel of the raster's 4 a module is a quarter of the module; of ITF-14's 4
        // a narrow element, a quarter of that.
        {Symbology::Code39, "ABC", 0.33, {1, Length::Unit::Pixels}, 0.33 / 4},
        {Symbology::Itf14, "1540014128876", 0.5, {1, Length::Unit::Pixels}, 0.5 / 4},
        // 127/5000 of the module: no grid holds it whole.
        {Symbology::Code128, "Code 128", 0.5, {0.0127, Length::Unit::Millimetres}, 0.0127, 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.millimetres));
        LabelRequest request = requestFor(c.symbology, c.text);
        request.size.xDimension = c.xDimension;
        request.size.dotsPerInch = 4 * 25.4 / c.xDimension;
        const LabelPlan nominal = vectorPlan(request, planLabel(request));
        request.barReduction = c.reduction;
        const LabelPlan raster = planLabel(request);
        ASSERT_TRUE(raster.paintable());
        const LabelPlan page = vectorPlan(request, raster);
        ASSERT_TRUE(page.paintable());
        ASSERT_TRUE(page.millimetresPerPixel && nominal.millimetresPerPixel);
        EXPECT_NEAR(page.barReduction * *page.millimetresPerPixel, c.millimetres, c.within);
        EXPECT_NEAR(page.image.width * *page.millimetresPerPixel, nominal.image.width * *nominal.millimetresPerPixel,
                    1e-9);
        EXPECT_NEAR(page.image.height * *page.millimetresPerPixel,
                    nominal.image.height * *nominal.millimetresPerPixel, 1e-9);
        EXPECT_EQ(page.drawing.moduleWidth % nominal.drawing.moduleWidth, 0);
    }
}

TEST(LabelStyle, AReductionThatWouldRemoveModulesIsRefused) {
    LabelRequest request = requestFor(Symbology::Ean13, "400638133393");
    request.barReduction = Length{4, Length::Unit::Pixels};
    LabelPlan plan = planLabel(request);
    ASSERT_FALSE(plan.problems.empty());
    EXPECT_EQ(plan.problems.back().kind, LabelProblemKind::BarReductionTooLarge);
    EXPECT_EQ(describeLabelProblem(plan, plan.problems.back()),
              "a bar reduction of 4 pixels would remove the narrowest bars, which are 4 pixels wide");
    request.barReduction = Length{0.3, Length::Unit::Millimetres};  // 4 pixels at 300 dpi
    EXPECT_EQ(planLabel(request).problems.back().kind, LabelProblemKind::BarReductionTooLarge);
    request.barReduction = Length{0.25, Length::Unit::Millimetres};  // 3 pixels
    EXPECT_TRUE(planLabel(request).paintable());

}

}  // namespace
}  // namespace barcode
