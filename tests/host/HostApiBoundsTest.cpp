// The C entry points given more than they take: texts longer than BR_MAX_TEXT_LENGTH
// and draws beyond the image bound are refused at once, with nothing read, allocated
// or changed.

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/CountingAllocator.h"
#include "host/barcoderender.h"
#include "renderer/BarcodeRenderer.h"
#include "fixtures/HostileInputs.h"
#include "fixtures/WrittenBackText.h"
#include "text/TextNumbering.h"

namespace barcode::testing {
namespace {

// Buffers are filled with these values before a call, so a write shows as a changed pixel or byte.
constexpr std::uint32_t canaryPixel = 0x5A5A5A5Au;
constexpr char canaryByte = '#';

struct RendererDeleter {
    void operator()(br_renderer* renderer) const noexcept { br_renderer_destroy(renderer); }
};
using RendererHandle = std::unique_ptr<br_renderer, RendererDeleter>;

// Asks for the length first, then reads into a buffer of that size. It may allocate, so the tests
// call it outside the stretch in which they count allocations.
std::string rendererText(const br_renderer* renderer) {
    const std::int32_t length = br_renderer_text(renderer, nullptr, 0);
    if (length < 0) {
        ADD_FAILURE() << "size query gave " << length;
        return {};
    }
    std::string text(static_cast<std::size_t>(length) + 1, canaryByte);
    // The capacity has to include the terminator, while the returned length leaves it out: 11
    // characters need a capacity of 12. The extra character is dropped afterwards.
    EXPECT_EQ(br_renderer_text(renderer, text.data(), length + 1), length);
    text.pop_back();
    return text;
}

// INT_MAX bytes of address space of which not one can be read: a text as long as an
// int32_t can say, which faults at the first byte an entry point looks at.
class UnreadableText {
public:
    static constexpr std::size_t size = INT_MAX;

    // PROT_NONE makes any access fault, so a call that reads the text ends the test program rather
    // than failing an expectation. MAP_NORESERVE keeps the two gigabytes from claiming swap space.
    UnreadableText() : bytes_(mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
    // A copy would unmap the same range a second time.
    UnreadableText(const UnreadableText&) = delete;
    UnreadableText& operator=(const UnreadableText&) = delete;
    ~UnreadableText() {
        if (bytes_ != MAP_FAILED) {
            munmap(bytes_, size);
        }
    }

    // mmap reports failure as MAP_FAILED, which is not null; it is turned into null here so the
    // test can check for it simply.
    [[nodiscard]] const char* data() const { return bytes_ == MAP_FAILED ? nullptr : static_cast<const char*>(bytes_); }

private:
    void* bytes_;
};

// What an oversized call could spoil: a renderer's text, a host image, an output buffer.
struct HostState {
    static constexpr std::int32_t width = 120;
    static constexpr std::int32_t height = 40;

    RendererHandle renderer{br_renderer_create()};
    // Written with a constructor call because braces would make a vector of two elements, the size
    // and the colour.
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(width * height, canaryPixel);
    std::string out = std::string(64, canaryByte);

    // Apart from the text and the symbology the arguments are in order: the rectangle matches the
    // image and the stride is four bytes a pixel. A refusal for size therefore comes from the text
    // length.
    [[nodiscard]] std::int32_t draw(std::int32_t symbology, const char* text, std::int32_t length) {
        br_settings settings{};
        settings.symbology = symbology;
        settings.backColor = 0xFFFFFF;
        settings.text = text;
        settings.textLength = length;
        const br_rect rect{0, 0, width, height};
        return br_draw(renderer.get(), pixels.data(), width, height, width * 4, &rect, &settings);
    }
    [[nodiscard]] std::int32_t outSize() const { return static_cast<std::int32_t>(out.size()); }
};

// Wraps entry points with different signatures as one function pointer, so a single test body
// serves them all. The lambdas in the table convert to it because they capture nothing.
struct OversizedCall {
    const char* name;
    std::int32_t (*call)(HostState& state, const char* text, std::int32_t length);
};

void PrintTo(const OversizedCall& call, std::ostream* out) { *out << call.name; }

class OversizedTextTest : public ::testing::TestWithParam<OversizedCall> {};

TEST_P(OversizedTextTest, IsRefusedWithoutReadingAllocatingOrChangingAnything) {
    const UnreadableText unreadable;
    ASSERT_NE(unreadable.data(), nullptr) << "no address space for the text";
    // The largest length an int32_t holds, where adding even 1 would overflow, and the smallest
    // length that is too long.
    for (const std::int32_t length : {std::int32_t{INT_MAX}, std::int32_t{BR_MAX_TEXT_LENGTH + 1}}) {
        // A new state for each length, so that damage from the first call cannot hide in the
        // second.
        HostState state;
        ASSERT_NE(state.renderer, nullptr);
        const std::string textBefore = rendererText(state.renderer.get());

        // Only the call stands between the two readings. The text before was read earlier and the
        // checks come later, as both may allocate.
        const std::uint64_t before = allocationsOnThisThread();
        const std::int32_t result = GetParam().call(state, unreadable.data(), length);
        const std::uint64_t allocations = allocationsOnThisThread() - before;

        EXPECT_EQ(result, BR_ERROR_TOO_LARGE) << "length " << length;
        EXPECT_EQ(allocations, 0u) << "length " << length;
        EXPECT_TRUE(std::all_of(state.pixels.begin(), state.pixels.end(), [](std::uint32_t p) { return p == canaryPixel; }));
        EXPECT_EQ(state.out, std::string(64, canaryByte));
        // Asks the renderer again, which also shows that it still answers after the refusal.
        EXPECT_EQ(rendererText(state.renderer.get()), textBefore);
    }
}

// Symbology 99 appears in two cases to show that the length is judged first: the result must be
// TOO_LARGE whatever the symbology. The names become part of the test names, where gtest allows
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    HostApiBounds, OversizedTextTest,
    ::testing::Values(
        OversizedCall{"DrawUpcA", [](HostState& s, const char* t, std::int32_t l) { return s.draw(BR_UPC_A, t, l); }},
        OversizedCall{"DrawCode39", [](HostState& s, const char* t, std::int32_t l) { return s.draw(BR_CODE_39, t, l); }},
        OversizedCall{"DrawWithoutSymbol", [](HostState& s, const char* t, std::int32_t l) { return s.draw(99, t, l); }},
        OversizedCall{"IsValidText",
                      [](HostState&, const char* t, std::int32_t l) { return br_is_valid_text(t, l, BR_UPC_A); }},
        OversizedCall{"IsValidTextWithoutRules",
                      [](HostState&, const char* t, std::int32_t l) { return br_is_valid_text(t, l, 99); }},
        OversizedCall{"IncrementTextSizeQuery",
                      [](HostState&, const char* t, std::int32_t l) {
                          // Null with capacity 0 asks only for the size of the result, and even
                          // that must be refused.
                          return br_increment_text(t, l, 1, BR_UPC_A, nullptr, 0);
                      }},
        OversizedCall{"IncrementTextIntoBuffer",
                      [](HostState& s, const char* t, std::int32_t l) {
                          return br_increment_text(t, l, 1, BR_CODE_39, s.out.data(), s.outSize());
                      }}),
    [](const ::testing::TestParamInfo<OversizedCall>& info) { return std::string(info.param.name); });

// The limit itself is a text like any other.
TEST(HostApiBounds, TextsOfTheLimitAreTaken) {
    const std::string digits = hostileText(HostileText::OneMegabyte);
    // Ties the fixture to the limit; if either changed alone, the test would no longer stand on
    // the boundary.
    ASSERT_EQ(digits.size(), std::size_t{BR_MAX_TEXT_LENGTH});
    const auto length = static_cast<std::int32_t>(digits.size());
    EXPECT_EQ(br_is_valid_text(digits.data(), length, BR_INTERLEAVED_2_OF_5), 1);
    // 0 is the ordinary answer for a text that breaks the symbology's rules, so the length was
    // accepted and the text itself judged.
    EXPECT_EQ(br_is_valid_text(digits.data(), length, BR_UPC_A), 0);

    // The C++ function gives the expected text, so the C entry point is held to the same result.
    const std::string expected = incrementText(digits, 7, BR_CODE_39);
    std::string out(expected.size() + 1, canaryByte);
    ASSERT_EQ(br_increment_text(digits.data(), length, 7, BR_CODE_39, out.data(), static_cast<std::int32_t>(out.size())),
              static_cast<std::int32_t>(expected.size()));
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of a megabyte.
    EXPECT_TRUE(out.compare(0, expected.size(), expected) == 0);
}

// Copies the fields one by one into the C record. The record only points at the text, so the
// settings must outlive it and keep their text unchanged while it is in use.
br_settings recordOf(const BarcodeSettings& settings) {
    br_settings record{};
    record.extraA = settings.extraA;
    record.extraB = settings.extraB;
    record.extraC = settings.extraC;
    record.symbology = settings.symbology;
    record.extraD = settings.extraD;
    record.barColor = settings.barColor;
    record.backColor = settings.backColor;
    record.extraE = settings.extraE;
    record.skipBackground = settings.skipBackground;
    record.extraF = settings.extraF;
    record.extraG = settings.extraG;
    record.text = settings.text.data();
    record.textLength = static_cast<std::int32_t>(settings.text.size());
    return record;
}

class HostileHostDrawTest : public ::testing::TestWithParam<HostileDraw> {};

// A draw the renderer would refuse is refused with TOO_LARGE before it begins; any other
// gives the pixels and the text the renderer itself gives.
TEST_P(HostileHostDrawTest, GivesItsStatusAndChangesNothingWhenRefused) {
    const HostileDraw& hostile = GetParam();
    const BarcodeSettings given = settingsFor(hostile);
    const br_settings record = recordOf(given);
    const br_rect rect{hostile.rect.left, hostile.rect.top, hostile.rect.right, hostile.rect.bottom};
    constexpr std::int32_t width = MarkedTarget::width;
    constexpr std::int32_t height = MarkedTarget::height;
    // The marker shows below whether a refused draw touched the image.
    std::vector<std::uint32_t> pixels(width * height, MarkedTarget::marker);
    const RendererHandle renderer(br_renderer_create());
    ASSERT_NE(renderer, nullptr);
    const std::string textBefore = rendererText(renderer.get());

    const std::uint64_t before = allocationsOnThisThread();
    const std::int32_t status = br_draw(renderer.get(), pixels.data(), width, height, width * 4, &rect, &record);
    const std::uint64_t allocations = allocationsOnThisThread() - before;

    // Fatal, because the status decides which of the two sets of checks applies.
    ASSERT_EQ(status, hostile.hostStatus);
    if (status == BR_ERROR_TOO_LARGE) {
        // Only a refused draw has to do without allocations; one that runs may take what it needs.
        EXPECT_EQ(allocations, 0u);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == MarkedTarget::marker; }));
        EXPECT_EQ(rendererText(renderer.get()), textBefore);
        return;
    }
    MarkedTarget expected;
    // Draws the same rectangle and settings through the C++ class, on a renderer that has drawn
    // nothing before, as the one behind the C call had not.
    BarcodeRenderer cxx;
    cxx.draw(&expected.surface(), &hostile.rect, &given);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // Stops at the first pixel that differs instead of reporting thousands. Rows follow
            // one another without a gap, as the stride of width * 4 bytes says.
            ASSERT_EQ(pixels[static_cast<std::size_t>(y * width + x)], expected.pixel(x, y)) << "at " << x << ", " << y;
        }
    }
    const std::string written = rendererText(renderer.get());
    // Reports the size alone, since the texts can be very long.
    EXPECT_TRUE(written == writtenBackText(hostile.symbology, given.text))
        << "text of " << written.size() << " bytes written back";
}

INSTANTIATE_TEST_SUITE_P(HostileInputs, HostileHostDrawTest, ::testing::ValuesIn(hostileDraws()),
                         [](const ::testing::TestParamInfo<HostileDraw>& info) { return info.param.name; });

}  // namespace
}  // namespace barcode::testing
