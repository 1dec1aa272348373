// Drawing sizes: what the renderer enlarges a request to, and what reads well.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "label/SymbolLayout.h"
#include "catalogue/SymbologyRecord.h"

namespace barcode::testing {
namespace {

TEST(SymbolLayoutTest, EnlargesLikeTheRendererSoNothingIsCut) {
    struct Case {
        Symbology symbology;
        std::size_t textLength;
        DrawingSize requested;
        DrawingSize expected;
    };
    const std::vector<Case> cases = {
        {Symbology::UpcA, 11, {100, 40}, {109, 40}},
        {Symbology::UpcA, 11, {218, 30}, {218, 36}},
        {Symbology::UpcA, 11, {300, 100}, {300, 100}},
        {Symbology::UpcE, 7, {1, 1}, {65, 18}},
        {Symbology::Ean8, 7, {162, 1}, {162, 36}},
        {Symbology::Code39, 3, {100, 10}, {100, 22}},
        {Symbology::Interleaved2of5, 5, {10, 10}, {50, 12}},
        {Symbology::Interleaved2of5, 6, {10, 10}, {50, 12}},
        // A text too long for 32-bit geometry still gets an exact, unwrapped size.
        {Symbology::Code39, 400'000'000, {1, 1}, {5'200'000'025, 22}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(static_cast<int>(testCase.symbology));
        const auto size = enlargedToMinimum(static_cast<std::int32_t>(testCase.symbology), testCase.textLength,
                                            testCase.requested);
        EXPECT_EQ(size, testCase.expected);
    }
}

TEST(SymbolLayoutTest, DefaultSizesUseThreePixelModules) {
    const auto digits = [](std::size_t length) { return std::string(length, '1'); };
    EXPECT_EQ(defaultDrawingSize(0, digits(11)).width, 327);
    EXPECT_EQ(defaultDrawingSize(1, digits(7)).width, 195);
    EXPECT_EQ(defaultDrawingSize(3, digits(7)).width, 243);
    EXPECT_EQ(defaultDrawingSize(4, digits(10)).width, (7 * 10 + 8) * 3);
    EXPECT_EQ(defaultDrawingSize(4, digits(9)).width, (7 * 10 + 8) * 3);
    EXPECT_EQ(defaultDrawingSize(5, digits(8)).width, (13 * 10 - 1) * 3);
    for (std::int32_t symbology = 0; symbology <= 7; ++symbology) {
        const auto size = defaultDrawingSize(symbology, digits(8));
        EXPECT_EQ(enlargedToFit(symbology, digits(8), size), size) << "default for " << symbology << " is never cut";
    }
}

// A size nobody asked for is one the renderer draws as it is, so that no run is told
// its size was too small. A one-digit Codabar is the hard case: the start and stop the
// encoder adds make its row three times the rule's width, and the rule's height grows
// with the module width it finds there.
TEST(SymbolLayoutTest, SizesNobodyAskedForNeedNoEnlarging) {
    SizeRequest xDimensionOnly;
    xDimensionOnly.xDimension = 0.25;
    for (std::int32_t symbology = 0; symbology < kSymbologyCount; ++symbology) {
        for (const std::string text : {"1", "12345678"}) {
            SCOPED_TRACE(std::to_string(symbology) + " '" + text + "'");
            const DrawingSize size = defaultDrawingSize(symbology, text);
            EXPECT_EQ(enlargedToFit(symbology, text, size), size);
            for (const SizeRequest& request : {SizeRequest{}, xDimensionOnly}) {
                const PlannedDrawing plan = planDrawing(symbology, text, request);
                ASSERT_TRUE(plan.ok()) << plan.problem;
                EXPECT_EQ(plan.requested, plan.drawing);
            }
        }
    }
    SizeRequest low;
    low.height = Length{10.0, Length::Unit::Pixels};
    const PlannedDrawing asked = planDrawing(static_cast<std::int32_t>(Symbology::Symbology9), "1", low);
    EXPECT_EQ(asked.requested, (DrawingSize{93, 10})) << "a height asked for stays what was asked";
    EXPECT_EQ(asked.drawing, (DrawingSize{93, 198}));
}

// A square symbol's size follows from the symbol its text makes: version 1 (21 modules)
// for a few bytes, version 2 (25) for the sample, with 4 modules of quiet zone around.
TEST(SymbolLayoutTest, QrCodeIsSizedByItsEncodedSymbol) {
    constexpr std::int32_t qr = 7;
    const std::string sample = "https://example.com/qr";
    EXPECT_EQ(defaultDrawingSize(qr, sample), (DrawingSize{132, 132}));
    EXPECT_EQ(drawingSizeForModule(qr, "12345678901", 1), (DrawingSize{29, 29}));
    EXPECT_EQ(drawingSizeForModule(qr, "", 4), (DrawingSize{}));
    EXPECT_EQ(enlargedToFit(qr, "12345678901", {5, 5}), (DrawingSize{29, 29}));
    EXPECT_EQ(enlargedToFit(qr, "12345678901", {10, 100}), (DrawingSize{29, 100}));
    EXPECT_EQ(enlargedToFit(qr, "12345678901", {300, 40}), (DrawingSize{300, 40}));
    EXPECT_EQ(enlargedToFit(qr, sample, {5, 5}), (DrawingSize{33, 33}));
    EXPECT_EQ(enlargedToFit(5, "ABC", {100, 10}), (DrawingSize{100, 22})) << "linear: the renderer's rule";
}

TEST(SymbolLayoutTest, TextLengthProblemsAreThoseOfTheSymbolsCapacity) {
    EXPECT_EQ(textLengthProblem(7, 0), "the text is empty; QR Code needs at least 1 byte");
    EXPECT_EQ(textLengthProblem(7, 2332),
              "the text of 2332 bytes is too long for QR Code, which holds at most 2331 bytes");
    for (const std::size_t length : {std::size_t{1}, std::size_t{2331}}) {
        EXPECT_EQ(textLengthProblem(7, length), "") << length;
    }
    for (const std::int32_t symbology : {0, 4, 5, static_cast<std::int32_t>(symbologyRecords.size()), -1}) {
        EXPECT_EQ(textLengthProblem(symbology, 0), "") << symbology;
        EXPECT_EQ(textLengthProblem(symbology, 100'000), "") << symbology;
    }
}

}  // namespace
}  // namespace barcode::testing
