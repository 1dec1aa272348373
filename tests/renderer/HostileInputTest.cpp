/*
 * Puts extreme rectangles, texts and symbology numbers through the renderer by two routes. The
 * first calls draw on a marked target, then checks the state left in the renderer and every pixel
 * of the target. The second sets settings, area and surface by hand and calls one encoder through
 * a member pointer, without the preparation draw does. Both take the text they expect to find
 * afterwards from writtenBackText, and both get their cases from tables built before the tests
 * run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/SymbologyRecord.h"
#include "renderer/BarcodeRenderer.h"
#include "fixtures/HostileInputs.h"
#include "fixtures/WrittenBackText.h"

namespace barcode::testing {
namespace {

// One of the renderer's, with a symbol to draw, which is what a short name stands for, and a text
// one symbol holds: QR Code draws nothing but the background for an empty text or one
// over 2331 bytes.
bool drawsSymbol(std::int32_t symbology, std::size_t textLength) {
    // The lookup can give null, so the pointer is tested before shortName and capacity are read
    // through it.
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    return isCatalogued(symbology) && record != nullptr && !record->shortName.empty() &&
           record->capacity.holds(textLength);
}

std::int64_t extent(std::int32_t from, std::int32_t to) {
    // Widened before subtracting: from INT_MIN to INT_MAX is 4294967295, which 32 bits cannot hold
    // as a signed number. A reversed pair such as 600 to 0 gives 600.
    const std::int64_t size = std::int64_t{to} - from;
    return size < 0 ? -size : size;
}

// Where the copy may put pixels on the target: the host's rectangle as given, so a
// reversed one covers nothing.
bool insideCopy(const Rect& rect, std::int32_t x, std::int32_t y) {
    // Left and top belong to the rectangle, right and bottom do not. With left 600 and right 0 no
    // x passes both tests.
    return std::int64_t{x} >= rect.left && std::int64_t{x} < rect.right && std::int64_t{y} >= rect.top &&
           std::int64_t{y} < rect.bottom;
}

// Field by field, so that a failure does not print a text of 16 MB.
void expectSettings(const BarcodeSettings& actual, const BarcodeSettings& expected) {
    EXPECT_EQ(actual.extraA, expected.extraA);
    EXPECT_EQ(actual.extraB, expected.extraB);
    EXPECT_EQ(actual.extraC, expected.extraC);
    EXPECT_EQ(actual.symbology, expected.symbology);
    EXPECT_EQ(actual.extraD, expected.extraD);
    EXPECT_EQ(actual.barColor, expected.barColor);
    EXPECT_EQ(actual.backColor, expected.backColor);
    EXPECT_EQ(actual.extraE, expected.extraE);
    EXPECT_EQ(actual.skipBackground, expected.skipBackground);
    EXPECT_EQ(actual.extraF, expected.extraF);
    EXPECT_EQ(actual.extraG, expected.extraG);
    EXPECT_TRUE(actual.text == expected.text) << "text of " << actual.text.size() << " bytes, expected "
                                              << expected.text.size() << " bytes";
}

class HostileDrawTest : public ::testing::TestWithParam<HostileDraw> {};

TEST_P(HostileDrawTest, ComposesWithinTheRulesOrNothingAtAll) {
    const HostileDraw& hostile = GetParam();
    const BarcodeSettings given = settingsFor(hostile);
    MarkedTarget target;
    BarcodeRenderer renderer;
    renderer.draw(&target.surface(), &hostile.rect, &given);

    // Whatever the outcome, draw must not leave the renderer pointing at the host's surface.
    EXPECT_EQ(renderer.surface, nullptr);
    // A refused draw still leaves the given settings in the renderer, text included; a composed
    // one may differ from them in the text alone.
    BarcodeSettings expected = given;
    if (hostile.outcome == Outcome::Refused) {
        EXPECT_EQ(renderer.area, Rect{});
        EXPECT_TRUE(target.untouched());
    } else {
        const Rect& area = renderer.area;
        // A composed area starts at the origin and may be larger than the host's rectangle but not
        // smaller. For a host rectangle of {600, 400, 0, 0} it must reach at least 600 by 400,
        // although the copy then covers nothing.
        EXPECT_EQ(area.left, 0);
        EXPECT_EQ(area.top, 0);
        EXPECT_GE(area.right, extent(hostile.rect.left, hostile.rect.right));
        EXPECT_GE(area.bottom, extent(hostile.rect.top, hostile.rect.bottom));
        expected.text = writtenBackText(hostile.symbology, given.text);
    }
    expectSettings(renderer.settings, expected);

    // Target pixels carry an opaque alpha in the top byte, which the colour setting lacks:
    // 0x123456 would be compared as 0xFF123456.
    const std::uint32_t background = hostileBackColor | 0xFF000000u;
    const bool backgroundOnly =
        hostile.outcome == Outcome::Composed && !drawsSymbol(hostile.symbology, given.text.size());
    // Inside the copy, a drawn symbol with its background on gets no check here, as bars and
    // background may both appear. ASSERT ends the test at the first wrong pixel instead of
    // reporting thousands.
    for (std::int32_t y = 0; y < MarkedTarget::height; ++y) {
        for (std::int32_t x = 0; x < MarkedTarget::width; ++x) {
            const std::uint32_t pixel = target.pixel(x, y);
            if (!insideCopy(hostile.rect, x, y)) {
                ASSERT_EQ(pixel, MarkedTarget::marker) << "outside the host's rectangle at " << x << ", " << y;
            } else if (hostile.skipBackground != 0) {
                // Bars and untouched marker pixels are both allowed here.
                ASSERT_NE(pixel, background) << "background filled at " << x << ", " << y;
            } else if (backgroundOnly) {
                ASSERT_EQ(pixel, background) << "at " << x << ", " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HostileInputs, HostileDrawTest, ::testing::ValuesIn(hostileDraws()),
                         [](const ::testing::TestParamInfo<HostileDraw>& info) { return info.param.name; });

// The encoders called directly, on areas that draw no longer protects: too small for
// any module, empty, reversed, or beyond 32-bit extents. A tiny area draws nothing; in
// every case the text ends as the text rules say.
struct DirectCall {
    std::string name;
    std::int32_t symbology;
    void (BarcodeRenderer::*encoder)();
    Rect area;
    std::string text;
    bool drawsNothing;

    friend void PrintTo(const DirectCall& call, std::ostream* out) { *out << call.name; }
};

// Crosses 11 encoders, 8 areas and 2 texts into 176 cases. The three parts joined, as in
// UpcA_Empty_Length11, keep each name distinct, which parameterised tests require.
std::vector<DirectCall> directCalls() {
    struct Encoder {
        std::string name;
        std::int32_t symbology;
        void (BarcodeRenderer::*encoder)();
    };
    // Number and pointer in a row must belong together: the pointer selects what is drawn, the
    // number selects the rule for the expected text.
    const std::vector<Encoder> encoders = {
        {"UpcA", 0, &BarcodeRenderer::drawUpcA},
        {"UpcE", 1, &BarcodeRenderer::drawUpcE},
        {"Ean13", 2, &BarcodeRenderer::drawEan13},
        {"Ean8", 3, &BarcodeRenderer::drawEan8},
        {"Interleaved2of5", 4, &BarcodeRenderer::drawInterleaved2of5},
        {"Code39", 5, &BarcodeRenderer::drawCode39},
        {"PrefixedEan13", 6, &BarcodeRenderer::drawPrefixedEan13},
        {"QrCode", 7, &BarcodeRenderer::drawQrCode},
        {"Code11", 8, &BarcodeRenderer::drawSymbology8},
        {"Codabar", 9, &BarcodeRenderer::drawSymbology9},
        {"Msi", 10, &BarcodeRenderer::drawSymbology10},
    };
    struct Area {
        std::string name;
        Rect area;
        bool drawsNothing;
    };
    // Narrow and Flat each fail in one direction only. In the last row the extent is 4294967295,
    // which would wrap to -1 in 32 bits.
    const std::vector<Area> areas = {
        {"Empty", {0, 0, 0, 0}, true},
        {"OnePixel", {0, 0, 1, 1}, true},
        {"Narrow", {0, 0, 5, 1000}, true},
        {"Flat", {0, 0, 1000, 5}, true},
        {"NegativeExtent", {0, 0, -500, -500}, true},
        {"Reversed", {600, 400, 0, 0}, true},
        {"IntMaxExtent", {0, 0, INT_MAX, INT_MAX}, false},
        {"IntMinToIntMax", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, false},
    };
    std::vector<DirectCall> calls;
    for (const Encoder& encoder : encoders) {
        for (const Area& area : areas) {
            // Moderate texts: a Code 39 or Interleaved 2 of 5 text of 1000 characters
            // needs thousands of pixels.
            for (const std::string& text : {std::string("12345678901"), std::string(1000, '7')}) {
                calls.push_back({encoder.name + "_" + area.name + "_Length" + std::to_string(text.size()),
                                 encoder.symbology, encoder.encoder, area.area, text, area.drawsNothing});
            }
        }
    }
    return calls;
}

class DirectEncoderTest : public ::testing::TestWithParam<DirectCall> {};

TEST_P(DirectEncoderTest, KeepsToTheAreaAndTheTextRules) {
    const DirectCall& call = GetParam();
    MarkedTarget target;
    BarcodeRenderer renderer;
    renderer.settings.symbology = call.symbology;
    renderer.settings.barColor = hostileBarColor;
    renderer.settings.text = call.text;
    renderer.area = call.area;
    renderer.surface = &target.surface();

    (renderer.*call.encoder)();

    EXPECT_EQ(renderer.settings.text, writtenBackText(call.symbology, call.text));
    EXPECT_EQ(renderer.area, call.area);
    // For the two huge areas nothing is claimed about the pixels; the text and the unchanged area
    // are the whole check.
    if (call.drawsNothing) {
        EXPECT_TRUE(target.untouched());
    }
    // Set by hand above, so cleared by hand before the target goes out of scope.
    renderer.surface = nullptr;
}

INSTANTIATE_TEST_SUITE_P(HostileAreas, DirectEncoderTest, ::testing::ValuesIn(directCalls()),
                         [](const ::testing::TestParamInfo<DirectCall>& info) { return info.param.name; });

}  // namespace
}  // namespace barcode::testing
