/*
 * Tests the C interface that a host program calls: drawing into the host's pixel memory, passing
 * texts in and out, and the symbology catalogue with its message handler. Buffers are filled with
 * canary values first, so a test can tell which pixels or bytes a call has written. Refusals are
 * tested by taking a valid call and spoiling one aspect of it, then checking both the error code
 * and that nothing changed. Successful drawings are compared with the same drawing made through
 * the C++ classes. A RendererHandle owns each renderer and destroys it at the end of its scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/barcoderender.h"
#include "renderer/BarcodeRenderer.h"
#include "catalogue/TextConstants.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"

namespace barcode::testing {
namespace {

// The top byte is 0x5A, while drawn pixels carry an alpha of 0xFF there, so a drawn pixel cannot
// be taken for an untouched one.
constexpr std::uint32_t canaryPixel = 0x5A5A5A5Au;
constexpr char canaryByte = '#';
constexpr std::uint32_t opaqueBlack = 0xFF000000u;
constexpr std::string_view upcAText = "12345678901";

// Lets unique_ptr release the renderer through the C interface that created it, also when a fatal
// assertion leaves the test early.
struct RendererDeleter {
    void operator()(br_renderer* renderer) const noexcept { br_renderer_destroy(renderer); }
};
using RendererHandle = std::unique_ptr<br_renderer, RendererDeleter>;

RendererHandle makeRenderer() {
    RendererHandle renderer(br_renderer_create());
    EXPECT_NE(renderer, nullptr);
    return renderer;
}

// The settings only point at the characters of text, so these must outlive the call that uses the
// settings. Fields not set here stay zero, which makes the bars black.
br_settings settingsFor(std::int32_t symbology, std::string_view text) {
    br_settings settings{};
    settings.symbology = symbology;
    settings.backColor = 0xFFFFFF;
    settings.text = text.data();
    settings.textLength = static_cast<std::int32_t>(text.size());
    return settings;
}

// The renderer's text, read the way a host does: size query, then a buffer of that size.
std::string rendererText(const br_renderer* renderer) {
    // A null buffer with size 0 asks for the length, which does not include the terminator.
    const std::int32_t length = br_renderer_text(renderer, nullptr, 0);
    EXPECT_GE(length, 0);
    // An error code is negative and would become a huge size when cast, so it is raised to 0
    // first. The extra byte is for the terminator, which pop_back removes again.
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, canaryByte);
    EXPECT_EQ(br_renderer_text(renderer, text.data(), static_cast<std::int32_t>(text.size())), length);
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

    // Hands the fields over unchecked, since refusing bad values is the job of br_draw.
    [[nodiscard]] std::int32_t run() const { return br_draw(renderer, pixels, width, height, stride, rect, settings); }
};

// The spoil function changes a call that would otherwise succeed, so the expected error can come
// only from that change.
struct DrawRefusal {
    const char* name;
    std::function<void(DrawCall&, br_settings&)> spoil;
    std::int32_t expected;
};

void PrintTo(const DrawRefusal& refusal, std::ostream* out) { *out << refusal.name; }

class DrawRefusalTest : public ::testing::TestWithParam<DrawRefusal> {};

TEST_P(DrawRefusalTest, GivesTheErrorAndLeavesPixelsAndRendererAlone) {
    constexpr std::int32_t width = 120;
    constexpr std::int32_t height = 40;
    // One spare pixel at the front, so that a misaligned pointer still lies inside.
    std::vector<std::uint32_t> memory(width * height + 1, canaryPixel);
    const RendererHandle renderer = makeRenderer();
    const std::string textBefore = rendererText(renderer.get());
    const br_rect rect{0, 0, width, height};
    br_settings settings = settingsFor(BR_CODE_39, "HOST");
    // The image starts at the second element of memory. MisalignedPixels moves the pointer back by
    // one byte, which then still lies within the vector.
    DrawCall call{renderer.get(), memory.data() + 1, width, height, width * 4, &rect, &settings};

    // call.settings points at the same settings object, so a change made through either argument
    // reaches the call.
    GetParam().spoil(call, settings);

    EXPECT_EQ(call.run(), GetParam().expected);
    // The spare pixel in front is compared too, so a write just before the image is noticed as
    // well.
    EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](std::uint32_t pixel) { return pixel == canaryPixel; }));
    // A successful draw can replace the renderer's text; a refused one must not have taken over
    // "HOST".
    EXPECT_EQ(rendererText(renderer.get()), textBefore);
}

// NullTextWithLength leaves the length of "HOST" at 4, because a null text is an error only
// together with a length above 0. The stride cases miss the valid 480 bytes by one pixel less, by
// half a pixel more or by sign.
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
                        // With a width of 0 a row needs no bytes, yet a negative stride is still
                        // refused.
                        c.width = 0;
                        c.stride = -4;
                    },
                    BR_ERROR_BAD_STRIDE},
        DrawRefusal{"StrideOnePixelShort", [](DrawCall& c, br_settings&) { c.stride -= 4; }, BR_ERROR_BAD_STRIDE},
        DrawRefusal{"StrideNotWholePixels", [](DrawCall& c, br_settings&) { c.stride += 2; }, BR_ERROR_BAD_STRIDE},
        // width * 4 wraps to 0 and to 4 in 32 bits.
        DrawRefusal{"HugeWidthZeroStride",
                    [](DrawCall& c, br_settings&) {
                        c.width = 0x40000000;
                        c.stride = 0;
                    },
                    BR_ERROR_BAD_STRIDE},
        DrawRefusal{"HugeWidthOnePixelStride",
                    [](DrawCall& c, br_settings&) {
                        // The row needs 0x100000004 bytes, whose low 32 bits equal the stride of
                        // 4. A comparison made in 32 bits would therefore accept it.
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
                        // Static, because the call keeps the address and uses it after this
                        // function has returned.
                        static constexpr br_rect huge{0, 0, 20000, 20000};
                        c.rect = &huge;
                    },
                    BR_ERROR_TOO_LARGE},
        DrawRefusal{"TextBeyondTheLimit",
                    [](DrawCall&, br_settings& s) { s.textLength = BR_MAX_TEXT_LENGTH + 1; }, BR_ERROR_TOO_LARGE}),
    [](const ::testing::TestParamInfo<DrawRefusal>& info) { return std::string(info.param.name); });

// A host image whose rows are longer than its width, with canary pixels in the padding.
struct HostImage {
    // Counted in pixels: a width of 250 gives rows of 253 pixels, a stride of 1012 bytes.
    static constexpr std::int32_t padding = 3;

    HostImage(std::int32_t width, std::int32_t height)
        : width(width), height(height), memory(static_cast<std::size_t>((width + padding) * height), canaryPixel) {}

    [[nodiscard]] std::int32_t stride() const { return (width + padding) * 4; }
    // Rows are found by the padded width. Using width alone would drift by three pixels with each
    // row.
    [[nodiscard]] std::size_t rowStart(std::int32_t y) const { return static_cast<std::size_t>(y * (width + padding)); }
    [[nodiscard]] std::uint32_t at(std::int32_t x, std::int32_t y) const { return memory[rowStart(y) + x]; }
    [[nodiscard]] std::int32_t draw(br_renderer* renderer, const br_rect& rect, const br_settings& settings) {
        return br_draw(renderer, memory.data(), width, height, stride(), &rect, &settings);
    }
    // Writing a row too far to the right would change these pixels without leaving the vector, so
    // a memory checker would not notice it.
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
    // The image reaches from the origin to the right and bottom edge of rect, so its pixels match
    // the host's only when rect starts at (0, 0) and covers the host image.
    RasterImage image(rect.right, rect.bottom);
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

    ASSERT_EQ(image.draw(renderer.get(), br_rect{0, 0, 250, 60}, settingsFor(BR_UPC_A, text)), BR_OK);

    RasterImage expected = drawnThroughCxx(BR_UPC_A, text, Rect{0, 0, 250, 60});
    const PixelView view = expected.view();
    for (std::int32_t y = 0; y < image.height; ++y) {
        // Only the 250 visible pixels of each row are compared; the two images may have different
        // strides.
        ASSERT_TRUE(std::equal(view.row(y), view.row(y) + view.width, &image.memory[image.rowStart(y)])) << "row " << y;
    }
    // Two blank images would also be equal, so the middle row must hold a fair number of bar
    // pixels.
    EXPECT_GT(image.countInRow(image.height / 2, opaqueBlack), 50);
    EXPECT_TRUE(image.paddingUntouched());
    // "1234567890A1" is cut to "1234567890A", and the A then becomes 0.
    EXPECT_EQ(rendererText(renderer.get()), "12345678900");
}

TEST(HostApiDraw, PixelsAreStoredAsRedGreenBlueAlphaBytes) {
    const RendererHandle renderer = makeRenderer();
    HostImage image(10, 10);
    br_settings settings = settingsFor(99, "");  // no symbol: the background alone
    // The lowest byte is red, so red is 0x11, green 0x22 and blue 0x33. Three different values
    // reveal swapped channels.
    settings.backColor = 0x00332211;             // 0x00BBGGRR

    ASSERT_EQ(image.draw(renderer.get(), br_rect{0, 0, 10, 10}, settings), BR_OK);

    unsigned char bytes[4];
    // Copying the bytes shows their order in memory, which reading the pixel as a number would
    // hide.
    std::memcpy(bytes, image.memory.data(), sizeof bytes);
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x33);
    EXPECT_EQ(bytes[3], 0xFF);
}

// The buffer is exactly as large as the host says, so AddressSanitizer sees any write
// beyond it.
TEST(HostApiDraw, RectLargerThanTheBufferIsClipped) {
    constexpr std::int32_t width = 40;
    constexpr std::int32_t height = 20;
    std::vector<std::uint32_t> pixels(width * height, canaryPixel);
    const RendererHandle renderer = makeRenderer();
    // The rectangle starts left of and above the image and ends beyond it on the other sides. Its
    // background therefore covers the whole image, and no canary may remain.
    const br_rect rect{-10, -5, 250, 60};
    const br_settings settings = settingsFor(BR_UPC_A, upcAText);

    ASSERT_EQ(br_draw(renderer.get(), pixels.data(), width, height, width * 4, &rect, &settings), BR_OK);

    EXPECT_TRUE(std::none_of(pixels.begin(), pixels.end(), [](std::uint32_t pixel) { return pixel == canaryPixel; }));
}

TEST(HostApiDraw, EmptyImageDrawsNothing) {
    const RendererHandle renderer = makeRenderer();
    // A real address is passed so that the null check does not answer first; the sizes of 0 alone
    // must prevent a write.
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
    // The length is given because a string_view made from the literal alone would end at the zero
    // byte.
    constexpr std::string_view text("A\0B", 3);

    ASSERT_EQ(image.draw(renderer.get(), br_rect{0, 0, 200, 60}, settingsFor(BR_CODE_39, text)), BR_OK);

    EXPECT_EQ(rendererText(renderer.get()), text);
    // The zero byte is no Code 39 character, so the three bytes are invalid, while the first byte
    // alone is valid.
    EXPECT_EQ(br_is_valid_text(text.data(), 3, BR_CODE_39), 0);
    EXPECT_EQ(br_is_valid_text(text.data(), 1, BR_CODE_39), 1);
}

// One entry point that writes a text into a caller's buffer.
struct TextWriter {
    const char* name;
    std::function<std::int32_t(const br_renderer*, char*, std::int32_t)> write;
    std::string_view expected;
};

void PrintTo(const TextWriter& writer, std::ostream* out) { *out << writer.name; }

// A renderer and a canary-filled buffer are made anew for each test, so bytes written by one test
// cannot hide a missing write in another.
class TextOutputTest : public ::testing::TestWithParam<TextWriter> {
protected:
    [[nodiscard]] std::int32_t write(char* out, std::int32_t size) const {
        return GetParam().write(renderer.get(), out, size);
    }
    [[nodiscard]] std::int32_t expectedLength() const { return static_cast<std::int32_t>(GetParam().expected.size()); }

    RendererHandle renderer = makeRenderer();
    std::string buffer = std::string(64, canaryByte);
};

TEST_P(TextOutputTest, SizeQueryTellsTheLengthAndWritesNothing) {
    EXPECT_EQ(write(nullptr, 0), expectedLength());
}

// One byte more than the text is the smallest size accepted. The result still counts only the
// text, and the bytes after the terminator must keep their canaries.
TEST_P(TextOutputTest, ExactBufferGetsTextAndTerminator) {
    const std::int32_t size = expectedLength() + 1;

    ASSERT_EQ(write(buffer.data(), size), expectedLength());

    EXPECT_EQ(std::string_view(buffer.data(), GetParam().expected.size()), GetParam().expected);
    EXPECT_EQ(buffer[GetParam().expected.size()], '\0');
    EXPECT_EQ(buffer.substr(static_cast<std::size_t>(size)), std::string(buffer.size() - size, canaryByte));
}

// A size equal to the text length leaves no room for the terminator and is refused rather than
// filled with a shortened text. Size 0 is a length query only with a null pointer; with a real
// buffer it is an error.
TEST_P(TextOutputTest, RefusedBuffersAreLeftAsTheyWere) {
    const std::string before = buffer;
    EXPECT_EQ(write(buffer.data(), expectedLength()), BR_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(write(buffer.data(), 0), BR_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(write(buffer.data(), -1), BR_ERROR_NEGATIVE_SIZE);
    EXPECT_EQ(write(nullptr, 16), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(buffer, before);
}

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
                       // The sum 100000000000 has twelve digits, one more than the series holds,
                       // so its first digit is dropped and eleven zeros remain.
                       return br_increment_text("99999999999", 11, 1, BR_UPC_A, out, size);
                   },
                   "00000000000"}),
    [](const ::testing::TestParamInfo<TextWriter>& info) { return std::string(info.param.name); });

TEST(HostApiText, EntryPointsRefuseANullRenderer) {
    char out[32] = "unchanged";
    EXPECT_EQ(br_renderer_text(nullptr, out, sizeof out), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_symbology_name(nullptr, 0, out, sizeof out), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_default_text(nullptr, 0, out, sizeof out), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_symbology_count(nullptr), BR_ERROR_NULL_POINTER);
    EXPECT_STREQ(out, "unchanged");
    // Destroying null must do nothing; a crash here would fail the test although there is no value
    // to compare.
    br_renderer_destroy(nullptr);
}

// The output buffer is valid in these calls, so the errors can come only from the input text and
// its length.
TEST(HostApiText, InputTextsAreChecked) {
    char out[32] = "unchanged";
    EXPECT_EQ(br_is_valid_text(nullptr, 1, BR_UPC_A), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_is_valid_text("1", -1, BR_UPC_A), BR_ERROR_NEGATIVE_SIZE);
    EXPECT_EQ(br_increment_text(nullptr, 1, 1, BR_UPC_A, out, sizeof out), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_increment_text("1", -1, 1, BR_UPC_A, out, sizeof out), BR_ERROR_NEGATIVE_SIZE);
    EXPECT_STREQ(out, "unchanged");

    // NULL with length 0 is the empty text.
    EXPECT_EQ(br_is_valid_text(nullptr, 0, BR_INTERLEAVED_2_OF_5), 1);
    EXPECT_EQ(br_is_valid_text(nullptr, 0, BR_UPC_A), 0);
    // The empty text is first filled up to twelve digits and then counted on by 5. The result 12
    // is the length of the text, not the number reached.
    EXPECT_EQ(br_increment_text(nullptr, 0, 5, BR_EAN_13, out, sizeof out), 12);
    EXPECT_STREQ(out, "000000000005");
}

// Collects what the handler receives. The context pointer carries the object through the C
// callback, and each message is stored as a string of its own.
struct Shown {
    std::vector<std::string> messages;
    static void record(void* context, const char* message) {
        static_cast<Shown*>(context)->messages.emplace_back(message);
    }
};

class HostApiCatalogue : public ::testing::Test {
protected:
    // The handler is set without naming a renderer, so it stays in force beyond this test's own
    // renderer until it is replaced.
    void SetUp() override { ASSERT_EQ(br_set_message_handler(&Shown::record, &shown), BR_OK); }
    // Must run after each test: shown is destroyed with the fixture, and a handler left in place
    // would write to a dead object.
    void TearDown() override { br_set_message_handler(nullptr, nullptr); }

    RendererHandle renderer = makeRenderer();
    Shown shown;
    char out[32] = "unchanged";
};

TEST_F(HostApiCatalogue, EveryIndexInRangeHasANameAndADefaultText) {
    ASSERT_EQ(br_symbology_count(renderer.get()), 11);
    for (std::int32_t index = 0; index < 11; ++index) {
        EXPECT_GT(br_symbology_name(renderer.get(), index, out, sizeof out), 0) << index;
        // A symbology may have an empty default text, so 0 is accepted here, whereas a name must
        // have at least one character.
        EXPECT_GE(br_default_text(renderer.get(), index, out, sizeof out), 0) << index;
    }
    EXPECT_TRUE(shown.messages.empty());
}

TEST_F(HostApiCatalogue, NameOutOfRangeIsShownToTheHostsHandler) {
    // The eleven symbologies have indexes 0 to 10, so 11 and -1 are the nearest values outside.
    for (const std::int32_t index : {11, -1}) {
        EXPECT_EQ(br_symbology_name(renderer.get(), index, out, sizeof out), BR_ERROR_BAD_INDEX) << index;
    }
    // One message for each of the two refused indexes, both with the same wording.
    EXPECT_EQ(shown.messages, (std::vector<std::string>(2, std::string(badSymbologyMessage))));
    EXPECT_STREQ(out, "unchanged");
}

// Uses the same two indexes as the name test, but the caller learns of the error from the return
// value alone.
TEST_F(HostApiCatalogue, DefaultTextOutOfRangeIsRefusedSilently) {
    for (const std::int32_t index : {11, -1}) {
        EXPECT_EQ(br_default_text(renderer.get(), index, out, sizeof out), BR_ERROR_BAD_INDEX) << index;
    }
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_STREQ(out, "unchanged");
}

TEST_F(HostApiCatalogue, NullHandlerRestoresTheDefault) {
    // Replaces the handler that SetUp installed, so the message has to go to standard error, which
    // is captured from the next line on.
    ASSERT_EQ(br_set_message_handler(nullptr, nullptr), BR_OK);
    ::testing::internal::CaptureStderr();

    EXPECT_EQ(br_symbology_name(renderer.get(), 11, out, sizeof out), BR_ERROR_BAD_INDEX);

    // Searches for the message within the output, so the default handler may add text around it.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(badSymbologyMessage), std::string::npos);
    EXPECT_TRUE(shown.messages.empty());
}

}  // namespace
}  // namespace barcode::testing
