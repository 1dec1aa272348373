/*
 * Exercises drawing into 32-bit pixel images: size limits, fills, copies, off-screen surfaces,
 * fonts, blended text and drawing from several threads. A Canvas pairs an image with the surface
 * that draws into it; tests give it a known background, draw through the surface, then read the
 * image back through a view and compare it with a computed value, a second drawing or the box
 * around the changed pixels. Pixel values carry alpha in the top byte and red in the lowest. Text
 * needs a font that is created, selected and still unreleased when it is drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/TextConstants.h"
#include "fixtures/RecordingSurface.h"
#include "surface/raster/RasterFont.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"

namespace barcode::testing {
namespace {

constexpr std::uint32_t white = 0xFFFFFFFFu;
constexpr std::uint32_t marker = 0xFF5A5A5Au;

std::uint32_t pixelAt(const PixelView& view, std::int32_t x, std::int32_t y) { return view.row(y)[x]; }

// Right and bottom are exclusive, so a rectangle with left == right holds no pixel and the
// clipping tests then expect the whole image untouched.
bool inside(const Rect& rect, std::int32_t x, std::int32_t y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

void fillView(const PixelView& view, std::uint32_t pixel) {
    for (std::int32_t y = 0; y < view.height; ++y) {
        std::fill_n(view.row(y), view.width, pixel);
    }
}

// Every pixel distinct and opaque, so that a copy from the wrong place shows.
void fillWithCoordinates(const PixelView& view) {
    // The row goes above the low byte and the column into it, so x 3, y 2 becomes 0xFF000203.
    // Values stay distinct only while the width is at most 256.
    for (std::int32_t y = 0; y < view.height; ++y) {
        for (std::int32_t x = 0; x < view.width; ++x) {
            view.row(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(y << 8 | x);
        }
    }
}

// The box starts inside out, so the first differing pixel replaces all four sides through min and
// max. With no such pixel it stays inside out, so the box means something only when count is above
// zero.
struct Ink {
    Rect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    std::int64_t count = 0;
};

// Where the pixels differ from background.
Ink inkOf(const PixelView& view, std::uint32_t background) {
    Ink ink;
    for (std::int32_t y = 0; y < view.height; ++y) {
        for (std::int32_t x = 0; x < view.width; ++x) {
            if (pixelAt(view, x, y) != background) {
                // The + 1 makes right and bottom exclusive: a single pixel at 1,1 gives the box
                // {1, 1, 2, 2}.
                ink.box = {std::min(ink.box.left, x), std::min(ink.box.top, y), std::max(ink.box.right, x + 1),
                           std::max(ink.box.bottom, y + 1)};
                ++ink.count;
            }
        }
    }
    return ink;
}

// Compares row by row because the two views may have different strides, as when one is a window
// into a larger image. Only the first width pixels of a row count.
bool samePixels(const PixelView& a, const PixelView& b) {
    if (a.width != b.width || a.height != b.height) {
        return false;
    }
    for (std::int32_t y = 0; y < a.height; ++y) {
        if (!std::equal(a.row(y), a.row(y) + a.width, b.row(y))) {
            return false;
        }
    }
    return true;
}

// An image with its surface, text set up the way the drawing code sets it up.
struct Canvas {
    // The surface is built on the image, so image has to stay declared before surface: members are
    // initialised in declaration order, whatever the order written here.
    Canvas(std::int32_t width, std::int32_t height, std::uint32_t background) : image(width, height), surface(image) {
        fillView(image.view(), background);
    }

    void write(const FontRequest& request, std::int32_t x, std::int32_t y, std::string_view text, ColorRef color) {
        Font font = surface.createFont(request);
        Font* previous = surface.selectFont(&font);
        surface.setTextColor(color);
        surface.setTransparentText();
        surface.drawText(x, y, text);
        // The surface holds a pointer to the selected font, and this font is a local variable.
        // Putting the previous one back before the release keeps the surface from pointing at a
        // dead object after the return.
        surface.selectFont(previous);
        surface.releaseFont(font);
    }
    // The font's height and width come before the position, and all four are plain integers, so
    // swapped arguments would still compile.
    void write(std::int32_t height, std::int32_t width, std::int32_t x, std::int32_t y, std::string_view text,
               ColorRef color = 0x000000) {
        FontRequest request;
        request.height = height;
        request.width = width;
        request.face = fontFace;
        write(request, x, y, text, color);
    }

    PixelView view() { return image.view(); }

    RasterImage image;
    RasterSurface surface;
};

TEST(RasterImage, NewImageIsAllZero) {
    RasterImage image(7, 5);
    const PixelView view = image.view();
    ASSERT_FALSE(view.empty());
    EXPECT_EQ(view.width, 7);
    EXPECT_EQ(view.height, 5);
    // The stride counts pixels, not bytes: 7 here, where the row takes 28 bytes.
    EXPECT_EQ(view.stride, 7);
    for (std::int32_t y = 0; y < 5; ++y) {
        for (std::int32_t x = 0; x < 7; ++x) {
            ASSERT_EQ(pixelAt(view, x, y), 0u) << x << "," << y;
        }
    }
}

TEST(RasterImage, RefusesSizesOutsideTheBound) {
    EXPECT_TRUE(RasterImage::fitsBound(65536, 1024));  // exactly 256 MiB
    EXPECT_FALSE(RasterImage::fitsBound(65536, 1025));
    // One pixel more than the byte limit allows at four bytes a pixel, in a single column, so the
    // limit applies to the total and not just to wide images.
    EXPECT_FALSE(RasterImage::fitsBound(1, kMaxImageBytes / 4 + 1));
    struct Size {
        std::int32_t width, height;
    };
    // INT_MAX x INT_MAX guards the arithmetic: multiplied in 32 bits it would wrap to 1 pixel,
    // whose 4 bytes would pass the bound.
    for (const Size size : {Size{0, 5}, Size{5, 0}, Size{-1, 5}, Size{5, INT_MIN}, Size{INT_MAX, INT_MAX},
                            Size{65536, 1025}, Size{INT_MAX, 1}}) {
        const RasterImage image(size.width, size.height);
        EXPECT_TRUE(image.empty()) << size.width << "x" << size.height;
        // A refused image reports size 0 instead of the size asked for, so a loop over its rows or
        // columns does nothing.
        EXPECT_EQ(image.width(), 0);
        EXPECT_EQ(image.height(), 0);
    }
}

// Reads the pixel as bytes because the order in memory is what counts here; the other tests
// compare whole 32-bit values. A ColorRef brings no alpha, so the fill itself has to store 0xFF.
TEST(RasterFill, StoresColorRefAsRgbaBytes) {
    Canvas canvas(2, 1, 0);
    canvas.surface.fillRect(0, 0, 1, 1, 0x00332211);  // red 0x11, green 0x22, blue 0x33
    unsigned char bytes[4];
    std::memcpy(bytes, canvas.view().row(0), sizeof bytes);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x33);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(pixelAt(canvas.view(), 1, 0), 0u);
}

struct FillCase {
    std::int32_t x, y, width, height;
    Rect expected;  // left == right: nothing drawn
};

class RasterFillClipping : public ::testing::TestWithParam<FillCase> {};

// Checks every pixel, so a fill that is too small and one that spills past the expected rectangle
// both fail.
TEST_P(RasterFillClipping, FillsExactlyTheVisiblePart) {
    const FillCase& c = GetParam();
    Canvas canvas(8, 6, marker);
    canvas.surface.fillRect(c.x, c.y, c.width, c.height, 0x00C08040);
    for (std::int32_t y = 0; y < 6; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
            const std::uint32_t expected = inside(c.expected, x, y) ? 0xFFC08040u : marker;
            ASSERT_EQ(pixelAt(canvas.view(), x, y), expected) << "pixel " << x << "," << y;
        }
    }
}

// A fill at x -3 with width 5 spans columns -3 to 1, so only 0 and 1 show and the expected right
// edge is 2. Zero or negative sizes draw nothing; they are not mirrored. The INT_MAX cases catch
// overflow: INT_MAX + INT_MAX wraps to -2 in 32 bits, while INT_MIN + INT_MAX is -1, which ends
// just left of the image.
INSTANTIATE_TEST_SUITE_P(
    Cases, RasterFillClipping,
    ::testing::Values(FillCase{2, 1, 3, 2, {2, 1, 5, 3}}, FillCase{0, 0, 8, 6, {0, 0, 8, 6}},
                      FillCase{-3, 1, 5, 2, {0, 1, 2, 3}}, FillCase{6, 1, 5, 2, {6, 1, 8, 3}},
                      FillCase{1, -4, 2, 6, {1, 0, 3, 2}}, FillCase{1, 4, 2, 9, {1, 4, 3, 6}},
                      FillCase{-10, -10, 100, 100, {0, 0, 8, 6}}, FillCase{2, 2, 0, 3, {}},
                      FillCase{2, 2, 3, -2, {}}, FillCase{5, 2, -3, 2, {}}, FillCase{8, 0, 2, 2, {}},
                      FillCase{-2, 0, 2, 2, {}}, FillCase{0, 6, 2, 2, {}},
                      FillCase{INT_MIN, 0, INT_MAX, 2, {}}, FillCase{INT_MAX, 0, INT_MAX, 2, {}},
                      FillCase{-5, 0, INT_MAX, 2, {0, 0, 8, 2}}, FillCase{0, INT_MIN, 8, INT_MAX, {}},
                      FillCase{INT_MIN, INT_MIN, INT_MAX, INT_MAX, {}},
                      FillCase{0, 0, INT_MAX, INT_MAX, {0, 0, 8, 6}}, FillCase{3, 3, INT_MIN, INT_MIN, {}}));

struct CopyCase {
    std::int32_t x, y, width, height, srcX, srcY;
    Rect expected;  // destination pixels written; left == right: nothing copied
};

class RasterCopyClipping : public ::testing::TestWithParam<CopyCase> {};

// A 6 x 5 source onto a 7 x 4 destination, so that each image clips in its own way.
TEST_P(RasterCopyClipping, CopiesExactlyThePartInsideBothImages) {
    const CopyCase& c = GetParam();
    Canvas source(6, 5, 0);
    fillWithCoordinates(source.view());
    Canvas destination(7, 4, marker);
    source.surface.copyTo(destination.surface, c.x, c.y, c.width, c.height, c.srcX, c.srcY);
    for (std::int32_t y = 0; y < 4; ++y) {
        for (std::int32_t x = 0; x < 7; ++x) {
            // Turns a destination pixel back into its source pixel. For the copy to 1,1 from
            // -2,-1, destination 3,2 reads source 3 - 1 - 2 = 0 and 2 - 1 - 1 = 0. The source is
            // read only when the pixel lies inside the expected rectangle, which keeps the extreme
            // cases from computing an index at all.
            const std::uint32_t expected = inside(c.expected, x, y)
                                               ? pixelAt(source.view(), x - c.x + c.srcX, y - c.y + c.srcY)
                                               : marker;
            ASSERT_EQ(pixelAt(destination.view(), x, y), expected) << "pixel " << x << "," << y;
        }
    }
}

// Clipping one image has to shift the other by the same amount. In {4, 0, 6, 2, -1, 0} source
// column -1 is dropped, so writing starts at destination column 5 instead of 4 and stops at the
// destination's edge, 7. In {-1, 0, 7, 2, 1, 0} destination column 0 reads source column 2, and
// source columns 2 to 5 leave four columns to write.
INSTANTIATE_TEST_SUITE_P(
    Cases, RasterCopyClipping,
    ::testing::Values(CopyCase{0, 0, 6, 5, 0, 0, {0, 0, 6, 4}}, CopyCase{1, 1, 2, 2, 3, 2, {1, 1, 3, 3}},
                      CopyCase{1, 1, 4, 3, -2, -1, {3, 2, 5, 4}},   // source off left and top
                      CopyCase{0, 0, 4, 4, 4, 3, {0, 0, 2, 2}},     // source off right and bottom
                      CopyCase{-2, -1, 5, 3, 0, 0, {0, 0, 3, 2}},   // destination off left and top
                      CopyCase{5, 2, 4, 4, 0, 0, {5, 2, 7, 4}},     // destination off right and bottom
                      CopyCase{4, 0, 6, 2, -1, 0, {5, 0, 7, 2}},    // source off left, destination off right
                      CopyCase{-1, 0, 7, 2, 1, 0, {0, 0, 4, 2}},    // both off their left edges
                      CopyCase{0, 0, 6, 5, 6, 0, {}}, CopyCase{0, 0, 6, 5, 0, 5, {}},
                      CopyCase{7, 0, 6, 5, 0, 0, {}}, CopyCase{0, 0, -3, 2, 0, 0, {}},
                      CopyCase{0, 0, 3, -2, 0, 0, {}}, CopyCase{0, 0, 0, 2, 0, 0, {}},
                      CopyCase{INT_MIN, 0, INT_MAX, 2, 0, 0, {}}, CopyCase{INT_MAX, 0, INT_MAX, 2, 0, 0, {}},
                      CopyCase{0, 0, INT_MAX, INT_MAX, INT_MIN, INT_MIN, {}},
                      CopyCase{0, 0, INT_MAX, INT_MAX, 0, 0, {0, 0, 6, 4}},
                      CopyCase{2, 1, INT_MAX, INT_MAX, INT_MAX, 0, {}}));

// Each direction needs its own copying order. Shifting right by one from left to right would read
// column 0, overwrite column 1 and then spread that value along the row; shifting down has the
// same problem with rows taken from the top.
TEST(RasterCopy, OverlappingCopyWithinOneImageReadsTheOriginalPixels) {
    struct Shift {
        std::int32_t dx, dy;
    };
    for (const Shift shift : {Shift{0, 1}, Shift{0, -1}, Shift{1, 0}, Shift{-1, 0}, Shift{2, 2}}) {
        Canvas canvas(6, 5, 0);
        fillWithCoordinates(canvas.view());
        Canvas original(6, 5, 0);
        fillWithCoordinates(original.view());
        canvas.surface.copyTo(canvas.surface, shift.dx, shift.dy, 6, 5, 0, 0);
        for (std::int32_t y = 0; y < 5; ++y) {
            for (std::int32_t x = 0; x < 6; ++x) {
                // The last two conditions matter for negative shifts: with dx -1, column 5 would
                // need source column 6, so it keeps its own pixel.
                const bool written = x >= shift.dx && y >= shift.dy && x - shift.dx < 6 && y - shift.dy < 5;
                const std::uint32_t expected =
                    written ? pixelAt(original.view(), x - shift.dx, y - shift.dy) : pixelAt(original.view(), x, y);
                ASSERT_EQ(pixelAt(canvas.view(), x, y), expected)
                    << "shift " << shift.dx << "," << shift.dy << " pixel " << x << "," << y;
            }
        }
    }
}

// Two targets without pixels: a surface of another class and a raster surface built with no image.
// Neither copy may alter the source.
TEST(RasterCopy, TargetWithoutPixelsReceivesNothing) {
    Canvas source(4, 4, marker);
    RecordingSurface recorder;
    RasterSurface empty;
    source.surface.copyTo(recorder, 0, 0, 4, 4, 0, 0);
    source.surface.copyTo(empty, 0, 0, 4, 4, 0, 0);
    EXPECT_TRUE(empty.pixels().empty());
    EXPECT_EQ(inkOf(source.view(), marker).count, 0);
}

TEST(RasterCompatibleSurface, MakesATransparentImageAndReleasesIt) {
    Canvas host(4, 3, marker);
    std::unique_ptr<DrawSurface> offscreen = host.surface.createCompatibleSurface(5, 2);
    const PixelView image = offscreen->pixels();
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 2);
    // The new surface has storage of its own, so drawing on it cannot change the host before the
    // copy.
    EXPECT_NE(image.pixels, host.view().pixels);
    EXPECT_EQ(inkOf(image, 0).count, 0);

    offscreen->fillRect(0, 0, 5, 2, 0x000000FF);
    offscreen->copyTo(host.surface, 1, 1, 5, 2, 0, 0);
    // Releasing the image comes after the copy, since it takes the pixels away while the surface
    // object stays usable. The surface itself goes in a second step.
    offscreen->releaseImage();
    EXPECT_TRUE(offscreen->pixels().empty());
    releaseSurface(std::move(offscreen));

    const Ink ink = inkOf(host.view(), marker);
    // Five columns copied to x 1 would reach column 5, but the host is 4 wide, so the box ends at
    // 4.
    EXPECT_EQ(ink.box, (Rect{1, 1, 4, 3}));
    EXPECT_EQ(pixelAt(host.view(), 1, 1), 0xFF0000FFu);
    EXPECT_EQ(host.surface.pixels().pixels, host.view().pixels);
}

// Fills on an off-screen image wait and reach the target band by band, or straight
// from a composed row; the copy must show exactly what the same calls draw at once.
TEST(RasterCompatibleSurface, WaitingFillsCopyAsFillsDrawnAtOnce) {
    // The calls overlap on purpose, so that any change in their order alters the result: text over
    // a fill, bars over that text, text over the bars. The first bar, at x 2, starts at y 6 and is
    // 3 wide and 30 high. The last fill runs past the left, right and bottom edges.
    const auto draw = [](DrawSurface& surface) {
        surface.fillRect(0, 0, 60, 40, 0x00F0E0D0);
        Font font = surface.createFont(12, 6, fontFace);
        Font* previous = surface.selectFont(&font);
        surface.setTextColor(0x00102030);
        surface.setTransparentText();
        surface.drawText(3, 26, "1234");
        surface.drawText(7, 27, "7");  // over the ink just drawn
        for (std::int32_t x = 2; x < 58; x += 5) {
            surface.fillRect(x, 4 + x % 4, 1 + x % 3, 28 + x % 7, 0x00203040);
        }
        surface.drawText(30, 2, "56");
        surface.fillRect(-3, 38, 70, 9, 0x00405060);
        surface.selectFont(previous);
        surface.releaseFont(font);
    };
    RasterImage hostImage(70, 50);
    RasterSurface host(hostImage);
    std::unique_ptr<DrawSurface> offscreen = host.createCompatibleSurface(60, 40);
    draw(*offscreen);
    // The copy has to precede the release of the surface. It ends at 65,46 inside the 70 x 50
    // host, so nothing is clipped and every off-screen pixel can be compared.
    offscreen->copyTo(host, 5, 6, 60, 40, 0, 0);
    releaseSurface(std::move(offscreen));
    RasterImage directImage(60, 40);
    RasterSurface direct(directImage);
    draw(direct);
    for (std::int32_t y = 0; y < 40; ++y) {
        for (std::int32_t x = 0; x < 60; ++x) {
            ASSERT_EQ(hostImage.view().row(y + 6)[x + 5], directImage.view().row(y)[x]) << x << "," << y;
        }
    }
}

// A refused size still yields a surface object, not null, so callers can fill, copy and release it
// without a special path.
TEST(RasterCompatibleSurface, RefusedSizeGivesASurfaceThatDrawsNothing) {
    Canvas host(4, 3, marker);
    struct Size {
        std::int32_t width, height;
    };
    for (const Size size : {Size{0, -5}, Size{-1, 1}, Size{INT_MAX, INT_MAX}, Size{65536, 1025}}) {
        std::unique_ptr<DrawSurface> offscreen = host.surface.createCompatibleSurface(size.width, size.height);
        EXPECT_TRUE(offscreen->pixels().empty()) << size.width << "x" << size.height;
        offscreen->fillRect(0, 0, 4, 3, 0);
        offscreen->copyTo(host.surface, 0, 0, 4, 3, 0, 0);
        releaseSurface(std::move(offscreen));
    }
    EXPECT_EQ(inkOf(host.view(), marker).count, 0);
}

struct FontSize {
    std::int32_t height, width;
};

class RasterFontMetrics : public ::testing::TestWithParam<FontSize> {};

TEST_P(RasterFontMetrics, CellAndAverageWidthMatchTheRequest) {
    const auto [height, width] = GetParam();
    RasterSurface surface;
    Font font = surface.createFont(height, width, fontFace);
    // The font hands out its object through a base type; the cast reaches the raster metrics, and
    // the assertion below stops the test before a null pointer is used.
    const auto* raster = dynamic_cast<const RasterFont*>(font.object());
    ASSERT_NE(raster, nullptr);
    EXPECT_NEAR(raster->cellHeight(), height, 1);
    EXPECT_NEAR(raster->averageWidth(), width, 1);
    EXPECT_GT(raster->ascent(), 0);
    EXPECT_LT(raster->ascent(), raster->cellHeight());
}

// Ten digits, each advancing the pen by about the average width.
TEST_P(RasterFontMetrics, DigitsAdvanceByTheAverageWidth) {
    const auto [height, width] = GetParam();
    Canvas canvas(20 + 12 * width, height + 4, white);
    canvas.write(height, width, 2, 2, "8888888888");
    Canvas single(20 + 12 * width, height + 4, white);
    single.write(height, width, 2, 2, "8");
    const Ink all = inkOf(canvas.view(), white);
    const Ink one = inkOf(single.view(), white);
    ASSERT_GT(one.count, 0);
    // Both strings start at the same x and end in the same digit, so the space beside the glyph
    // cancels out and the difference is nine advances. For width 9 that is 81, give or take one
    // pixel of rounding for each advance.
    EXPECT_NEAR(all.box.right - one.box.right, 9 * width, 9);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RasterFontMetrics,
                         ::testing::Values(FontSize{9, 4}, FontSize{18, 9}, FontSize{27, 13}, FontSize{66, 33}));

TEST(RasterFont, WidthZeroKeepsTheFaceProportionsAndNegativeCountsByMagnitude) {
    RasterSurface surface;
    Font natural = surface.createFont(60, 0, fontFace);
    Font positive = surface.createFont(60, 20, fontFace);
    Font negative = surface.createFont(60, -20, fontFace);
    const auto* naturalFont = dynamic_cast<const RasterFont*>(natural.object());
    const auto* positiveFont = dynamic_cast<const RasterFont*>(positive.object());
    const auto* negativeFont = dynamic_cast<const RasterFont*>(negative.object());
    ASSERT_TRUE(naturalFont && positiveFont && negativeFont);
    EXPECT_NEAR(naturalFont->cellHeight(), 60, 1);
    // The bounds are wide because the natural width depends on the face in use; they only rule out
    // a width near zero or as large as the cell height.
    EXPECT_GT(naturalFont->averageWidth(), 10);
    EXPECT_LT(naturalFont->averageWidth(), 60);
    EXPECT_EQ(negativeFont->averageWidth(), positiveFont->averageWidth());
    EXPECT_EQ(negativeFont->cellHeight(), positiveFont->cellHeight());
}

TEST(RasterFont, SizesThatDrawNothing) {
    // A negative height draws nothing, unlike a negative width, which counts by magnitude. INT_MIN
    // as a width is the special case there, as it has no positive counterpart in 32 bits.
    // Creating, selecting and releasing such fonts must still work, since write goes through all
    // of those steps.
    for (const FontSize size : {FontSize{0, 9}, FontSize{-18, 9}, FontSize{INT_MIN, 0},
                                FontSize{maxCellPixels + 1, 0}, FontSize{18, INT_MIN}, FontSize{18, INT_MAX}}) {
        Canvas canvas(40, 30, white);
        canvas.write(size.height, size.width, 0, 0, "08");
        EXPECT_EQ(inkOf(canvas.view(), white).count, 0) << size.height << "x" << size.width;
    }
}

TEST(RasterFont, SelectReturnsThePreviousFontAndReleaseDeletesTheObject) {
    Canvas canvas(40, 30, white);
    Font first = canvas.surface.createFont(18, 9, fontFace);
    Font second = canvas.surface.createFont(18, 9, fontFace);
    // Null means that no font was selected yet. Later calls return the very address passed in
    // before, so the caller's Font objects must outlive their selection.
    EXPECT_EQ(canvas.surface.selectFont(&first), nullptr);
    EXPECT_EQ(canvas.surface.selectFont(&second), &first);
    EXPECT_EQ(canvas.surface.selectFont(&first), &second);
    canvas.surface.releaseFont(second);
    EXPECT_FALSE(second.holdsObject());
    EXPECT_TRUE(first.holdsObject());

    // A released font that is still selected draws nothing.
    canvas.surface.selectFont(&second);
    canvas.surface.drawText(2, 2, "08");
    EXPECT_EQ(inkOf(canvas.view(), white).count, 0);
    canvas.surface.selectFont(&first);
    // No text colour was set on this surface, so this check relies on its default colour being
    // visible on white.
    canvas.surface.drawText(2, 2, "08");
    EXPECT_GT(inkOf(canvas.view(), white).count, 0);
}

TEST(RasterText, InkStaysInsideTheCellsStartingAtTheTopLeftCorner) {
    for (const FontSize size : {FontSize{9, 4}, FontSize{18, 9}, FontSize{40, 20}}) {
        Canvas canvas(30 + 10 * size.width + 20, size.height + 40, white);
        // The margins to the left and above leave room for stray ink to show up, rather than being
        // clipped away at the edge of the image.
        const std::int32_t x = 15;
        const std::int32_t y = 20;
        canvas.write(size.height, size.width, x, y, "0123456789", 0x00402010);
        const Ink ink = inkOf(canvas.view(), white);
        ASSERT_GT(ink.count, 0);
        EXPECT_GE(ink.box.left, x);
        EXPECT_GE(ink.box.top, y);
        EXPECT_LE(ink.box.bottom, y + size.height);
        // Allows one pixel of rounding for each digit: with width 9 the ink must end by 15 + 100 =
        // 115, on a canvas 140 wide.
        EXPECT_LE(ink.box.right, x + 10 * (size.width + 1));
        // The digits fill most of their cell rather than sitting at one edge of it.
        EXPECT_LE(ink.box.top, y + size.height / 2);
        EXPECT_GE(ink.box.bottom, y + size.height / 2);
    }
}

TEST(RasterText, FullyCoveredPixelsTakeTheTextColour) {
    Canvas canvas(120, 40, white);
    canvas.write(27, 13, 4, 4, "0123456789", 0x00402010);
    std::int64_t solid = 0;
    for (std::int32_t y = 0; y < 40; ++y) {
        for (std::int32_t x = 0; x < 120; ++x) {
            // Full coverage must give the exact colour with full alpha; a blend that came out even
            // one level short would not be counted.
            solid += pixelAt(canvas.view(), x, y) == 0xFF402010u ? 1 : 0;
        }
    }
    EXPECT_GT(solid, 50);
}

// The same text in black on white shows each pixel's coverage (255 minus its red),
// against which the other backgrounds are checked.
class RasterTextBlend : public ::testing::Test {
protected:
    static constexpr std::int32_t width = 80;
    static constexpr std::int32_t height = 30;

    // The tests below draw the same digits at the same size and position, so a pixel's coverage
    // here holds for the pixel at the same place in their images. Changing one of these arguments
    // means changing it in each test.
    RasterTextBlend() : reference(width, height, white) { reference.write(18, 9, 3, 5, "0123456", 0x000000); }

    std::uint32_t coverageAt(std::int32_t x, std::int32_t y) { return 255u - (pixelAt(reference.view(), x, y) & 0xFFu); }

    Canvas reference;
};

TEST_F(RasterTextBlend, TransparentTextKeepsPixelsOutsideTheGlyphs) {
    Canvas patterned(width, height, 0);
    fillWithCoordinates(patterned.view());
    Canvas original(width, height, 0);
    fillWithCoordinates(original.view());
    patterned.write(18, 9, 3, 5, "0123456", 0x000000);
    std::int64_t covered = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t coverage = coverageAt(x, y);
            const std::uint32_t pixel = pixelAt(patterned.view(), x, y);
            // Only the two ends are checked here: untouched pixels keep their pattern and fully
            // covered ones turn black. Values in between are left to the tests that follow.
            if (coverage == 0) {
                ASSERT_EQ(pixel, pixelAt(original.view(), x, y)) << x << "," << y;
            } else if (coverage == 255) {
                ASSERT_EQ(pixel, 0xFF000000u) << x << "," << y;
                ++covered;
            }
        }
    }
    EXPECT_GT(covered, 0);
}

// Pixels keep straight alpha: on a transparent image covered pixels get the exact text
// colour with the coverage as their alpha, not a colour darkened towards the colour of
// the transparent pixels, which stay exactly as they were elsewhere.
TEST_F(RasterTextBlend, OnATransparentImageCoverageBecomesAlpha) {
    // Alpha 0 with a colour that is not black: mixing that hidden grey into the text would show,
    // and so would clearing untouched pixels to 0.
    constexpr std::uint32_t clear = 0x00808080u;
    Canvas transparent(width, height, clear);
    transparent.write(18, 9, 3, 5, "0123456", 0x0030A0F0);
    std::int64_t partial = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t coverage = coverageAt(x, y);
            const std::uint32_t pixel = pixelAt(transparent.view(), x, y);
            // Coverage 128 gives 0x8030A0F0, the text colour unchanged under alpha 0x80.
            const std::uint32_t expected = coverage == 0 ? clear : (coverage << 24 | 0x0030A0F0u);
            ASSERT_EQ(pixel, expected) << x << "," << y;
            partial += coverage > 0 && coverage < 255 ? 1 : 0;
        }
    }
    EXPECT_GT(partial, 0);
}

TEST_F(RasterTextBlend, PartialCoverageMixesTextAndBackground) {
    Canvas grey(width, height, 0xFF808080u);
    grey.write(18, 9, 3, 5, "0123456", 0x00FFFFFF);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t coverage = coverageAt(x, y);
            // White text over level 128, with 127 added so that the division rounds to nearest.
            // Coverage 128 gives 49023 / 255 = 192, where plain truncation would give 191. Text
            // and background are both grey, so one level serves all three channels.
            const std::uint32_t level = (255u * coverage + 128u * (255u - coverage) + 127u) / 255u;
            ASSERT_EQ(pixelAt(grey.view(), x, y), 0xFF000000u | level << 16 | level << 8 | level) << x << "," << y;
        }
    }
}

// Text running off any edge draws the same pixels as the same part of a larger image.
// The large size exceeds what is kept as a bitmap and is rasterised in tiles, several
// of them across the larger image.
struct ClippingCase {
    std::int32_t cell;
    std::int32_t textX, textY;  // position in the larger image
    std::int32_t width, height; // of the larger image
};

class RasterTextClipping : public ::testing::TestWithParam<ClippingCase> {};

TEST_P(RasterTextClipping, ClippedTextEqualsTheSamePartOfALargerImage) {
    const ClippingCase c = GetParam();
    const std::int32_t averageWidth = c.cell / 2;
    Canvas full(c.width, c.height, white);
    full.write(c.cell, averageWidth, c.textX, c.textY, "808", 0x00204060);
    const Ink ink = inkOf(full.view(), white);
    ASSERT_GT(ink.count, 0);
    // Some background must remain as well, or the comparison would run on a solid colour and miss
    // a shifted glyph.
    ASSERT_LT(ink.count, std::int64_t{c.width} * c.height);

    struct Window {
        std::int32_t left, top, width, height;
    };
    const std::int32_t halfWidth = c.width / 2;
    const std::int32_t halfHeight = c.height / 2;
    // The windows cut the text at different edges, and the last is a strip five pixels wide. Their
    // origins and sizes keep them within the large image, which the view built below depends on.
    for (const Window window : {Window{0, 0, halfWidth, halfHeight}, Window{c.width / 3, c.height / 3, halfWidth, halfHeight},
                                Window{halfWidth, halfHeight, c.width - halfWidth, c.height - halfHeight},
                                Window{c.width / 3, 0, 5, c.height}}) {
        Canvas part(window.width, window.height, white);
        // Moving the text by the window's origin keeps each glyph on the same pixels. In the 68 x
        // 48 image the second window starts at 22,16, so text at 4,4 is drawn at -18,-12.
        part.write(c.cell, averageWidth, c.textX - window.left, c.textY - window.top, "808", 0x00204060);
        // A view into the large image without a copy. It needs the large image's stride to step
        // from row to row, and full must stay alive while it is in use.
        const PixelView expected{full.view().row(window.top) + window.left, window.width, window.height,
                                 full.view().stride};
        EXPECT_TRUE(samePixels(part.view(), expected)) << "window at " << window.left << "," << window.top;
    }
}

// In the second case the image starts 700 columns and 2500 rows into the text, so it shows only a
// 700 x 700 piece of a cell 6000 high.
INSTANTIATE_TEST_SUITE_P(Sizes, RasterTextClipping,
                         ::testing::Values(ClippingCase{40, 4, 4, 68, 48}, ClippingCase{6000, -700, -2500, 700, 700}));

TEST(RasterText, ExtremePositionsDrawOnlyWhatFallsOnTheImage) {
    struct Position {
        std::int32_t x, y;
        bool visible;
    };
    // At the extremes, adding an advance or a cell height to the position would overflow 32 bits
    // and could bring the text back into view. At -5,-6 an 18-pixel cell still has 12 rows on the
    // image, and at 30,20 a corner of 10 x 10 pixels remains.
    for (const Position p : {Position{INT_MIN, 0, false}, Position{INT_MAX, 0, false}, Position{0, INT_MIN, false},
                             Position{0, INT_MAX, false}, Position{INT_MAX, INT_MAX, false},
                             Position{-5, -6, true}, Position{30, 20, true}}) {
        Canvas canvas(40, 30, white);
        canvas.write(18, 9, p.x, p.y, "8080808080");
        EXPECT_EQ(inkOf(canvas.view(), white).count > 0, p.visible) << p.x << "," << p.y;
    }
}

TEST(RasterText, MissingFamilyFallsBackToAnInstalledFace) {
    for (const std::string_view face : {std::string_view("No Such Family 7f3c"), std::string_view("")}) {
        Canvas canvas(120, 30, white);
        FontRequest request;
        request.height = 18;
        request.width = 9;
        request.face = face;
        Font font = canvas.surface.createFont(request);
        const auto* raster = dynamic_cast<const RasterFont*>(font.object());
        ASSERT_NE(raster, nullptr);
        EXPECT_NEAR(raster->cellHeight(), 18, 1) << face;
        // write creates and releases a font of its own from the same request; the one above serves
        // only to read the metrics.
        canvas.write(request, 2, 4, "0123456789", 0x000000);
        EXPECT_GT(inkOf(canvas.view(), white).count, 0) << face;
    }
}

// Threads draw on their own images while sharing, and evicting from, the glyph cache;
// each image must equal the one drawn alone.
TEST(RasterText, ConcurrentDrawsOnSeparateSurfacesMatchASingleThreadedDraw) {
    constexpr int threads = 4;
    constexpr int sizes = 80;  // more than the cache keeps
    const auto drawAll = [](Canvas& canvas, int first) {
        for (int i = 0; i < sizes; ++i) {
            // Heights run from 8 to 87. Starting points 17 apart make the threads meet the same
            // sizes at different times, so one may need a glyph while another pushes it out. Each
            // fill wipes the canvas, so the picture left at the end is the last size: 87 for the
            // first thread, 8 + 96 % 80 = 24 for the second.
            const std::int32_t height = 8 + (first + i) % sizes;
            canvas.surface.fillRect(0, 0, 200, 100, 0x00FFFFFF);
            canvas.write(height, height / 2, 1, 1, "0123456789", 0x00102030);
        }
    };
    // A deque builds its elements in place and does not relocate them when it grows at the end, so
    // each surface stays with the image it was built on.
    std::deque<Canvas> expected;
    for (int t = 0; t < threads; ++t) {
        expected.emplace_back(200, 100, white);
        drawAll(expected.back(), t * 17);
    }
    std::deque<Canvas> drawn;
    // Every canvas exists before the first thread starts, so the threads only look up elements and
    // the deque itself no longer changes.
    for (int t = 0; t < threads; ++t) {
        drawn.emplace_back(200, 100, white);
    }
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs; drawn
        // is captured by reference and outlives the joins.
        workers.emplace_back([&, t] { drawAll(drawn[static_cast<std::size_t>(t)], t * 17); });
    }
    // All threads must finish before the comparison, or pixels would be read while they are still
    // being written.
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (int t = 0; t < threads; ++t) {
        EXPECT_TRUE(samePixels(drawn[static_cast<std::size_t>(t)].view(), expected[static_cast<std::size_t>(t)].view()))
            << "thread " << t;
    }
}

}  // namespace
}  // namespace barcode::testing
