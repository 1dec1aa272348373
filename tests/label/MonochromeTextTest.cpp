#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>

#include "label/SymbolImage.h"
#include "catalogue/Symbology.h"
#include "catalogue/TextConstants.h"
#include "renderer/BarcodeRenderer.h"
#include "surface/raster/FontLibrary.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"

namespace barcode::testing {
namespace {

constexpr ColorRef paper = 0x00D0E0F0;
constexpr ColorRef ink = 0x00402010;

// Sets the process-wide rendering for the life of the guard.
class MonochromeText {
public:
    explicit MonochromeText(bool on) noexcept { setMonochromeText(on); }
    MonochromeText(const MonochromeText&) = delete;
    MonochromeText& operator=(const MonochromeText&) = delete;
    ~MonochromeText() { setMonochromeText(false); }
};

std::set<std::uint32_t> coloursOf(const PixelView& view) {
    std::set<std::uint32_t> colours;
    for (std::int32_t y = 0; y < view.height; ++y) {
        colours.insert(view.row(y), view.row(y) + view.width);
    }
    return colours;
}

const std::set<std::uint32_t> paperAndInk = {paper | 0xFF000000u, ink | 0xFF000000u};

// An image of paper with text drawn in ink by a font created now, with the rendering in
// force now.
class Page {
public:
    Page(std::int32_t width, std::int32_t height) : image_(width, height), surface_(image_) {
        surface_.fillRect(0, 0, width, height, paper);
    }

    [[nodiscard]] Font font(std::int32_t height) { return surface_.createFont(height, height / 2, fontFace); }

    void write(Font& font, std::int32_t x, std::int32_t y, std::string_view text) {
        Font* previous = surface_.selectFont(&font);
        surface_.setTextColor(ink);
        surface_.setTransparentText();
        surface_.drawText(x, y, text);
        surface_.selectFont(previous);
    }
    void write(std::int32_t height, std::int32_t x, std::int32_t y, std::string_view text) {
        Font made = font(height);
        write(made, x, y, text);
        surface_.releaseFont(made);
    }

    [[nodiscard]] PixelView view() { return surface_.pixels(); }

private:
    RasterImage image_;
    RasterSurface surface_;
};

// Sizes whose glyphs are kept, and one whose glyphs are too large to keep and are drawn
// in tiles at every draw.
TEST(MonochromeText, DrawsOnlyTheTextAndBackgroundColours) {
    for (const std::int32_t height : {9, 18, 40, 5000}) {
        SCOPED_TRACE(height);
        const std::string_view text = height < 100 ? "0123456789" : "8";
        const auto width = static_cast<std::int32_t>(text.size() + 2) * height / 2;
        Page antialiased(width, height + 4);
        antialiased.write(height, 2, 2, text);
        EXPECT_GT(coloursOf(antialiased.view()).size(), 2u) << "anti-aliased text has grey levels";

        const MonochromeText on(true);
        Page monochrome(width, height + 4);
        monochrome.write(height, 2, 2, text);
        EXPECT_EQ(coloursOf(monochrome.view()), paperAndInk);
    }
}

// Each monochrome glyph is the anti-aliased one cut at half coverage, up to the hinting
// of its edges: a bit read from the wrong place would scatter the ink.
TEST(MonochromeText, GlyphsKeepTheirShape) {
    constexpr std::int32_t height = 60;
    for (const char character : std::string_view("048BR")) {
        SCOPED_TRACE(character);
        Page antialiased(80, 70);
        antialiased.write(height, 5, 5, std::string_view(&character, 1));
        Page monochrome(80, 70);
        {
            const MonochromeText on(true);
            monochrome.write(height, 5, 5, std::string_view(&character, 1));
        }
        const PixelView grey = antialiased.view();
        const PixelView bits = monochrome.view();
        std::int64_t inked = 0;
        std::int64_t differing = 0;
        for (std::int32_t y = 0; y < grey.height; ++y) {
            for (std::int32_t x = 0; x < grey.width; ++x) {
                // Green runs from ink's 0x20 to paper's 0xE0; half coverage is 0x80.
                const bool greyInked = ((grey.row(y)[x] >> 8) & 0xFF) < 0x80;
                const bool bitInked = bits.row(y)[x] == (ink | 0xFF000000u);
                inked += greyInked || bitInked ? 1 : 0;
                differing += greyInked != bitInked ? 1 : 0;
            }
        }
        ASSERT_GT(inked, 100);
        EXPECT_LT(differing * 10, inked) << differing << " of " << inked << " pixels differ";
    }
}

// Both renderings of one face and size are cached side by side, and a font keeps the
// rendering it was created with.
TEST(MonochromeText, EachRenderingKeepsItsOwnGlyphs) {
    constexpr std::int32_t height = 24;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Page antialiased(200, 30);
        Font greyFont = antialiased.font(height);
        Page monochrome(200, 30);
        const MonochromeText on(true);
        monochrome.write(height, 2, 2, "0123456789");
        antialiased.write(greyFont, 2, 2, "0123456789");
        EXPECT_EQ(coloursOf(monochrome.view()), paperAndInk);
        EXPECT_GT(coloursOf(antialiased.view()).size(), 2u);
    }
}

TEST(MonochromeText, AWholeSymbolHasExactlyTwoColours) {
    const MonochromeText on(true);
    for (const Symbology symbology : {Symbology::UpcA, Symbology::Ean8, Symbology::Interleaved2of5, Symbology::Code39}) {
        SCOPED_TRACE(static_cast<int>(symbology));
        BarcodeRenderer renderer;
        const SymbolRequest request{static_cast<std::int32_t>(symbology), "12345670", {300, 120}, 10, ink, paper,
                                    false};
        RenderedSymbol symbol = renderSymbol(renderer, request);
        EXPECT_EQ(coloursOf(symbol.image.view()), paperAndInk);
    }
}

}  // namespace
}  // namespace barcode::testing
