/*
 * Checks the renderer's state, its catalogue of names and default texts, and the calls that one
 * draw makes. RecordingSurface takes the place of the host's surface and logs calls, so a test
 * passes settings and a rectangle to draw and then examines the kind, order and arguments of the
 * logged calls rather than pixels. In that log the offscreen image has surface id 1 and the host's
 * surface its own id, which tells work on the image from the copy to the host. The catalogue tests
 * share a fixture that catches message boxes, and one parameterised test holds the size and copy
 * rules as a table.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>
#include <span>

#include "renderer/BarcodeRenderer.h"
#include "catalogue/Symbology.h"
#include "catalogue/SymbologyRecord.h"
#include "catalogue/TextConstants.h"
#include "fixtures/RecordingSurface.h"
#include "platform/MessageBox.h"
#include "text/TextValidation.h"

namespace barcode::testing {
namespace {

using Kind = SurfaceCall::Kind;

// The two colours differ from each other and from the default black and white, so a fill or a
// stored setting shows where its colour came from. Fields not set here keep the defaults of
// BarcodeSettings.
BarcodeSettings settingsFor(std::int32_t symbology, std::string text) {
    BarcodeSettings s;
    s.symbology = symbology;
    s.barColor = 0x112233;
    s.backColor = 0xF0E0D0;
    s.text = std::move(text);
    return s;
}

TEST(RendererConstruction, StartsWithDefaults) {
    BarcodeRenderer renderer;
    std::string upcADefault;
    renderer.defaultText(upcADefault, 0);
    EXPECT_EQ(renderer.settings.symbology, 0);
    EXPECT_EQ(renderer.settings.text, upcADefault);
    EXPECT_EQ(renderer.settings.barColor, 0x000000u);
    EXPECT_EQ(renderer.settings.backColor, 0xFFFFFFu);
    EXPECT_EQ(renderer.settings.extraE, 1);
    EXPECT_EQ(renderer.auxValue, 0);
    EXPECT_EQ(renderer.surface, nullptr);
    for (const std::string& entry : renderer.stringTable) {
        // ASSERT ends the test at the first entry that is not empty, where EXPECT could report
        // thousands of failures.
        ASSERT_TRUE(entry.empty());
    }
    EXPECT_EQ(renderer.stringTable.size(), 3000u);
}

TEST(RendererConstruction, ResetDefaultsKeepsTheFieldsItDoesNotOwn) {
    BarcodeRenderer renderer;
    RecordingSurface target;
    BarcodeSettings s = settingsFor(5, "ABC");
    s.skipBackground = 1;
    s.extraA = 7;
    s.extraG = 9;
    s.extraE = 42;
    const Rect rect{0, 0, 200, 60};
    // draw copies the caller's settings into renderer.settings, which is how 7, 9 and 42 get there
    // before the reset.
    renderer.draw(&target, &rect, &s);

    renderer.resetDefaults();
    EXPECT_EQ(renderer.settings.skipBackground, 1);
    EXPECT_EQ(renderer.settings.extraA, 7);
    EXPECT_EQ(renderer.settings.extraG, 9);
    // extraE goes back to 1, the value in a new renderer, while the three fields checked above
    // keep what the last draw brought.
    EXPECT_EQ(renderer.settings.extraE, 1);
    EXPECT_EQ(renderer.settings.symbology, 0);
    EXPECT_EQ(renderer.settings.barColor, 0x000000u);
    EXPECT_EQ(renderer.settings.backColor, 0xFFFFFFu);
    std::string upcADefault;
    renderer.defaultText(upcADefault, 0);
    EXPECT_EQ(renderer.settings.text, upcADefault);
}

TEST(RendererConstruction, DrawReplacesColoursSetBefore) {
    BarcodeRenderer renderer;
    renderer.setBarColor(0x0000FF);
    renderer.setBackColor(0x00FF00);
    EXPECT_EQ(renderer.settings.barColor, 0x0000FFu);
    EXPECT_EQ(renderer.settings.backColor, 0x00FF00u);

    RecordingSurface target;
    const BarcodeSettings s = settingsFor(0, "12345678901");
    const Rect rect{0, 0, 109, 18};
    renderer.draw(&target, &rect, &s);
    // Colours from the setters last only until the next draw, which takes both from its settings
    // argument.
    EXPECT_EQ(renderer.settings.barColor, 0x112233u);
    EXPECT_EQ(renderer.settings.backColor, 0xF0E0D0u);
    EXPECT_EQ(renderer.symbologyCount(), 11);
}

TEST(BarcodeSettingsRecord, CopiesOwnTheirText) {
    BarcodeSettings original = settingsFor(2, "400638133393");
    BarcodeSettings copy = original;
    // If the two records shared one buffer, this write would show in original as well.
    copy.text[0] = '9';
    EXPECT_EQ(original.text, "400638133393");
    BarcodeSettings assigned;
    assigned = original;
    EXPECT_EQ(assigned, original);
}

// Collects messages for a test. record is static so that it can serve as a plain callback, and the
// context pointer leads back to the object. Each message is stored as a string because a
// string_view does not own its characters.
struct RecordedMessages {
    std::vector<std::string> messages;
    static void record(void* context, std::string_view message) {
        static_cast<RecordedMessages*>(context)->messages.emplace_back(message);
    }
};

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { setMessageBoxHandler(&RecordedMessages::record, &recorded); }
    // The handler was given a pointer to recorded, which dies with the fixture, so it must be
    // removed before that.
    void TearDown() override { setMessageBoxHandler(nullptr, nullptr); }
    RecordedMessages recorded;
    BarcodeRenderer renderer;
};

TEST_F(CatalogueTest, NamesEverySymbologyOnce) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < renderer.symbologyCount(); ++i) {
        std::string name;
        renderer.symbologyName(name, i);
        EXPECT_FALSE(name.empty()) << i;
        // names holds only the earlier entries at this point, so a count of 0 means that no
        // earlier symbology has this name.
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
        names.push_back(name);
    }
    EXPECT_TRUE(recorded.messages.empty());
}

TEST_F(CatalogueTest, OutOfRangeNameShowsTheMessageOnceAndKeepsOut) {
    // Valid indices run from 0 to 10, so 11 and -1 are the nearest bad ones on either side.
    for (std::int32_t index : {11, -1, INT_MIN, INT_MAX}) {
        recorded.messages.clear();
        std::string out = "unchanged";
        renderer.symbologyName(out, index);
        EXPECT_EQ(out, "unchanged");
        ASSERT_EQ(recorded.messages.size(), 1u);
        EXPECT_EQ(recorded.messages[0], badSymbologyMessage);
    }
}

TEST_F(CatalogueTest, DefaultTexts) {
    std::string upcE;
    std::string ean8;
    renderer.defaultText(upcE, 1);
    renderer.defaultText(ean8, 3);
    EXPECT_EQ(upcE, ean8);

    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < renderer.symbologyCount(); ++i) {
        std::string text;
        renderer.defaultText(text, i);
        if (std::find(texts.begin(), texts.end(), text) == texts.end()) {
            texts.push_back(text);
        }
    }
    // Eleven symbologies give ten different texts because 1 and 3 share theirs; one more repeat
    // would lower the count to nine.
    EXPECT_EQ(texts.size(), 10u);
    for (std::int32_t i = 0; i < renderer.symbologyCount(); ++i) {
        std::string text;
        renderer.defaultText(text, i);
        EXPECT_EQ(isValidText(text, i), 1) << i << " " << text;
    }

    // Unlike symbologyName, defaultText shows no message for a bad index; it just leaves the
    // output string as it was.
    for (std::int32_t index : {11, -1}) {
        std::string out = "unchanged";
        renderer.defaultText(out, index);
        EXPECT_EQ(out, "unchanged");
    }
    EXPECT_TRUE(recorded.messages.empty());
}

// One draw case: the host's rectangle and what the pipeline must make of it.
struct DrawCase {
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    std::int32_t symbology;
    std::string text;
    Rect rect;
    // Size of the offscreen image once the symbology's minimum is applied: symbology 0 asked for
    // 100 by 40 gets 109 by 40.
    std::int32_t imageWidth;
    std::int32_t imageHeight;
    // Size copied to the host, right minus left and bottom minus top, so it keeps the sign of a
    // reversed rectangle: left 110 and right 10 give -100.
    std::int32_t copyWidth;
    std::int32_t copyHeight;
    // First image row of the copy. For symbologies aligned to the bottom it is imageHeight minus
    // copyHeight: 36 - 30 = 6 for a rectangle that was too low, and 40 - (-40) = 80 for a reversed
    // one. Symbology 11 keeps 0 even when reversed.
    std::int32_t copySourceY;
};

class DrawPipelineTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawPipelineTest, NormalisesEnlargesAndCopiesOnce) {
    const DrawCase& c = GetParam();
    BarcodeRenderer renderer;
    RecordingSurface target;
    const BarcodeSettings s = settingsFor(c.symbology, c.text);
    renderer.draw(&target, &c.rect, &s);

    // area is in image coordinates, so the host's left and top are not in it; they come back as
    // the destination of the copy.
    EXPECT_EQ(renderer.area, (Rect{0, 0, c.imageWidth, c.imageHeight}));
    EXPECT_EQ(renderer.surface, nullptr);
    const CallLog& log = target.log();
    // Create, fill, copy and release make four calls even when no bar is drawn, and the indexing
    // below depends on them.
    ASSERT_GE(log.calls.size(), 4u);
    EXPECT_EQ(log.calls.front().kind, Kind::CreateCompatibleSurface);
    EXPECT_EQ(log.calls.front().surfaceId, target.id());
    EXPECT_EQ(log.calls.front().width, c.imageWidth);
    EXPECT_EQ(log.calls.front().height, c.imageHeight);

    const SurfaceCall& fill = log.calls[1];
    EXPECT_EQ(fill.kind, Kind::FillRect);
    EXPECT_EQ(fill.surfaceId, 1);
    // The background covers the whole enlarged image, not only the part that will be copied.
    EXPECT_EQ((Rect{fill.x, fill.y, fill.width, fill.height}), (Rect{0, 0, c.imageWidth, c.imageHeight}));
    EXPECT_EQ(fill.color, 0xF0E0D0u);

    const auto copies = log.ofKind(Kind::CopyTo);
    ASSERT_EQ(copies.size(), 1u);
    const SurfaceCall& copy = copies[0];
    EXPECT_EQ(copy.surfaceId, 1);
    EXPECT_EQ(copy.targetId, target.id());
    // The destination is left and top as given, even when they are the larger values: for 110 to
    // 10 it is 110, with a width of -100.
    EXPECT_EQ(copy.x, c.rect.left);
    EXPECT_EQ(copy.y, c.rect.top);
    EXPECT_EQ(copy.width, c.copyWidth);
    EXPECT_EQ(copy.height, c.copyHeight);
    EXPECT_EQ(copy.srcX, 0);
    EXPECT_EQ(copy.srcY, c.copySourceY);
    // The copy reads the image, so it must come before the release, and no drawing may follow it.
    EXPECT_EQ(log.calls[log.calls.size() - 2].kind, Kind::CopyTo);
    EXPECT_EQ(log.calls.back().kind, Kind::ReleaseImage);
    EXPECT_EQ(log.calls.back().surfaceId, 1);
}

// Some rows work as a pair: 12345 and 123456 both need a width of 50, which shows that an odd
// number of digits is rounded up to an even one. The lambda names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Rules, DrawPipelineTest,
    ::testing::Values(
        DrawCase{"UpcANarrowIsWidened", 0, "12345678901", {10, 20, 110, 60}, 109, 40, 100, 40, 0},
        DrawCase{"UpcALowIsHeightened", 0, "12345678901", {0, 0, 218, 30}, 218, 36, 218, 30, 6},
        DrawCase{"UpcALargeEnough", 0, "12345678901", {0, 0, 300, 100}, 300, 100, 300, 100, 0},
        DrawCase{"UpcAReversedPairs", 0, "12345678901", {110, 60, 10, 20}, 109, 40, -100, -40, 80},
        DrawCase{"NoRuleReversedPairs", 11, "", {110, 60, 10, 20}, 100, 40, -100, -40, 0},
        DrawCase{"Code39ThreeCharacters", 5, "ABC", {0, 0, 100, 10}, 100, 22, 100, 10, 12},
        DrawCase{"Itf5UsesSixDigits", 4, "12345", {0, 0, 40, 5}, 50, 12, 40, 5, 7},
        DrawCase{"Itf6", 4, "123456", {0, 0, 40, 5}, 50, 12, 40, 5, 7},
        DrawCase{"UpcEMinimum", 1, "0425261", {0, 0, 10, 10}, 65, 18, 10, 10, 8},
        DrawCase{"Ean8Minimum", 3, "9638507", {0, 0, 162, 20}, 162, 36, 162, 20, 16},
        DrawCase{"Symbology8", 8, "AB", {0, 0, 10, 10}, 31, 22, 10, 10, 12},
        DrawCase{"Symbology9EmptyNeverEnlarges", 9, "", {0, 0, 5, 3}, 5, 3, 5, 3, 0},
        DrawCase{"Symbology10", 10, "A", {0, 0, 40, 50}, 40, 50, 40, 50, 0},
        DrawCase{"Symbology7AlwaysBottomAligned", 7, "x", {0, 0, 50, 20}, 50, 20, 50, 20, 0},
        DrawCase{"Symbology7Reversed", 7, "x", {50, 20, 0, 0}, 50, 20, -50, -20, 40},
        DrawCase{"UnknownSymbology", 11, "12345678901", {3, 4, 53, 24}, 50, 20, 50, 20, 0},
        DrawCase{"NegativeSymbology", -1, "12345678901", {0, 0, 50, 20}, 50, 20, 50, 20, 0}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return info.param.name; });

TEST(DrawPipeline, UnknownSymbologyDrawsNothingButTheBackground) {
    for (std::int32_t symbology : {11, -1, INT_MIN, INT_MAX}) {
        BarcodeRenderer renderer;
        RecordingSurface target;
        const BarcodeSettings s = settingsFor(symbology, "12345678901");
        const Rect rect{0, 0, 300, 100};
        renderer.draw(&target, &rect, &s);
        // The single fill is the background, so a second one would mean that bars were drawn.
        EXPECT_EQ(target.log().count(Kind::FillRect), 1u);
        EXPECT_EQ(target.log().count(Kind::CreateFont), 0u);
        EXPECT_EQ(renderer.settings.text, "12345678901");
    }
}

// A host may do without the face for a symbology whose record says it prints no text:
// its drawing makes no font, and every other drawing does.
TEST(DrawPipeline, FontsAreMadeExactlyForSymbologiesThatPrintText) {
    for (const SymbologyRecord& record : symbologyRecords) {
        if (record.shortName.empty() || !isCatalogued(static_cast<std::int32_t>(record.symbology))) {
            continue;  // nothing the renderer draws
        }
        SCOPED_TRACE(std::string(record.displayName));
        BarcodeRenderer renderer;
        RecordingSurface target;
        const BarcodeSettings s =
            settingsFor(static_cast<std::int32_t>(record.symbology), std::string(record.sampleText));
        const Rect rect{0, 0, 600, 300};
        renderer.draw(&target, &rect, &s);
        // The background accounts for one fill, so only a higher count proves that there are bars.
        EXPECT_GT(target.log().count(Kind::FillRect), 1u) << "a symbol was drawn";
        EXPECT_EQ(target.log().count(Kind::CreateFont) > 0, record.printsText);
    }
}

TEST(DrawPipeline, SkipBackgroundLeavesTheImageUnfilled) {
    // With negative values and 77 beside 1, a check for exactly 1 or for a positive flag would
    // fail here.
    for (std::int32_t flag : {1, -1, INT_MIN, 77}) {
        BarcodeRenderer renderer;
        RecordingSurface target;
        BarcodeSettings s = settingsFor(0, "12345678901");
        s.skipBackground = flag;
        const Rect rect{0, 0, 218, 90};
        renderer.draw(&target, &rect, &s);
        const CallLog& log = target.log();
        ASSERT_GE(log.calls.size(), 2u);
        // With a background the second call is its fill; without one the font follows directly on
        // the creation of the image.
        EXPECT_EQ(log.calls[1].kind, Kind::CreateFont);
        for (const SurfaceCall& fill : log.ofKind(Kind::FillRect)) {
            EXPECT_EQ(fill.color, 0x112233u);
        }
    }
}

TEST(DrawPipeline, EncoderTextIsWrittenBackAndSurfaceCleared) {
    BarcodeRenderer renderer;
    RecordingSurface target;
    const BarcodeSettings s = settingsFor(0, "1234567890X77");
    const Rect rect{0, 0, 250, 60};
    renderer.draw(&target, &rect, &s);
    // Thirteen characters come back as eleven: the ten leading digits, then 0 where the X stood,
    // and the 77 is gone.
    EXPECT_EQ(renderer.settings.text, "12345678900");
    EXPECT_EQ(renderer.surface, nullptr);
    // The rewriting happens in the renderer's own copy, so the caller's settings keep their text.
    EXPECT_EQ(s.text, "1234567890X77");
}

// Areas that do not fit in 32 bits or would need an image beyond kMaxImageBytes are
// neither composed nor copied.
TEST(DrawPipeline, OversizedAreasComposeAndCopyNothing) {
    struct Case {
        std::int32_t symbology;
        std::string text;
        Rect rect;
    };
    // In the first two cases a side is INT_MAX - INT_MIN = 4294967295, too large for a signed
    // 32-bit difference. 20000 by 20000 is 400000000 pixels, against 67108864 in the largest
    // allowed image. The long texts come with a rectangle of only 10 by 10, so there it is the
    // width the text needs that exceeds the limit.
    const std::vector<Case> cases = {
        {0, "12345678901", {INT_MIN, 0, INT_MAX, 10}},
        {0, "12345678901", {0, INT_MIN, 200, INT_MAX}},
        {11, "", {0, 0, 20000, 20000}},
        {5, std::string(300000, 'A'), {0, 0, 10, 10}},
        {4, std::string(1000000, '1'), {0, 0, 10, 10}},
        {0, "12345678901", {0, 0, INT_MAX, 100}},
    };
    for (const Case& c : cases) {
        BarcodeRenderer renderer;
        RecordingSurface target;
        const BarcodeSettings s = settingsFor(c.symbology, c.text);
        renderer.draw(&target, &c.rect, &s);
        // Not even the offscreen image may be requested, so the size has to be rejected before the
        // first call on the target.
        EXPECT_TRUE(target.log().calls.empty()) << c.symbology << " " << c.rect.right;
        EXPECT_EQ(renderer.surface, nullptr);
    }
}

TEST(DrawPipeline, LargestAllowedImageIsComposed) {
    BarcodeRenderer renderer;
    RecordingSurface target;
    // Symbology 11 has no minimum size, so the image stays at exactly the size of the rectangle.
    const BarcodeSettings s = settingsFor(11, "");
    const Rect rect{0, 0, 8192, 8192};  // exactly kMaxImageBytes
    renderer.draw(&target, &rect, &s);
    // The limit is inclusive: an image of exactly kMaxImageBytes is still made and copied.
    EXPECT_EQ(target.log().count(Kind::CreateCompatibleSurface), 1u);
    EXPECT_EQ(target.log().count(Kind::CopyTo), 1u);
}

}  // namespace
}  // namespace barcode::testing
