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
};

constexpr LinearCase linearCases[] = {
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
};

// Without text no column holds anything but one bar from the bars' top down, where the
// printed drawing has columns of text alone; readers still read the symbol.
TEST(LabelStyle, WithoutTextTheBarsAloneAreDrawnAndRead) {
    for (const LinearCase& linear : linearCases) {
        SCOPED_TRACE(linear.text);
        LabelRequest request = requestFor(linear.symbology, linear.text);
        RasterImage printed = imageOf(request);
        EXPECT_TRUE(holdsTextPixels(printed));
        request.textPlacement = TextPlacement::None;
        RasterImage bare = imageOf(request);
        EXPECT_FALSE(holdsTextPixels(bare));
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
