/*
 * Exercises the C interface of the barcode library the way a host program calls it: a renderer
 * handle, a settings struct, pixel memory and text buffers that the caller owns. Drawn pixels are
 * compared with what the C++ renderer produces, and sizes from br_symbol_size are fed back into
 * that renderer to show they are minimal. Text functions share one protocol, a size query with a
 * null buffer followed by a call with room for the terminator, and several suites run it over
 * tables of cases. Refusals are checked twice, once for the status and once for memory, filled
 * beforehand with canary values, that must stay as it was. Some answers are also held against the
 * output of the command line tool.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/barcoderender.h"
#include "renderer/BarcodeRenderer.h"
#include "renderer/MinimumSize.h"
#include "catalogue/SymbologyRecord.h"
#include "catalogue/TextConstants.h"
#include "fixtures/Decoders.h"
#include "fixtures/RecordingSurface.h"
#include "surface/raster/FontLibrary.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"

namespace barcode::testing {
namespace {

// The alpha byte here is 0x5A, while a drawn background carries 0xFF, so a pixel the renderer has
// written is not mistaken for an untouched one.
constexpr std::uint32_t canaryPixel = 0x5A5A5A5Au;
constexpr char canaryByte = '#';
// Read as a 32-bit number on a little-endian machine, where the bytes red, green, blue, alpha are
// 00 00 00 FF. It is what bars become when settingsFor leaves their colour at zero.
constexpr std::uint32_t opaqueBlack = 0xFF000000u;
// Eleven digits, without the check digit, which the encoder adds as the twelfth.
constexpr std::string_view upcAText = "12345678901";

// Lets unique_ptr release the handle through the C interface, which has to free what it created.
// unique_ptr skips the call when it holds null.
struct RendererDeleter {
    void operator()(br_renderer* renderer) const noexcept { br_renderer_destroy(renderer); }
};
using RendererHandle = std::unique_ptr<br_renderer, RendererDeleter>;

// Uses EXPECT because ASSERT macros return without a value and so compile only in void functions.
// After a failure the caller gets a null handle and the test runs on.
RendererHandle makeRenderer() {
    RendererHandle renderer(br_renderer_create());
    EXPECT_NE(renderer, nullptr);
    return renderer;
}

// Borrows the text: only its pointer and length are stored, so the characters must outlive the
// settings. The length travels separately, which lets the text hold zero bytes or lack a
// terminator.
br_settings settingsFor(std::int32_t symbology, std::string_view text) {
    // Value initialisation zeroes the fields not set below, so the bars are black.
    br_settings settings{};
    settings.symbology = symbology;
    settings.backColor = 0xFFFFFF;
    settings.text = text.data();
    settings.textLength = static_cast<std::int32_t>(text.size());
    return settings;
}

// The renderer's text, read the way a host does: size query, then a buffer of that size.
std::string rendererText(const br_renderer* renderer) {
    // The length excludes the terminator, and a negative value is an error code.
    const std::int32_t length = br_renderer_text(renderer, nullptr, 0);
    EXPECT_GE(length, 0);
    // One byte more than the length makes room for the terminator. The max keeps an error code
    // from turning into a huge unsigned size: a result of -1 gives a buffer of one byte.
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, canaryByte);
    EXPECT_EQ(br_renderer_text(renderer, text.data(), static_cast<std::int32_t>(text.size())), length);
    // Drops the terminator, which the call above counted as part of the buffer.
    text.pop_back();
    return text;
}

// Every argument of one br_draw call; each refusal case spoils one of them.
struct DrawCall {
    br_renderer* renderer = nullptr;
    void* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;
    const br_rect* rect = nullptr;
    const br_settings* settings = nullptr;

    // Passes the fields on unchecked, so a spoiled one reaches br_draw exactly as the case left
    // it.
    [[nodiscard]] std::int32_t run() const { return br_draw(renderer, pixels, width, height, stride, rect, settings); }
};

// One way to break a valid call. The settings are handed to spoil separately because DrawCall sees
// them through a pointer to const; both refer to the same object, so a change made here is what
// br_draw reads.
struct DrawRefusal {
    const char* name;
    std::function<void(DrawCall&, br_settings&)> spoil;
    std::int32_t expected;
};

// GoogleTest finds this by argument lookup and prints the name in failure messages in place of the
// raw bytes of the struct.
void PrintTo(const DrawRefusal& refusal, std::ostream* out) { *out << refusal.name; }

class DrawRefusalTest : public ::testing::TestWithParam<DrawRefusal> {};

// Starts from a call that is valid in each argument, so the expected error can come only from the
// one thing the case spoils.
TEST_P(DrawRefusalTest, GivesTheErrorAndLeavesPixelsAndRendererAlone) {
    constexpr std::int32_t width = 120;
    constexpr std::int32_t height = 40;
    // One spare pixel at the front, so that a misaligned pointer still lies inside.
    std::vector<std::uint32_t> memory(width * height + 1, canaryPixel);
    const RendererHandle renderer = makeRenderer();
    // Read before the call, since a draw writes its text back into the renderer; a refused one
    // must not.
    const std::string textBefore = rendererText(renderer.get());
    const br_rect rect{0, 0, width, height};
    br_settings settings = settingsFor(BR_CODE_39, "HOST");
    // The image starts at the second pixel of the memory, and its rows are packed: 120 pixels of 4
    // bytes make a stride of 480.
    DrawCall call{renderer.get(), memory.data() + 1, width, height, width * 4, &rect, &settings};

    GetParam().spoil(call, settings);

    EXPECT_EQ(call.run(), GetParam().expected);
    // Covers the spare pixel at the front too, so a write just before the image is noticed as
    // well.
    EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](std::uint32_t pixel) { return pixel == canaryPixel; }));
    // Goes through the handle and not through call.renderer, which is null in one of the cases.
    EXPECT_EQ(rendererText(renderer.get()), textBefore);
}

INSTANTIATE_TEST_SUITE_P(
    HostApi, DrawRefusalTest,
    ::testing::Values(
        DrawRefusal{"NullRenderer", [](DrawCall& c, br_settings&) { c.renderer = nullptr; }, BR_ERROR_NULL_POINTER},
        DrawRefusal{"NullPixels", [](DrawCall& c, br_settings&) { c.pixels = nullptr; }, BR_ERROR_NULL_POINTER},
        DrawRefusal{"NullRect", [](DrawCall& c, br_settings&) { c.rect = nullptr; }, BR_ERROR_NULL_POINTER},
        DrawRefusal{"NullSettings", [](DrawCall& c, br_settings&) { c.settings = nullptr; }, BR_ERROR_NULL_POINTER},
        DrawRefusal{"NullTextWithLength", [](DrawCall&, br_settings& s) { s.text = nullptr; }, BR_ERROR_NULL_POINTER},
        DrawRefusal{"NegativeTextLength", [](DrawCall&, br_settings& s) { s.textLength = -1; },
                    BR_ERROR_NEGATIVE_SIZE},
        DrawRefusal{"NegativeWidth", [](DrawCall& c, br_settings&) { c.width = -1; }, BR_ERROR_NEGATIVE_SIZE},
        DrawRefusal{"NegativeHeight", [](DrawCall& c, br_settings&) { c.height = -1; }, BR_ERROR_NEGATIVE_SIZE},
        DrawRefusal{"NegativeStride", [](DrawCall& c, br_settings&) { c.stride = -c.stride; }, BR_ERROR_BAD_STRIDE},
        DrawRefusal{"NegativeStrideForEmptyRows",
                    [](DrawCall& c, br_settings&) {
                        // An empty row needs 0 bytes and a stride of 0 would do, but -4 is still
                        // less than that.
                        c.width = 0;
                        c.stride = -4;
                    },
                    BR_ERROR_BAD_STRIDE},
        DrawRefusal{"StrideOnePixelShort", [](DrawCall& c, br_settings&) { c.stride -= 4; }, BR_ERROR_BAD_STRIDE},
        DrawRefusal{"StrideNotWholePixels", [](DrawCall& c, br_settings&) { c.stride += 2; }, BR_ERROR_BAD_STRIDE},
        // width * 4 wraps to 0 and to 4 in 32 bits.
        DrawRefusal{"HugeWidthZeroStride",
                    [](DrawCall& c, br_settings&) {
                        // In 64 bits a row takes 4,294,967,296 bytes, so a stride of 0 is far too
                        // short. A 32-bit product would find it exactly right.
                        c.width = 0x40000000;
                        c.stride = 0;
                    },
                    BR_ERROR_BAD_STRIDE},
        DrawRefusal{"HugeWidthOnePixelStride",
                    [](DrawCall& c, br_settings&) {
                        // The wrapped product is 4 here, which a test for a zero row size alone
                        // would let through.
                        c.width = 0x40000001;
                        c.stride = 4;
                    },
                    BR_ERROR_BAD_STRIDE},
        DrawRefusal{"MisalignedPixels",
                    [](DrawCall& c, br_settings&) { c.pixels = static_cast<char*>(c.pixels) - 1; },
                    BR_ERROR_MISALIGNED},
        // 400 million pixels, beyond the image bound: refused before anything is drawn.
        DrawRefusal{"AreaBeyondTheImageBound",
                    [](DrawCall& c, br_settings&) {
                        // Static because the call keeps only a pointer to the rectangle and runs
                        // after this lambda has returned. The image itself stays 120 by 40, so it
                        // is the rectangle's area that is refused.
                        static constexpr br_rect huge{0, 0, 20000, 20000};
                        c.rect = &huge;
                    },
                    BR_ERROR_TOO_LARGE},
        DrawRefusal{"TextBeyondTheLimit",
                    [](DrawCall&, br_settings& s) { s.textLength = BR_MAX_TEXT_LENGTH + 1; }, BR_ERROR_TOO_LARGE}),
    [](const ::testing::TestParamInfo<DrawRefusal>& info) { return std::string(info.param.name); });

// A host image whose rows are longer than its width, with canary pixels in the padding.
struct HostImage {
    static constexpr std::int32_t padding = 3;

    // In the initialisers the names mean the parameters, not the members. An image of 250 by 60
    // gets (250 + 3) * 60 = 15,180 pixels, each starting as a canary.
    HostImage(std::int32_t width, std::int32_t height)
        : width(width), height(height), memory(static_cast<std::size_t>((width + padding) * height), canaryPixel) {}

    // In bytes, as br_draw takes it: a width of 250 gives 253 * 4 = 1012.
    [[nodiscard]] std::int32_t stride() const { return (width + padding) * 4; }
    // In pixels, unlike stride(), because it indexes the vector of 32-bit values.
    [[nodiscard]] std::size_t rowStart(std::int32_t y) const { return static_cast<std::size_t>(y * (width + padding)); }
    // Accepts x up to width + padding - 1, which is how paddingUntouched reads beyond the visible
    // row.
    [[nodiscard]] std::uint32_t at(std::int32_t x, std::int32_t y) const { return memory[rowStart(y) + x]; }
    [[nodiscard]] std::int32_t draw(br_renderer* renderer, const br_rect& rect, const br_settings& settings) {
        return br_draw(renderer, memory.data(), width, height, stride(), &rect, &settings);
    }
    // Catches a draw that takes the stride for the width, or lets a row run over its end.
    [[nodiscard]] bool paddingUntouched() const {
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = width; x < width + padding; ++x) {
                if (at(x, y) != canaryPixel) {
                    return false;
                }
            }
        }
        return true;
    }
    // Counts over the visible width only, leaving the padding out.
    [[nodiscard]] std::int32_t countInRow(std::int32_t y, std::uint32_t pixel) const {
        std::int32_t count = 0;
        for (std::int32_t x = 0; x < width; ++x) {
            count += at(x, y) == pixel ? 1 : 0;
        }
        return count;
    }

    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint32_t> memory;
};

// The same draw made through the C++ interface into an image of its own.
RasterImage drawnThroughCxx(std::int32_t symbology, std::string_view text, const Rect& rect) {
    // Sized by the right and bottom edges, so the rectangle has to start at 0, 0 for the image to
    // match it.
    RasterImage image(rect.right, rect.bottom);
    // Draws into the image, which is declared first and therefore outlives the surface.
    RasterSurface surface(image);
    BarcodeSettings settings;
    settings.symbology = symbology;
    settings.backColor = 0xFFFFFF;
    settings.text = text;
    BarcodeRenderer renderer;
    renderer.draw(&surface, &rect, &settings);
    return image;
}

TEST(HostApiDraw, DrawsIntoTheHostsRowsWhatTheRendererDraws) {
    const RendererHandle renderer = makeRenderer();
    HostImage image(250, 60);
    // Cut to eleven characters and the letter made a digit: the text written back
    // differs from the one that went in.
    constexpr std::string_view text = "1234567890A1";

    // An assertion that stops the test, since comparing rows after a failed draw would only add
    // noise.
    ASSERT_EQ(image.draw(renderer.get(), br_rect{0, 0, 250, 60}, settingsFor(BR_UPC_A, text)), BR_OK);

    RasterImage expected = drawnThroughCxx(BR_UPC_A, text, Rect{0, 0, 250, 60});
    const PixelView view = expected.view();
    for (std::int32_t y = 0; y < image.height; ++y) {
        // Compared row by row because the two images space their rows differently: the host's rows
        // start 253 pixels apart, and the view knows where its own begin.
        ASSERT_TRUE(std::equal(view.row(y), view.row(y) + view.width, &image.memory[image.rowStart(y)])) << "row " << y;
    }
    // Two blank images would also agree row for row. The middle row crosses the bars, so it must
    // hold a good number of black pixels.
    EXPECT_GT(image.countInRow(image.height / 2, opaqueBlack), 50);
    EXPECT_TRUE(image.paddingUntouched());
    // The twelfth character is cut, leaving 1234567890A, and the A becomes 0.
    EXPECT_EQ(rendererText(renderer.get()), "12345678900");
}

TEST(HostApiDraw, PixelsAreStoredAsRedGreenBlueAlphaBytes) {
    const RendererHandle renderer = makeRenderer();
    HostImage image(10, 10);
    br_settings settings = settingsFor(99, "");  // no symbol: the background alone
    // Blue is 0x33, green 0x22 and red 0x11. Three different values make a swapped channel
    // visible.
    settings.backColor = 0x00332211;             // 0x00BBGGRR

    ASSERT_EQ(image.draw(renderer.get(), br_rect{0, 0, 10, 10}, settings), BR_OK);

    unsigned char bytes[4];
    // Copying the bytes out shows their order in memory, which reading the pixel as a number would
    // make depend on the machine.
    std::memcpy(bytes, image.memory.data(), sizeof bytes);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x33);
    // The alpha byte is full although the top byte of the colour given was zero.
    EXPECT_EQ(bytes[3], 0xFF);
}

// The buffer is exactly as large as the host says, so AddressSanitizer sees any write
// beyond it.
TEST(HostApiDraw, RectLargerThanTheBufferIsClipped) {
    constexpr std::int32_t width = 40;
    constexpr std::int32_t height = 20;
    std::vector<std::uint32_t> pixels(width * height, canaryPixel);
    const RendererHandle renderer = makeRenderer();
    // Reaches past the buffer on all four sides: it spans 260 by 65 pixels around an image of 40
    // by 20.
    const br_rect rect{-10, -5, 250, 60};
    const br_settings settings = settingsFor(BR_UPC_A, upcAText);

    ASSERT_EQ(br_draw(renderer.get(), pixels.data(), width, height, width * 4, &rect, &settings), BR_OK);

    // The rectangle covers the whole image, so each pixel has to become background or bar. A
    // canary left over would mean that clipping cut away too much.
    EXPECT_TRUE(std::none_of(pixels.begin(), pixels.end(), [](std::uint32_t pixel) { return pixel == canaryPixel; }));
}

// Zero width and height are a valid request, not an error, and a stride of 0 is enough for rows
// without pixels.
TEST(HostApiDraw, EmptyImageDrawsNothing) {
    const RendererHandle renderer = makeRenderer();
    // A real pixel gives the call a non-null pointer, and would show a write into an image that
    // has no room for one.
    std::uint32_t pixel = canaryPixel;
    const br_rect rect{0, 0, 250, 60};
    const br_settings settings = settingsFor(BR_UPC_A, upcAText);

    EXPECT_EQ(br_draw(renderer.get(), &pixel, 0, 0, 0, &rect, &settings), BR_OK);
    EXPECT_EQ(pixel, canaryPixel);
}

// Texts go in and come out with their length, so a 0x00 byte is just another byte.
TEST(HostApiText, BytesAfterAZeroByteAreKept) {
    const RendererHandle renderer = makeRenderer();
    HostImage image(200, 60);
    // The explicit length matters: built from the literal alone, the view would end at the zero
    // byte and hold just the A.
    constexpr std::string_view text("A\0B", 3);

    ASSERT_EQ(image.draw(renderer.get(), br_rect{0, 0, 200, 60}, settingsFor(BR_CODE_39, text)), BR_OK);

    EXPECT_EQ(rendererText(renderer.get()), text);
    // With all three bytes the zero byte counts and is no Code 39 character; with length 1 just
    // the A is judged. The draw above accepted the same text, as drawing does not depend on this
    // check.
    EXPECT_EQ(br_is_valid_text(text.data(), 3, BR_CODE_39), 0);
    EXPECT_EQ(br_is_valid_text(text.data(), 1, BR_CODE_39), 1);
}

// One entry point that writes a text into a caller's buffer.
struct TextWriter {
    const char* name;
    // Has the parameters of br_renderer_text, so that function fits in directly. The other entry
    // points are wrapped in lambdas that fix their extra arguments.
    std::function<std::int32_t(const br_renderer*, char*, std::int32_t)> write;
    // At most 63 bytes, because the exact-size test needs this and a terminator within the
    // fixture's 64-byte buffer.
    std::string_view expected;
};

void PrintTo(const TextWriter& writer, std::ostream* out) { *out << writer.name; }

// Runs the buffer protocol shared by the text functions against each entry point in turn.
// GoogleTest builds a new fixture for each test, so the renderer is fresh and the buffer is all
// canary bytes at the start.
class TextOutputTest : public ::testing::TestWithParam<TextWriter> {
protected:
    [[nodiscard]] std::int32_t write(char* out, std::int32_t size) const {
        return GetParam().write(renderer.get(), out, size);
    }
    [[nodiscard]] std::int32_t expectedLength() const { return static_cast<std::int32_t>(GetParam().expected.size()); }

    RendererHandle renderer = makeRenderer();
    std::string buffer = std::string(64, canaryByte);
};

// A null pointer together with size 0 is the query. Neither half is enough alone, as the refusal
// test below shows.
TEST_P(TextOutputTest, SizeQueryTellsTheLengthAndWritesNothing) {
    EXPECT_EQ(write(nullptr, 0), expectedLength());
}

TEST_P(TextOutputTest, ExactBufferGetsTextAndTerminator) {
    // The smallest size that must be accepted. For "Code 39" it is 8: seven characters and the
    // terminator.
    const std::int32_t size = expectedLength() + 1;

    ASSERT_EQ(write(buffer.data(), size), expectedLength());

    EXPECT_EQ(std::string_view(buffer.data(), GetParam().expected.size()), GetParam().expected);
    EXPECT_EQ(buffer[GetParam().expected.size()], '\0');
    // What lies behind the terminator keeps its canary bytes: with "Code 39" those are the last 56
    // of 64.
    EXPECT_EQ(buffer.substr(static_cast<std::size_t>(size)), std::string(buffer.size() - size, canaryByte));
}

TEST_P(TextOutputTest, RefusedBuffersAreLeftAsTheyWere) {
    const std::string before = buffer;
    // The size equals the length of the text, one byte short because the terminator has no place.
    // The function refuses and does not cut the text.
    EXPECT_EQ(write(buffer.data(), expectedLength()), BR_ERROR_BUFFER_TOO_SMALL);
    // Size 0 with a real pointer is taken for a buffer that is too small, not for a size query.
    EXPECT_EQ(write(buffer.data(), 0), BR_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(write(buffer.data(), -1), BR_ERROR_NEGATIVE_SIZE);
    // A null pointer that claims to have room is an error, again not a query.
    EXPECT_EQ(write(nullptr, 16), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(buffer, before);
}

// The expected texts of "RendererText" and "DefaultText" are the same because a newly made
// renderer holds the UPC-A default text.
INSTANTIATE_TEST_SUITE_P(
    HostApi, TextOutputTest,
    ::testing::Values(
        TextWriter{"RendererText", br_renderer_text, "03600029145"},
        TextWriter{"SymbologyName",
                   [](const br_renderer* r, char* out, std::int32_t size) {
                       return br_symbology_name(r, BR_CODE_39, out, size);
                   },
                   "Code 39"},
        TextWriter{"DefaultText",
                   [](const br_renderer* r, char* out, std::int32_t size) {
                       return br_default_text(r, BR_UPC_A, out, size);
                   },
                   "03600029145"},
        TextWriter{"IncrementText",
                   [](const br_renderer*, char* out, std::int32_t size) {
                       // Adding 1 to eleven nines carries out of the top digit. The result wraps
                       // to zeros and keeps its eleven digits.
                       return br_increment_text("99999999999", 11, 1, BR_UPC_A, out, size);
                   },
                   "00000000000"},
        TextWriter{"ShortName",
                   [](const br_renderer*, char* out, std::int32_t size) {
                       return br_symbology_short_name(BR_EAN_13, out, size);
                   },
                   "ean13"},
        // Data and printed characters of the same length: the size query's longer one is
        // both.
        TextWriter{"EncodedDataThroughARenderer",
                   [](const br_renderer* r, char* out, std::int32_t size) {
                       return br_encoded_data(r, BR_EAN_13, "400638133393", 12, out, size, nullptr, 0);
                   },
                   "4006381333931"},
        TextWriter{"EncodedDataWithoutARenderer",
                   [](const br_renderer*, char* out, std::int32_t size) {
                       return br_encoded_data(nullptr, BR_UPC_A, "03600029145", 11, out, size, nullptr, 0);
                   },
                   "036000291452"},
        TextWriter{"LastMessage",
                   [](const br_renderer* r, char* out, std::int32_t size) {
                       char name[32];
                       // Provokes the message on each write, so the test does not rely on what an
                       // earlier one left behind.
                       EXPECT_EQ(br_symbology_name(r, 99, name, sizeof name), BR_ERROR_BAD_INDEX);
                       return br_last_message(out, size);
                   },
                   badSymbologyMessage}),
    [](const ::testing::TestParamInfo<TextWriter>& info) { return std::string(info.param.name); });

// The size passed is ample and the index 0 exists, so the null renderer is the one thing to object
// to.
TEST(HostApiText, EntryPointsRefuseANullRenderer) {
    char out[32] = "unchanged";
    EXPECT_EQ(br_renderer_text(nullptr, out, sizeof out), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_symbology_name(nullptr, 0, out, sizeof out), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_default_text(nullptr, 0, out, sizeof out), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_symbology_count(nullptr), BR_ERROR_NULL_POINTER);
    EXPECT_STREQ(out, "unchanged");
    // Destroying null has to be harmless, as free is; the test passes by getting past it.
    br_renderer_destroy(nullptr);
}

TEST(HostApiText, InputTextsAreChecked) {
    char out[32] = "unchanged";
    EXPECT_EQ(br_is_valid_text(nullptr, 1, BR_UPC_A), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_is_valid_text("1", -1, BR_UPC_A), BR_ERROR_NEGATIVE_SIZE);
    EXPECT_EQ(br_increment_text(nullptr, 1, 1, BR_UPC_A, out, sizeof out), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_increment_text("1", -1, 1, BR_UPC_A, out, sizeof out), BR_ERROR_NEGATIVE_SIZE);
    // Checked before the successful call below, which writes to the same buffer.
    EXPECT_STREQ(out, "unchanged");

    // NULL with length 0 is the empty text.
    EXPECT_EQ(br_is_valid_text(nullptr, 0, BR_INTERLEAVED_2_OF_5), 1);
    // The rule for UPC-A wants digits, so the empty text fails it, while Interleaved 2 of 5 has
    // just accepted the same input.
    EXPECT_EQ(br_is_valid_text(nullptr, 0, BR_UPC_A), 0);
    // The empty text counts as zero; adding 5 and padding to the twelve digits of EAN-13 gives the
    // text checked next. The result 12 leaves out the terminator.
    EXPECT_EQ(br_increment_text(nullptr, 0, 5, BR_EAN_13, out, sizeof out), 12);
    EXPECT_STREQ(out, "000000000005");
}

// Collects messages for a test. The C callback carries no object, so the address of this struct is
// registered as the context and cast back in record.
struct Shown {
    std::vector<std::string> messages;
    static void record(void* context, const char* message) {
        // Stores a copy as a string, so the pointer need not stay valid after the callback
        // returns.
        static_cast<Shown*>(context)->messages.emplace_back(message);
    }
};

// Routes messages into shown for the length of one test.
class HostApiCatalogue : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(br_set_message_handler(&Shown::record, &shown), BR_OK); }
    // The registered context points at a member of this fixture, so it has to be withdrawn before
    // the fixture is destroyed. Otherwise a later message would be written into dead memory.
    void TearDown() override { br_set_message_handler(nullptr, nullptr); }

    RendererHandle renderer = makeRenderer();
    Shown shown;
    char out[32] = "unchanged";
};

TEST_F(HostApiCatalogue, EveryIndexInRangeHasANameAndADefaultText) {
    // Stops here if the count is different, since the loop and the out-of-range tests below are
    // written for the numbers 0 to 10.
    ASSERT_EQ(br_symbology_count(renderer.get()), 11);
    for (std::int32_t index = 0; index < 11; ++index) {
        EXPECT_GT(br_symbology_name(renderer.get(), index, out, sizeof out), 0) << index;
        // A default text may be empty, unlike a name, hence the weaker comparison.
        EXPECT_GE(br_default_text(renderer.get(), index, out, sizeof out), 0) << index;
    }
    EXPECT_TRUE(shown.messages.empty());
}

TEST_F(HostApiCatalogue, NameOutOfRangeIsShownToTheHostsHandler) {
    // The first number past the end and the first below zero, the two places where a range check
    // is easily off by one.
    for (const std::int32_t index : {11, -1}) {
        EXPECT_EQ(br_symbology_name(renderer.get(), index, out, sizeof out), BR_ERROR_BAD_INDEX) << index;
    }
    // One message for each of the two refused calls, with nothing added and nothing merged.
    EXPECT_EQ(shown.messages, (std::vector<std::string>(2, std::string(badSymbologyMessage))));
    EXPECT_STREQ(out, "unchanged");
}

// The same numbers that NameOutOfRangeIsShownToTheHostsHandler uses, but here the status is the
// whole answer and the handler is not called.
TEST_F(HostApiCatalogue, DefaultTextOutOfRangeIsRefusedSilently) {
    for (const std::int32_t index : {11, -1}) {
        EXPECT_EQ(br_default_text(renderer.get(), index, out, sizeof out), BR_ERROR_BAD_INDEX) << index;
    }
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_STREQ(out, "unchanged");
}

TEST_F(HostApiCatalogue, TheDefaultHandlerKeepsTheMessageAndWritesNothing) {
    // Replaces the handler that SetUp installed, before the output is captured and the error is
    // provoked.
    ASSERT_EQ(br_set_message_handler(nullptr, nullptr), BR_OK);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();

    EXPECT_EQ(br_symbology_name(renderer.get(), 99, out, sizeof out), BR_ERROR_BAD_INDEX);

    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // Shows that the fixture's handler really was out of use while the error happened.
    EXPECT_TRUE(shown.messages.empty());
    char message[64] = "";
    EXPECT_EQ(br_last_message(message, sizeof message), static_cast<std::int32_t>(badSymbologyMessage.size()));
    // Compares the characters, not addresses, because badSymbologyMessage is not a plain character
    // pointer.
    EXPECT_EQ(message, badSymbologyMessage);
}

// Each thread reads the message of its own calls, not one another thread showed since.
TEST_F(HostApiCatalogue, LastMessageIsTheCallingThreadsOwn) {
    std::string seenElsewhere = "unset";
    // Started and joined in one statement, so this thread has ended before the string is touched
    // again and needs no lock.
    std::thread([&seenElsewhere] {
        char message[64] = "unchanged";
        if (br_last_message(message, sizeof message) >= 0) {
            seenElsewhere = message;
        }
    }).join();
    // Leaves a message on the main thread between the two readers, so that the second one would
    // see it if the message were shared.
    EXPECT_EQ(br_symbology_name(renderer.get(), 11, out, sizeof out), BR_ERROR_BAD_INDEX);
    std::thread([&seenElsewhere] {
        char message[64] = "unchanged";
        if (br_last_message(message, sizeof message) >= 0) {
            seenElsewhere += "|" + std::string(message);
        }
    }).join();

    // The first thread replaced "unset" by an empty text and the second added the bar and another
    // empty text. Any message, or a failed read, would leave something else.
    EXPECT_EQ(seenElsewhere, "|");
    char message[64] = "";
    EXPECT_GT(br_last_message(message, sizeof message), 0);
    EXPECT_EQ(message, badSymbologyMessage);
}

// --- Status sentences -----------------------------------------------------------------

TEST(HostApiStatusMessage, EveryStatusHasASentenceOfItsOwn) {
    const std::vector<std::int32_t> statuses = {
        BR_OK,         BR_ERROR_NULL_POINTER, BR_ERROR_NEGATIVE_SIZE, BR_ERROR_BUFFER_TOO_SMALL,
        BR_ERROR_BAD_STRIDE, BR_ERROR_MISALIGNED, BR_ERROR_BAD_INDEX, BR_ERROR_INTERNAL,
        BR_ERROR_TOO_LARGE, BR_ERROR_BUSY, BR_ERROR_OUT_OF_RANGE, BR_ERROR_NO_SYMBOL, BR_ERROR_TEXT_REFUSED};
    // The sentence for a number that is not a status. The loop checks that none of the thirteen
    // real ones falls back to it.
    const std::string unknown = br_status_message(-13);
    std::vector<std::string> sentences;
    for (const std::int32_t status : statuses) {
        const char* sentence = br_status_message(status);
        // Has to stop the test, because strlen and the string built below would read through a
        // null pointer.
        ASSERT_NE(sentence, nullptr) << status;
        EXPECT_GT(std::strlen(sentence), 5u) << status;
        EXPECT_NE(sentence, unknown) << status;
        sentences.emplace_back(sentence);
    }
    // Sorting brings equal sentences next to each other, which is what adjacent_find needs to find
    // a pair.
    std::sort(sentences.begin(), sentences.end());
    EXPECT_EQ(std::adjacent_find(sentences.begin(), sentences.end()), sentences.end()) << "two statuses share one";
    // Positive numbers guard against the sign being ignored, and the two extremes against a lookup
    // that computes an index: INT32_MIN cannot even be negated in 32 bits.
    for (const std::int32_t other : {1, 12, -1000, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(br_status_message(other), unknown) << other;
    }
    EXPECT_STREQ(br_status_message(BR_ERROR_BAD_INDEX), "the symbology number is not in the catalogue");
}

// --- Symbol sizes -------------------------------------------------------------------

constexpr ColorRef sizeTestBar = 0x0000FF;

// What the renderer makes of a rectangle: whether it enlarged it, and the module width
// it drew at (the narrowest side of a bar's fill, as every symbol has a bar one module
// wide and a matrix's rows are one module high; 0 when nothing was drawn).
struct DrawnAt {
    bool enlarged = false;
    std::int32_t module = 0;
};

// Measures by drawing: the calls are recorded and the answer is read from the log, so the sizes
// br_symbol_size promises are checked against the renderer's behaviour and not against a second
// formula.
DrawnAt drawnAt(std::int32_t symbology, std::string_view text, std::int32_t width, std::int32_t height) {
    RecordingSurface target;
    BarcodeSettings settings;
    settings.symbology = symbology;
    settings.barColor = sizeTestBar;
    settings.backColor = 0xFFFFFF;
    settings.text = text;
    const Rect rect{0, 0, width, height};
    const auto renderer = std::make_unique<BarcodeRenderer>();
    renderer->draw(&target, &rect, &settings);

    DrawnAt drawn;
    const std::vector<SurfaceCall> areas = target.log().ofKind(SurfaceCall::Kind::CreateCompatibleSurface);
    // The renderer asks for an intermediate surface of the size it really draws at. Any other size
    // than the one given means it enlarged the rectangle, and a draw without such a surface counts
    // the same.
    drawn.enlarged = areas.empty() || areas.front().width != width || areas.front().height != height;
    for (const SurfaceCall& fill : target.log().ofKind(SurfaceCall::Kind::FillRect)) {
        if (fill.color == sizeTestBar) {
            // The smaller side works for both kinds of symbol: a bar of 2 by 18 gives 2 from its
            // width, and a matrix run of 28 by 4 gives 4 from its height.
            const std::int32_t side = std::min(fill.width, fill.height);
            // Zero stands for no bar seen yet, so the first one sets the value and the rest can
            // only lower it. Bars 6, 2 and 4 wide end at 2.
            drawn.module = drawn.module == 0 ? side : std::min(drawn.module, side);
        }
    }
    return drawn;
}

struct SizeCase {
    std::int32_t symbology;
    std::string text;
};

// Cuts the text to 40 characters, because some cases are hundreds of bytes long and would drown
// the failure message; the full size is printed beside it.
void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << "symbology " << c.symbology << ", text '" << c.text.substr(0, 40) << "' (" << c.text.size() << " bytes)";
}

// Every symbology's sample and texts at the edges of its rules: empty, padded, cut,
// odd lengths, Codabar with and without its own start and stop (the encoder's make its
// symbol wider than the rule's minimum), QR Code texts of several versions.
std::vector<SizeCase> symbolSizeCases() {
    // Needs an entry for each symbology number below kSymbologyCount, as the loop below looks it
    // up with at(), which throws for a missing key.
    const std::map<std::int32_t, std::vector<std::string>> edges = {
        {BR_UPC_A, {"1", "1234567890123456"}},
        {BR_UPC_E, {"", "12345678"}},
        {BR_EAN_13, {"4006381333931"}},
        {BR_EAN_8, {"12345670"}},
        {BR_INTERLEAVED_2_OF_5, {"", "1", "123", "12345678901234567890"}},
        {BR_CODE_39, {"", "A", "CODE 39 WITH A LONGER TEXT"}},
        {BR_PREFIXED_EAN_13, {"2"}},
        {BR_QR_CODE, {"a", std::string(100, 'q'), std::string(600, '7')}},
        {BR_CODE_11, {"", "1", "0123-4567-89"}},
        {BR_CODABAR, {"", "1", "A1B", "12345", "a0123456789012345678901234567890d", std::string(30, '5')}},
        {BR_MSI, {"", "1", "1234567890"}},
    };
    std::vector<SizeCase> cases;
    const BarcodeRenderer renderer;
    for (std::int32_t symbology = 0; symbology < kSymbologyCount; ++symbology) {
        std::string sample;
        renderer.defaultText(sample, symbology);
        // The renderer's own default text comes first, then the edge cases, so each symbology has
        // at least one case even with an empty list.
        cases.push_back({symbology, sample});
        for (const std::string& text : edges.at(symbology)) {
            cases.push_back({symbology, text});
        }
    }
    return cases;
}

class SymbolSizeTest : public ::testing::TestWithParam<SizeCase> {};

// The size is the smallest: the renderer draws it at the module width asked for, and
// takes away a module's pixel from either side.
TEST_P(SymbolSizeTest, DrawsAtTheModuleWidthAndNoPixelLess) {
    const auto& [symbology, text] = GetParam();
    // The catalogue marks a symbology that draws nothing by giving it no short name.
    const bool hasSymbol = !symbologyRecord(static_cast<Symbology>(symbology)).shortName.empty();
    // Empty when the renderer keeps no minimum for this symbology. The rule knows just the length
    // of the text, while the encoder's symbol may come out wider.
    const std::optional<MinimumSize> rule = minimumSize(symbology, text.size());
    // A rule whose minimum is positive enlarges a rectangle too low for its width.
    const bool ruleEnlargesHeight = rule && rule->width >= 1;
    const auto length = static_cast<std::int32_t>(text.size());

    for (const std::int32_t module : {1, 2, 3, 4, 7}) {
        SCOPED_TRACE("module width " + std::to_string(module));
        // Preset to a value no size can have, so that an untouched output shows.
        std::int32_t width = -1;
        std::int32_t height = -1;
        const std::int32_t status = br_symbol_size(symbology, text.data(), length, module, &width, &height);
        if (!hasSymbol) {
            EXPECT_EQ(status, BR_ERROR_NO_SYMBOL);
            EXPECT_EQ(width, -1);
            // Nothing can be drawn for this symbology, so the measurements below do not apply.
            continue;
        }
        ASSERT_EQ(status, BR_OK);

        // The size must be accepted as it is, and the narrowest bar must come out at the width
        // asked for. A size too generous would show a wider bar, one too tight an enlargement or a
        // narrower bar.
        const DrawnAt exact = drawnAt(symbology, text, width, height);
        EXPECT_FALSE(exact.enlarged) << width << "x" << height;
        EXPECT_EQ(exact.module, module) << width << "x" << height;

        // With a positive minimum the renderer answers one missing row by enlarging. Without one
        // the symbol has to fit, so its modules shrink.
        const DrawnAt lower = drawnAt(symbology, text, width, height - 1);
        if (ruleEnlargesHeight) {
            EXPECT_TRUE(lower.enlarged) << "one pixel lower";
        } else {
            EXPECT_FALSE(lower.enlarged) << "one pixel lower";
            EXPECT_LT(lower.module, module) << "one pixel lower";
        }

        const DrawnAt narrower = drawnAt(symbology, text, width - 1, height);
        // One pixel less no longer holds this module width, but the next smaller one still fits.
        // EAN-13 at 3 is 327 wide; 326 divided by its 109 modules gives 2.
        if (module > 1) {
            EXPECT_FALSE(narrower.enlarged) << "one pixel narrower";
            EXPECT_EQ(narrower.module, module - 1) << "one pixel narrower";
        } else if (rule && rule->width == width) {
            EXPECT_TRUE(narrower.enlarged) << "one pixel narrower than the rule's minimum";
        } else {
            // Beyond the rule's minimum, or without a rule: nothing to enlarge to, and no
            // whole pixel per module.
            EXPECT_FALSE(narrower.enlarged) << "one pixel narrower";
            // Codabar "1" is such a case: it needs 31 pixels while the rule asks for 10, so 30
            // pass the rule but leave less than one pixel for each module, and nothing is drawn.
            EXPECT_EQ(narrower.module, 0) << "one pixel narrower";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HostApi, SymbolSizeTest, ::testing::ValuesIn(symbolSizeCases()));

TEST(HostApiSymbolSize, ScalesWithTheModuleWidth) {
    std::int32_t width = 0;
    std::int32_t height = 0;
    ASSERT_EQ(br_symbol_size(BR_EAN_13, "400638133393", 12, 1, &width, &height), BR_OK);
    // 95 modules between 7 on either side for the digits outside the guards; 18 pixels
    // of height per pixel of module width.
    EXPECT_EQ(width, 109);
    // The height follows the module width and not the text, so it grows to 4 * 18 = 72 in the next
    // call.
    EXPECT_EQ(height, 18);
    ASSERT_EQ(br_symbol_size(BR_EAN_13, "400638133393", 12, 4, &width, &height), BR_OK);
    EXPECT_EQ(width, 436);
    EXPECT_EQ(height, 72);
    // 8 characters with start and stop, 13 modules each less the last gap, 22 pixels of
    // height per pixel of module width.
    ASSERT_EQ(br_symbol_size(BR_CODE_39, "ABCDEF", 6, 3, &width, &height), BR_OK);
    // Six characters and two for start and stop make 8 * 13 - 1 = 103 modules, 309 pixels at width
    // 3.
    EXPECT_EQ(width, 3 * 103);
    EXPECT_EQ(height, 66);
    // A version 1 QR Code: 21 modules and 4 of quiet zone on each side, square.
    ASSERT_EQ(br_symbol_size(BR_QR_CODE, "a", 1, 4, &width, &height), BR_OK);
    // 21 + 2 * 4 = 29 modules, so both sides come to 116 pixels.
    EXPECT_EQ(width, 4 * 29);
    EXPECT_EQ(height, 4 * 29);
    // Codabar "1" is drawn as A1B, 31 modules, wider than the 10 the rule asks for one
    // character; the renderer asks 22 pixels of height per 10 of them.
    ASSERT_EQ(br_symbol_size(BR_CODABAR, "1", 1, 1, &width, &height), BR_OK);
    EXPECT_EQ(width, 31);
    // 31 holds three whole tens, and 3 * 22 = 66.
    EXPECT_EQ(height, 66);
}

// The arguments of one br_symbol_size call with a single fault. The text is a bare pointer so that
// it can be null, and what it points at must live as long as the tests.
struct SizeRefusal {
    const char* name;
    std::int32_t symbology;
    const char* text;
    std::int32_t length;
    std::int32_t module;
    bool nullWidth;
    bool nullHeight;
    std::int32_t expected;
};

void PrintTo(const SizeRefusal& refusal, std::ostream* out) { *out << refusal.name; }

class SymbolSizeRefusalTest : public ::testing::TestWithParam<SizeRefusal> {};

TEST_P(SymbolSizeRefusalTest, GivesTheErrorAndLeavesTheSizeAlone) {
    const SizeRefusal& c = GetParam();
    // Not a possible size, so any write to the outputs is visible.
    std::int32_t width = -7;
    std::int32_t height = -7;
    // Each output can be made null on its own. The other one must then stay untouched too, which
    // the two checks below cover.
    EXPECT_EQ(br_symbol_size(c.symbology, c.text, c.length, c.module, c.nullWidth ? nullptr : &width,
                             c.nullHeight ? nullptr : &height),
              c.expected);
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -7);
}

// 2000 Code 39 characters: 26,025 modules, a 32-bit width only below 82,516 pixels per
// module; 22 pixels high per pixel of module width, within the image bound (64 Mi
// pixels) up to 10.
const std::string longCode39(2000, 'A');
// One byte more than a QR Code of 8-bit data holds at its error correction level.
const std::string beyondQrCode(2332, 'x');

// "WidthBeyond32Bits" asks for 26,025 * 100,000 = 2,602,500,000 pixels, above the largest 32-bit
// value. "BeyondTheImageBound" gives 286,275 by 242, or 69,278,550 pixels, against the 67,108,864
// allowed.
INSTANTIATE_TEST_SUITE_P(
    HostApi, SymbolSizeRefusalTest,
    ::testing::Values(
        SizeRefusal{"NullWidth", BR_EAN_13, "400638133393", 12, 3, true, false, BR_ERROR_NULL_POINTER},
        SizeRefusal{"NullHeight", BR_EAN_13, "400638133393", 12, 3, false, true, BR_ERROR_NULL_POINTER},
        SizeRefusal{"NullText", BR_EAN_13, nullptr, 12, 3, false, false, BR_ERROR_NULL_POINTER},
        SizeRefusal{"NegativeLength", BR_EAN_13, "400638133393", -1, 3, false, false, BR_ERROR_NEGATIVE_SIZE},
        SizeRefusal{"LengthBeyondTheLimit", BR_EAN_13, "400638133393", BR_MAX_TEXT_LENGTH + 1, 3, false, false,
                    BR_ERROR_TOO_LARGE},
        SizeRefusal{"ModuleWidthZero", BR_EAN_13, "400638133393", 12, 0, false, false, BR_ERROR_OUT_OF_RANGE},
        SizeRefusal{"ModuleWidthNegative", BR_EAN_13, "400638133393", 12, -3, false, false, BR_ERROR_OUT_OF_RANGE},
        SizeRefusal{"SymbologyBelowTheCatalogue", -1, "1", 1, 3, false, false, BR_ERROR_BAD_INDEX},
        SizeRefusal{"SymbologyBeyondTheCatalogue", 11, "1", 1, 3, false, false, BR_ERROR_BAD_INDEX},
        SizeRefusal{"EmptyQrCode", BR_QR_CODE, "", 0, 3, false, false, BR_ERROR_NO_SYMBOL},
        SizeRefusal{"TextNoQrCodeHolds", BR_QR_CODE, beyondQrCode.c_str(), 2332, 3, false, false, BR_ERROR_NO_SYMBOL},
        SizeRefusal{"WidthBeyond32Bits", BR_CODE_39, longCode39.c_str(), 2000, 100000, false, false,
                    BR_ERROR_TOO_LARGE},
        SizeRefusal{"BeyondTheImageBound", BR_CODE_39, longCode39.c_str(), 2000, 11, false, false,
                    BR_ERROR_TOO_LARGE},
        // A module width whose product with the rule's minimum wraps in 32 bits.
        SizeRefusal{"ModuleWidthThatWraps", BR_EAN_13, "400638133393", 12, 0x7FFFFFFF, false, false,
                    BR_ERROR_TOO_LARGE}),
    [](const ::testing::TestParamInfo<SizeRefusal>& info) { return std::string(info.param.name); });

TEST(HostApiSymbolSize, TheLargestSizeWithinTheBoundIsGiven) {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The other side of the bound: at 10 pixels per module the image is 260,250 by 220, or
    // 57,255,000 pixels, and still accepted.
    ASSERT_EQ(br_symbol_size(BR_CODE_39, longCode39.data(), 2000, 10, &width, &height), BR_OK);
    EXPECT_EQ(width, 260250);
    EXPECT_EQ(height, 220);
    EXPECT_TRUE(drawFitsBound(Rect{0, 0, width, height}, BR_CODE_39, 2000));
    // Scales both sides back to one pixel per module and up to 11, the first width refused. This
    // ties the limit of br_symbol_size to the check used for drawing.
    EXPECT_FALSE(drawFitsBound(Rect{0, 0, width / 10 * 11, height / 10 * 11}, BR_CODE_39, 2000));
}

// --- Short names, text problems, encoded data, face, version --------------------------

TEST(HostApiShortName, NamesTheToolKnowsLeadBackToTheirSymbology) {
    for (std::int32_t index = 0; index < kSymbologyCount; ++index) {
        char name[32] = "unchanged";
        const std::int32_t length = br_symbology_short_name(index, name, sizeof name);
        // The name is compared only after a successful call, since an error would leave
        // "unchanged" in the buffer.
        ASSERT_GE(length, 0) << index;
        EXPECT_EQ(length, static_cast<std::int32_t>(std::strlen(name)));
        if (length == 0) {
            // Only a symbology without a symbol has no name, and then no size either.
            std::int32_t width = 0;
            std::int32_t height = 0;
            EXPECT_EQ(br_symbol_size(index, "1", 1, 3, &width, &height), BR_ERROR_NO_SYMBOL) << index;
            continue;
        }
        // The round trip from number to name and back also fails if two symbologies share a name,
        // because the lookup could return just one of them.
        EXPECT_EQ(symbologyNamed(name), static_cast<Symbology>(index)) << name;
    }
    char out[16] = "unchanged";
    EXPECT_EQ(br_symbology_short_name(-1, out, sizeof out), BR_ERROR_BAD_INDEX);
    // The count itself is the first number outside the catalogue.
    EXPECT_EQ(br_symbology_short_name(kSymbologyCount, out, sizeof out), BR_ERROR_BAD_INDEX);
    EXPECT_STREQ(out, "unchanged");
}

struct ProblemCase {
    std::int32_t symbology;
    std::string text;
    std::int32_t kind;
    // Counted from 1. It is 0 where no single byte is at fault, as with a wrong length, a missing
    // prefix or a valid text.
    std::int32_t position;
    std::string reason;
};

void PrintTo(const ProblemCase& c, std::ostream* out) { *out << "symbology " << c.symbology << ", '" << c.text << "'"; }

class TextProblemTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(TextProblemTest, GivesKindPositionAndReason) {
    const ProblemCase& c = GetParam();
    std::int32_t position = -1;
    // Filled with canary bytes, so even the empty reason of a valid text passes only if the
    // function writes its terminator.
    std::string reason(BR_TEXT_PROBLEM_SIZE, canaryByte);
    EXPECT_EQ(br_text_problem(c.text.data(), static_cast<std::int32_t>(c.text.size()), c.symbology, &position,
                              reason.data(), BR_TEXT_PROBLEM_SIZE),
              c.kind);
    // For a valid text this is 0 and not the preset -1, so the position is written on success as
    // well.
    EXPECT_EQ(position, c.position);
    EXPECT_STREQ(reason.c_str(), c.reason.c_str());
    // Both functions have to judge the text alike. NoSymbolTextTest holds the texts for which they
    // differ.
    EXPECT_EQ(br_is_valid_text(c.text.data(), static_cast<std::int32_t>(c.text.size()), c.symbology),
              c.kind == BR_TEXT_VALID ? 1 : 0);

    // Kind and position alone, without a buffer.
    position = -1;
    // A null buffer of size 0 is still a complete call here: it returns the kind and not a length,
    // unlike the size queries of the other text functions.
    EXPECT_EQ(br_text_problem(c.text.data(), static_cast<std::int32_t>(c.text.size()), c.symbology, &position,
                              nullptr, 0),
              c.kind);
    EXPECT_EQ(position, c.position);
}

// The reason is the one barcode-render --check gives for the same text.
TEST_P(TextProblemTest, ReasonIsTheToolsCheck) {
    const ProblemCase& c = GetParam();
    const CommandResult check = runCommand(
        {BARCODE_RENDER_TOOL, "--check", "-s", std::to_string(c.symbology), "-t", c.text});
    if (c.kind == BR_TEXT_VALID) {
        EXPECT_EQ(check.exitCode, 0) << check.err;
        return;
    }
    EXPECT_EQ(check.exitCode, 1);
    // The separator in front and the line end behind make sure that the reason is the whole rest
    // of the line, not a part of a longer one.
    EXPECT_NE(check.err.find(": " + c.reason + "\n"), std::string::npos) << check.err;
}

// In "1234x678901" the x is the fifth character, hence position 5. A byte outside ASCII, such as
// 0xE9, is described by its value alone.
INSTANTIATE_TEST_SUITE_P(
    HostApi, TextProblemTest,
    ::testing::Values(
        ProblemCase{BR_EAN_13, "400638133393", BR_TEXT_VALID, 0, ""},
        ProblemCase{BR_EAN_13, "123", BR_TEXT_WRONG_LENGTH, 0, "expected 12 digits, got 3"},
        ProblemCase{BR_UPC_A, "1234x678901", BR_TEXT_BAD_CHARACTER, 5,
                    "character 'x' (0x78) at position 5 is not a digit"},
        ProblemCase{BR_CODE_39, "AB,C", BR_TEXT_BAD_CHARACTER, 3,
                    "character ',' (0x2C) at position 3 is not a Code 39 character"},
        ProblemCase{BR_INTERLEAVED_2_OF_5, "12\xE9", BR_TEXT_BAD_CHARACTER, 3, "byte 0xE9 at position 3 is not a digit"},
        ProblemCase{BR_PREFIXED_EAN_13, "301234567890", BR_TEXT_MISSING_PREFIX, 0, "must begin with 20"}));

// A text that passes the rule but that no symbol holds: br_text_problem says so in the
// words drawing refuses it with, while br_is_valid_text and br_draw keep their answers.
class NoSymbolTextTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(NoSymbolTextTest, IsAProblemThoughTheRuleAcceptsIt) {
    const ProblemCase& c = GetParam();
    const auto length = static_cast<std::int32_t>(c.text.size());
    std::int32_t position = -1;
    char reason[BR_TEXT_PROBLEM_SIZE] = "";
    EXPECT_EQ(br_text_problem(c.text.data(), length, c.symbology, &position, reason, sizeof reason), c.kind);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(reason, c.reason);
    // Stays 1 for each case in this suite: the rule for QR Code has no objection to length, so
    // only br_text_problem reports that nothing can be encoded.
    EXPECT_EQ(br_is_valid_text(c.text.data(), length, c.symbology), 1);
    const std::int32_t encoded = br_encoded_data(nullptr, c.symbology, c.text.data(), length, nullptr, 0, nullptr, 0);
    // Compares two conditions, so it fails in both directions: a problem reported for a text that
    // encodes, and a text that does not encode without a problem reported.
    EXPECT_EQ(encoded == BR_ERROR_NO_SYMBOL, c.kind == BR_TEXT_NO_SYMBOL) << encoded;

    const RendererHandle renderer = makeRenderer();
    std::vector<std::uint32_t> pixels(100 * 100);
    const br_rect rect{0, 0, 100, 100};
    br_settings settings{};
    settings.symbology = c.symbology;
    settings.text = c.text.data();
    settings.textLength = length;
    // Drawing succeeds even when there is no symbol to draw, so a host learns of it from
    // br_text_problem and not from this status.
    EXPECT_EQ(br_draw(renderer.get(), pixels.data(), 100, 100, 400, &rect, &settings), BR_OK);
}

TEST_P(NoSymbolTextTest, ReasonIsTheToolsRefusalToDraw) {
    const ProblemCase& c = GetParam();
    // The symbol is really drawn, with the image thrown away, since the refusal belongs to drawing
    // and not to --check.
    const CommandResult draw = runCommand(
        {BARCODE_RENDER_TOOL, "-s", std::to_string(c.symbology), "-t", c.text, "-o", "/dev/null"});
    if (c.kind == BR_TEXT_VALID) {
        EXPECT_EQ(draw.exitCode, 0) << draw.err;
        return;
    }
    EXPECT_EQ(draw.exitCode, 1);
    // The reason is followed by a semicolon, as the tool continues its sentence, where --check
    // ends the line.
    EXPECT_NE(draw.err.find(": " + c.reason + ";"), std::string::npos) << draw.err;
}

// 2331 and 2332 bytes lie on either side of the QR Code limit, and 0 and 1 on either side of the
// lower one.
INSTANTIATE_TEST_SUITE_P(
    HostApi, NoSymbolTextTest,
    ::testing::Values(ProblemCase{BR_QR_CODE, "", BR_TEXT_NO_SYMBOL, 0, "the text is empty; QR Code needs at least 1 byte"},
                      ProblemCase{BR_QR_CODE, std::string(2332, 'a'), BR_TEXT_NO_SYMBOL, 0,
                                  "the text of 2332 bytes is too long for QR Code, which holds at most 2331 bytes"},
                      ProblemCase{BR_QR_CODE, std::string(2331, 'a'), BR_TEXT_VALID, 0, ""},
                      ProblemCase{BR_QR_CODE, "a", BR_TEXT_VALID, 0, ""}));

// The longest reasons: a bad byte at the last position of the longest text, and the
// longest text counted against a fixed length.
TEST(HostApiTextProblem, EveryReasonFitsTheAdvertisedBuffer) {
    for (std::int32_t symbology = 0; symbology < kSymbologyCount; ++symbology) {
        // The byte 0xFF and the two printable characters are worded differently in a reason, so
        // both forms are tried at the longest position.
        for (const char last : {'\xFF', ',', '#'}) {
            std::string text(BR_MAX_TEXT_LENGTH, '1');
            text.back() = last;
            std::int32_t position = 0;
            char reason[BR_TEXT_PROBLEM_SIZE];
            const std::int32_t kind =
                br_text_problem(text.data(), BR_MAX_TEXT_LENGTH, symbology, &position, reason, sizeof reason);
            // A reason that did not fit would come back as an error code in place of a kind.
            EXPECT_GE(kind, BR_TEXT_VALID) << symbology;
            if (kind == BR_TEXT_BAD_CHARACTER) {
                // Positions start at 1, so that of the last byte equals the length of the text.
                EXPECT_EQ(position, BR_MAX_TEXT_LENGTH);
            }
        }
    }
}

TEST(HostApiTextProblem, RefusalsLeavePositionAndBufferAlone) {
    std::int32_t position = -1;
    char out[BR_TEXT_PROBLEM_SIZE] = "unchanged";
    EXPECT_EQ(br_text_problem("123", 3, BR_EAN_13, nullptr, out, sizeof out), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_text_problem(nullptr, 3, BR_EAN_13, &position, out, sizeof out), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_text_problem("123", -1, BR_EAN_13, &position, out, sizeof out), BR_ERROR_NEGATIVE_SIZE);
    EXPECT_EQ(br_text_problem("123", BR_MAX_TEXT_LENGTH + 1, BR_EAN_13, &position, out, sizeof out),
              BR_ERROR_TOO_LARGE);
    EXPECT_EQ(br_text_problem("123", 3, BR_EAN_13, &position, out, -1), BR_ERROR_NEGATIVE_SIZE);
    EXPECT_EQ(br_text_problem("123", 3, BR_EAN_13, &position, nullptr, 8), BR_ERROR_NULL_POINTER);
    // "expected 12 digits, got 3" takes 25 bytes and its terminator.
    EXPECT_EQ(br_text_problem("123", 3, BR_EAN_13, &position, out, 25), BR_ERROR_BUFFER_TOO_SMALL);
    // Checked ahead of the last call, which succeeds and writes both outputs. Even the buffer that
    // was a single byte short received nothing.
    EXPECT_EQ(position, -1);
    EXPECT_STREQ(out, "unchanged");
    EXPECT_EQ(br_text_problem("123", 3, BR_EAN_13, &position, out, 26), BR_TEXT_WRONG_LENGTH);
    EXPECT_STREQ(out, "expected 12 digits, got 3");
}

struct EncodedCase {
    std::int32_t symbology;
    std::string text;
    std::string data;
    // Empty for a symbology that prints no characters under its symbol, as with QR Code.
    std::string printed;
};

void PrintTo(const EncodedCase& c, std::ostream* out) { *out << "symbology " << c.symbology << ", '" << c.text << "'"; }

class EncodedDataTest : public ::testing::TestWithParam<EncodedCase> {};

// Sizes the buffers the way a host does: the size query, then two buffers of that much.
TEST_P(EncodedDataTest, DataWithCheckDigitAndPrintedCharacters) {
    const EncodedCase& c = GetParam();
    const auto length = static_cast<std::int32_t>(c.text.size());
    // The query returns the longer of the two texts, so one size serves both buffers. For Code 39
    // "code 39" the data has 7 characters and the printed text 9 with its asterisks, which gives
    // buffers of 10.
    const std::int32_t longest = br_encoded_data(nullptr, c.symbology, c.text.data(), length, nullptr, 0, nullptr, 0);
    EXPECT_EQ(longest, static_cast<std::int32_t>(std::max(c.data.size(), c.printed.size())));
    ASSERT_GE(longest, 0);
    std::string data(static_cast<std::size_t>(longest) + 1, canaryByte);
    std::string printed(static_cast<std::size_t>(longest) + 1, canaryByte);
    const RendererHandle renderer = makeRenderer();

    // With buffers given, the result is the length of the data alone, 7 in that example, and not
    // the longest of the two.
    EXPECT_EQ(br_encoded_data(renderer.get(), c.symbology, c.text.data(), length, data.data(), longest + 1,
                              printed.data(), longest + 1),
              static_cast<std::int32_t>(c.data.size()));

    EXPECT_EQ(data.substr(0, c.data.size()), c.data);
    EXPECT_EQ(data[c.data.size()], '\0');
    EXPECT_STREQ(printed.c_str(), c.printed.c_str());
    // What a draw of the text leaves in the renderer is untouched by the query.
    EXPECT_EQ(rendererText(renderer.get()), "03600029145");
}

// The EAN-13 check digit: the twelve digits weighted 1 and 3 in turn add up to 20 + 3 * 23 = 89,
// and 1 more makes a multiple of ten.
INSTANTIATE_TEST_SUITE_P(
    HostApi, EncodedDataTest,
    ::testing::Values(EncodedCase{BR_EAN_13, "400638133393", "4006381333931", "4006381333931"},
                      // The matching check digit given is taken off and put back.
                      EncodedCase{BR_EAN_13, "4006381333931", "4006381333931", "4006381333931"},
                      EncodedCase{BR_UPC_A, "03600029145", "036000291452", "036000291452"},
                      EncodedCase{BR_EAN_8, "9638507", "96385074", "96385074"},
                      EncodedCase{BR_CODE_39, "code 39", "CODE 39", "*CODE 39*"},
                      // Start and stop characters added, and read with the data.
                      EncodedCase{BR_CODABAR, "40156", "A40156B", "A40156B"},
                      EncodedCase{BR_QR_CODE, "https://example.com/qr", "https://example.com/qr", ""}));

TEST(HostApiEncodedData, RefusalsLeaveBothBuffersAlone) {
    const RendererHandle renderer = makeRenderer();
    char data[8] = "data";
    char printed[16] = "printed";
    const auto call = [&](std::int32_t symbology, const char* text, std::int32_t length, char* d, std::int32_t ds,
                          char* p, std::int32_t ps) {
        return br_encoded_data(renderer.get(), symbology, text, length, d, ds, p, ps);
    };
    // Data of 8 digits and its terminator need 9 bytes.
    EXPECT_EQ(call(BR_EAN_8, "9638507", 7, data, sizeof data, printed, sizeof printed), BR_ERROR_BUFFER_TOO_SMALL);
    // The same buffers swapped, so now the printed characters do not fit while the data does.
    // Neither may be filled in part, which the comparisons below confirm for both.
    EXPECT_EQ(call(BR_EAN_8, "9638507", 7, printed, sizeof printed, data, sizeof data), BR_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(call(BR_EAN_8, nullptr, 7, nullptr, 0, nullptr, 0), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(call(BR_EAN_8, "9638507", 7, nullptr, 4, nullptr, 0), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(call(BR_EAN_8, "9638507", 7, nullptr, 0, nullptr, 4), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(call(BR_EAN_8, "9638507", -1, nullptr, 0, nullptr, 0), BR_ERROR_NEGATIVE_SIZE);
    EXPECT_EQ(call(BR_EAN_8, "9638507", 7, data, -1, nullptr, 0), BR_ERROR_NEGATIVE_SIZE);
    EXPECT_EQ(call(BR_EAN_8, "9638507", 7, nullptr, 0, printed, -1), BR_ERROR_NEGATIVE_SIZE);
    EXPECT_EQ(call(BR_EAN_8, "9638507", BR_MAX_TEXT_LENGTH + 1, nullptr, 0, nullptr, 0), BR_ERROR_TOO_LARGE);
    // A size query still checks the symbology number.
    EXPECT_EQ(call(-1, "1", 1, nullptr, 0, nullptr, 0), BR_ERROR_BAD_INDEX);
    EXPECT_EQ(call(kSymbologyCount, "1", 1, nullptr, 0, nullptr, 0), BR_ERROR_BAD_INDEX);
    EXPECT_STREQ(data, "data");
    EXPECT_STREQ(printed, "printed");
    // The data alone fits where the printed characters are left out.
    EXPECT_EQ(call(BR_CODE_39, "A", 1, data, 2, nullptr, 0), 1);
    EXPECT_STREQ(data, "A");
    // Leaving out the data does not turn this into a size query: the result is 1, the length of
    // the data "A", although three printed characters were written.
    EXPECT_EQ(call(BR_CODE_39, "A", 1, nullptr, 0, printed, sizeof printed), 1);
    EXPECT_STREQ(printed, "*A*");
}

TEST(HostApiEncodedData, SymbologiesWithoutASymbolHaveNoData) {
    for (std::int32_t index = 0; index < kSymbologyCount; ++index) {
        char name[32];
        // Has to succeed, because the name is read below and the array is not initialised.
        ASSERT_GE(br_symbology_short_name(index, name, sizeof name), 0);
        const std::int32_t result = br_encoded_data(nullptr, index, "1", 1, nullptr, 0, nullptr, 0);
        // Holds in both directions. Other results, such as an error for a text the symbology
        // refuses, are allowed so long as they are not BR_ERROR_NO_SYMBOL.
        EXPECT_EQ(result == BR_ERROR_NO_SYMBOL, name[0] == '\0') << index << ": " << result;
    }
}

TEST(HostApiTextFace, NamesTheFaceTheTextIsDrawnWith) {
    const FaceReport face = reportFace(fontFace);
    std::int32_t kind = -1;
    char family[256] = "unchanged";
    const std::int32_t length = br_text_face(family, sizeof family, &kind);
    // Stops on a mismatch because the length is used as a buffer size further down.
    ASSERT_EQ(length, static_cast<std::int32_t>(face.family.size()));
    EXPECT_EQ(family, face.family);
    EXPECT_EQ(kind, face.kind == FaceReport::Kind::Requested  ? BR_FACE_REQUESTED
                    : face.kind == FaceReport::Kind::Fallback ? BR_FACE_FALLBACK
                                                              : BR_FACE_NONE);
    // The test machines install OCR-B.
    EXPECT_EQ(kind, BR_FACE_REQUESTED);

    kind = -1;
    // Restores the marker text, since the successful call above has overwritten it, so that the
    // refusals can be seen to write nothing.
    std::strcpy(family, "unchanged");
    EXPECT_EQ(br_text_face(family, sizeof family, nullptr), BR_ERROR_NULL_POINTER);
    // As large as the name without its terminator, so one byte short.
    EXPECT_EQ(br_text_face(family, length, &kind), BR_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(br_text_face(nullptr, 1, &kind), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_text_face(family, -1, &kind), BR_ERROR_NEGATIVE_SIZE);
    EXPECT_EQ(kind, -1);
    EXPECT_STREQ(family, "unchanged");
    // The size query needs a place for the kind just as a full call does; a null one was refused
    // above.
    EXPECT_EQ(br_text_face(nullptr, 0, &kind), length);
}

TEST(HostApiVersion, LibraryAndHeaderAgree) {
    char expected[32];
    // Builds the text from the numeric macros, so that the numbers, the string macro and the
    // compiled library are all held to one version. A header installed beside a different build of
    // the library would fail here.
    std::snprintf(expected, sizeof expected, "%d.%d.%d", BARCODERENDER_VERSION_MAJOR, BARCODERENDER_VERSION_MINOR,
                  BARCODERENDER_VERSION_PATCH);
    EXPECT_STREQ(br_version(), expected);
    EXPECT_STREQ(br_version(), BARCODERENDER_VERSION_STRING);
}

}  // namespace
}  // namespace barcode::testing
