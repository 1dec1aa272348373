#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Symbology.h"
#include "platform/QrMatrix.h"
#include "renderer/BarcodeRenderer.h"
#include "fixtures/RecordingSurface.h"

namespace barcode::testing {
namespace {

using Kind = SurfaceCall::Kind;

constexpr auto qrCode = static_cast<std::int32_t>(Symbology::QrCode);
constexpr ColorRef barColor = 0x00405060;
constexpr ColorRef backColor = 0x00F0E8E0;
constexpr std::int32_t quietZone = 4;
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// Eleven bytes: version 1 (21 modules) holds up to 14 at error correction level M.
const std::string versionOneText = "12345678901";
constexpr std::int32_t versionOneSize = 21;

// One draw through the pipeline onto a recording target.
struct RecordedDraw {
    CallLog log;
    std::string textAfter;

    // The fills the encoder made, after the background fill that comes first.
    [[nodiscard]] std::vector<SurfaceCall> symbolFills() const {
        std::vector<SurfaceCall> fills = log.ofKind(Kind::FillRect);
        if (!fills.empty()) {
            fills.erase(fills.begin());
        }
        return fills;
    }
};

RecordedDraw drawQr(const std::string& text, const Rect& rect) {
    BarcodeRenderer renderer;
    RecordingSurface target;
    BarcodeSettings settings;
    settings.symbology = qrCode;
    settings.barColor = barColor;
    settings.backColor = backColor;
    settings.text = text;
    renderer.draw(&target, &rect, &settings);
    return {target.log(), renderer.settings.text};
}

// Runs of dark modules, row by row: one fill each.
std::size_t darkRuns(const std::string& modules, std::int32_t size) {
    std::size_t runs = 0;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const bool rowStart = i % static_cast<std::size_t>(size) == 0;
        runs += modules[i] == '1' && (rowStart || modules[i - 1] != '1') ? 1 : 0;
    }
    return runs;
}

// The matrix the fills paint, read back cell by cell from a symbol of `size` modules
// whose first module is at (left, top); every fill must cover whole modules of one row
// inside the symbol, in the bar colour, and no module twice.
std::string matrixPainted(const std::vector<SurfaceCall>& fills, std::int32_t size, std::int32_t module,
                          std::int32_t left, std::int32_t top) {
    std::string painted(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), '0');
    for (const SurfaceCall& fill : fills) {
        EXPECT_EQ(fill.color, barColor);
        EXPECT_EQ(fill.height, module);
        EXPECT_EQ((fill.x - left) % module, 0) << "x " << fill.x;
        EXPECT_EQ((fill.y - top) % module, 0) << "y " << fill.y;
        EXPECT_EQ(fill.width % module, 0) << "width " << fill.width;
        const std::int32_t row = (fill.y - top) / module;
        const std::int32_t column = (fill.x - left) / module;
        const std::int32_t columns = fill.width / module;
        if (fill.x < left || fill.y < top || row >= size || column + columns > size || columns < 1) {
            ADD_FAILURE() << "fill at " << fill.x << ", " << fill.y << " of width " << fill.width
                          << " reaches outside the symbol, into the quiet zone or beyond";
            continue;
        }
        for (std::int32_t c = column; c < column + columns; ++c) {
            char& cell = painted[static_cast<std::size_t>(row * size + c)];
            EXPECT_EQ(cell, '0') << "module " << row << ", " << c << " painted twice";
            cell = '1';
        }
    }
    return painted;
}

class QrCodeModuleTest : public ::testing::TestWithParam<std::int32_t> {};

// At m pixels per module in an area of exactly the symbol and its quiet zone, the fills
// paint exactly the dark modules of the encoded matrix, each row's runs one fill each.
TEST_P(QrCodeModuleTest, FillsPaintTheMatrixCellByCell) {
    const std::int32_t m = GetParam();
    const std::int32_t side = (versionOneSize + 2 * quietZone) * m;
    const RecordedDraw drawn = drawQr(versionOneText, {0, 0, side, side});
    const auto encoded = BarcodeRenderer().encodedSymbol(qrCode, versionOneText);
    ASSERT_TRUE(encoded);
    ASSERT_EQ(encoded->rows, versionOneSize);

    const std::vector<SurfaceCall> fills = drawn.symbolFills();
    EXPECT_EQ(matrixPainted(fills, versionOneSize, m, quietZone * m, quietZone * m), encoded->modules);
    EXPECT_EQ(fills.size(), darkRuns(encoded->modules, versionOneSize));
}

INSTANTIATE_TEST_SUITE_P(ModuleWidths, QrCodeModuleTest, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             return "Module" + std::to_string(info.param);
                         });

// What every QR Code has wherever its data lies, read from the fills rather than from the
// encoder: finder patterns in the top left, top right and bottom left corners, and the
// timing patterns between them. A symbol turned or mirrored would fail.
TEST(QrCode, DrawnSymbolHasFinderAndTimingPatterns) {
    constexpr std::int32_t n = versionOneSize;
    const RecordedDraw drawn = drawQr(versionOneText, {0, 0, n + 8, n + 8});
    const std::string painted = matrixPainted(drawn.symbolFills(), n, 1, quietZone, quietZone);
    const auto dark = [&painted](std::int32_t row, std::int32_t column) {
        return painted[static_cast<std::size_t>(row * n + column)] == '1';
    };
    const auto expectFinder = [&dark](std::int32_t top, std::int32_t left) {
        for (std::int32_t r = 0; r < 7; ++r) {
            for (std::int32_t c = 0; c < 7; ++c) {
                const bool ring = r == 0 || r == 6 || c == 0 || c == 6;
                const bool centre = r >= 2 && r <= 4 && c >= 2 && c <= 4;
                EXPECT_EQ(dark(top + r, left + c), ring || centre) << "finder at " << top << ", " << left;
            }
        }
    };
    expectFinder(0, 0);
    expectFinder(0, n - 7);
    expectFinder(n - 7, 0);
    for (std::int32_t i = 8; i < n - 8; ++i) {
        EXPECT_EQ(dark(6, i), i % 2 == 0) << "timing row at column " << i;
        EXPECT_EQ(dark(i, 6), i % 2 == 0) << "timing column at row " << i;
    }
    EXPECT_TRUE(dark(n - 8, 8)) << "the dark module beside the bottom left finder";
    EXPECT_FALSE(dark(7, 7)) << "separator";
}

struct CentringCase {
    std::string name;
    Rect rect;
    std::int32_t module;
    std::int32_t symbolLeft;  // of the first module, quiet zone passed
    std::int32_t symbolTop;

    friend void PrintTo(const CentringCase& c, std::ostream* os) { *os << c.name; }
};

class QrCodeCentringTest : public ::testing::TestWithParam<CentringCase> {};

// The module width comes from the shorter side; the square with its quiet zone sits in
// the middle of the longer one, the odd pixel to the right or below.
TEST_P(QrCodeCentringTest, SquareSitsInTheMiddleOfTheArea) {
    const CentringCase& c = GetParam();
    const RecordedDraw drawn = drawQr(versionOneText, c.rect);
    const std::vector<SurfaceCall> fills = drawn.symbolFills();
    ASSERT_FALSE(fills.empty());
    const std::string painted = matrixPainted(fills, versionOneSize, c.module, c.symbolLeft, c.symbolTop);
    EXPECT_EQ(painted, BarcodeRenderer().encodedSymbol(qrCode, versionOneText)->modules);

    const std::vector<SurfaceCall> copies = drawn.log.ofKind(Kind::CopyTo);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].srcY, 0) << "nothing enlarged, so the copy starts at row 0";
}

// Version 1 with its quiet zone is 29 modules.
INSTANTIATE_TEST_SUITE_P(Areas, QrCodeCentringTest,
                         ::testing::Values(CentringCase{"Wide", {0, 0, 300, 100}, 3, 106 + 12, 6 + 12},
                                           CentringCase{"WideOddLeftover", {0, 0, 301, 100}, 3, 107 + 12, 6 + 12},
                                           CentringCase{"Tall", {0, 0, 100, 300}, 3, 6 + 12, 106 + 12},
                                           CentringCase{"SquareWithLeftover", {0, 0, 60, 60}, 2, 1 + 8, 1 + 8},
                                           // Composed off-screen from (0, 0), wherever the host's rectangle is.
                                           CentringCase{"AwayFromTheOrigin", {40, 30, 100, 90}, 2, 1 + 8, 1 + 8}),
                         [](const ::testing::TestParamInfo<CentringCase>& info) { return info.param.name; });

// Too small for one pixel per module, or a text no QR Code holds: the background alone,
// no font made, and the text kept as given.
TEST(QrCode, WhatCannotBeDrawnLeavesTheBackgroundAlone) {
    struct Case {
        std::string name;
        std::string text;
        Rect rect;
    };
    const std::vector<Case> cases = {
        {"OnePixelTooSmall", versionOneText, {0, 0, 28, 28}},
        {"NarrowButTall", versionOneText, {0, 0, 28, 1000}},
        {"WideButFlat", versionOneText, {0, 0, 1000, 28}},
        {"Empty", "", {0, 0, 400, 400}},
        {"OneByteTooLong", std::string(2332, 'q'), {0, 0, 400, 400}},
        {"Megabyte", std::string(1 << 20, '7'), {0, 0, 400, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordedDraw drawn = drawQr(c.text, c.rect);
        EXPECT_EQ(drawn.log.count(Kind::FillRect), 1u);
        EXPECT_EQ(drawn.log.count(Kind::CreateFont), 0u);
        EXPECT_EQ(drawn.log.count(Kind::CopyTo), 1u);
        EXPECT_TRUE(drawn.textAfter == c.text);
    }
}

TEST(QrCode, DrawsNoHumanReadableTextAndKeepsTheText) {
    const std::string text("qr\0code\x80\xff", 9);
    const RecordedDraw drawn = drawQr(text, {0, 0, 200, 200});
    EXPECT_GT(drawn.symbolFills().size(), 0u);
    EXPECT_EQ(drawn.log.count(Kind::CreateFont), 0u);
    EXPECT_EQ(drawn.log.count(Kind::DrawText), 0u);
    EXPECT_EQ(drawn.textAfter, text);
}

// Called directly on the largest area 32 bits describe, the encoder makes the same fills
// as anywhere else, each inside the area: nothing it does grows with the area.
TEST(QrCode, LargestAreaCostsOnlyTheFillsOfItsRuns) {
    BarcodeRenderer renderer;
    RecordingSurface recording;
    renderer.surface = &recording;
    renderer.area = {0, 0, int32Max, int32Max};
    renderer.settings.text = versionOneText;
    renderer.settings.barColor = barColor;
    renderer.drawQrCode();
    renderer.surface = nullptr;

    const auto encoded = renderer.encodedSymbol(qrCode, versionOneText);
    ASSERT_TRUE(encoded);
    const std::vector<SurfaceCall> fills = recording.log().ofKind(Kind::FillRect);
    EXPECT_EQ(fills.size(), darkRuns(encoded->modules, versionOneSize));
    constexpr std::int32_t module = int32Max / 29;
    const std::int32_t left = (int32Max - 29 * module) / 2 + quietZone * module;
    EXPECT_EQ(matrixPainted(fills, versionOneSize, module, left, left), encoded->modules);
    for (const SurfaceCall& fill : fills) {
        EXPECT_LE(std::int64_t{fill.x} + fill.width, int32Max);
        EXPECT_LE(std::int64_t{fill.y} + fill.height, int32Max);
    }
}

struct VersionCase {
    std::size_t length;
    std::int32_t size;  // 0: no symbol
};

// The smallest version that holds the bytes, by the capacities of level M in 8-bit
// data: 14 bytes in version 1, 26 in version 2, 2331 in version 40.
TEST(QrCode, EncodedSymbolIsTheSmallestVersionThatHoldsTheBytes) {
    const std::vector<VersionCase> cases = {
        {1, 21}, {14, 21}, {15, 25}, {26, 25}, {27, 29}, {2331, 177}, {2332, 0}, {0, 0},
    };
    const BarcodeRenderer renderer;
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, '\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = static_cast<char>(0xFF - i % 256);
        }
        const auto encoded = renderer.encodedSymbol(qrCode, text);
        const auto matrix = encodeQrMatrix(text);
        if (c.size == 0) {
            EXPECT_FALSE(encoded);
            EXPECT_FALSE(matrix) << "the library refuses what the catalogue says no symbol holds";
            continue;
        }
        ASSERT_TRUE(encoded);
        EXPECT_EQ(encoded->rows, c.size);
        EXPECT_EQ(encoded->modules.size(), static_cast<std::size_t>(c.size * c.size));
        EXPECT_EQ(encoded->modules.find_first_not_of("01"), std::string::npos);
        EXPECT_TRUE(encoded->data == text);
        EXPECT_TRUE(encoded->writtenBackText == text);
        EXPECT_EQ(encoded->printed, "");
        ASSERT_TRUE(matrix);
        EXPECT_EQ(matrix->size, c.size);
    }
}

}  // namespace
}  // namespace barcode::testing
