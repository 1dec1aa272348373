#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/barcoderender.h"
#include "renderer/BarcodeRenderer.h"
#include "surface/raster/RasterSurface.h"

namespace barcode::testing {
namespace {

constexpr std::int32_t hostWidth = 420;
constexpr std::int32_t hostHeight = 200;
constexpr std::int32_t hostStride = hostWidth + 3;  // the padding must stay as it is too
constexpr std::uint32_t white = 0xFFFFFFFFu;
constexpr std::uint32_t black = 0xFF000000u;
constexpr std::uint32_t hostColor = 0xFF3CB371u;
constexpr ColorRef ignoredBackColor = 0x0000FF;  // must never show when it is skipped

enum class Api { Cxx, C };

struct RectCase {
    const char* name;
    Rect rect;
    bool showsBars;
};

void PrintTo(const RectCase& rectCase, std::ostream* out) { *out << rectCase.name; }
void PrintTo(Api api, std::ostream* out) { *out << (api == Api::Cxx ? "C++" : "C"); }

const RectCase rectCases[] = {
    {"Fits", {6, 9, 406, 189}, true},
    {"Enlarged", {20, 40, 70, 60}, false},  // the host gets the bottom-left part
    {"ReversedBothWays", {406, 189, 6, 9}, false},
    {"ReversedRows", {6, 189, 406, 9}, false},
    {"BeyondTheHost", {-40, 120, 380, 260}, true},
};

std::vector<std::uint32_t> hostFilledWith(std::uint32_t pixel) {
    return std::vector<std::uint32_t>(static_cast<std::size_t>(hostStride) * hostHeight, pixel);
}

struct RendererDeleter {
    void operator()(br_renderer* renderer) const noexcept { br_renderer_destroy(renderer); }
};

void draw(Api api, std::vector<std::uint32_t>& host, std::int32_t symbology, const Rect& rect, bool skipBackground) {
    const BarcodeRenderer catalogue;
    std::string text;
    catalogue.defaultText(text, symbology);
    const ColorRef backColor = skipBackground ? ignoredBackColor : 0xFFFFFF;
    if (api == Api::Cxx) {
        BarcodeSettings settings;
        settings.symbology = symbology;
        settings.barColor = 0x000000;
        settings.backColor = backColor;
        settings.skipBackground = skipBackground ? 1 : 0;
        settings.text = text;
        RasterSurface target(PixelView{host.data(), hostWidth, hostHeight, hostStride});
        BarcodeRenderer renderer;
        renderer.draw(&target, &rect, &settings);
        return;
    }
    const std::unique_ptr<br_renderer, RendererDeleter> renderer(br_renderer_create());
    ASSERT_NE(renderer, nullptr);
    br_settings settings{};
    settings.symbology = symbology;
    settings.barColor = 0x000000;
    settings.backColor = backColor;
    settings.skipBackground = skipBackground ? 1 : 0;
    settings.text = text.data();
    settings.textLength = static_cast<std::int32_t>(text.size());
    const br_rect area{rect.left, rect.top, rect.right, rect.bottom};
    ASSERT_EQ(br_draw(renderer.get(), host.data(), hostWidth, hostHeight, hostStride * 4, &area, &settings), BR_OK);
}

// Black text or bar laid over the host's colour with the coverage that drawing on white
// shows: white under none, black under full coverage.
std::uint32_t overHost(std::uint32_t onWhite) {
    const std::uint32_t coverage = 255u - (onWhite & 0xFFu);
    std::uint32_t pixel = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t channel = hostColor >> shift & 0xFFu;
        pixel |= (channel * (255u - coverage) * 2u + 255u) / 510u << shift;
    }
    return pixel;
}

bool greyOnWhite(std::uint32_t pixel) {
    const std::uint32_t level = pixel & 0xFFu;
    return pixel == (0xFF000000u | level << 16 | level << 8 | level);
}

class SkipBackground : public ::testing::TestWithParam<std::tuple<Api, std::int32_t, RectCase>> {};

// Drawn once on white with the background and once on the host's colour without it,
// every pixel the symbol leaves blank keeps the host's colour, the bars and the text
// are where they were, and glyph edges lay the text colour over the host's by their
// coverage.
TEST_P(SkipBackground, BlankPixelsKeepTheHostsColourAndTheBarsStay) {
    const auto& [api, symbology, rectCase] = GetParam();
    std::vector<std::uint32_t> onWhite = hostFilledWith(white);
    draw(api, onWhite, symbology, rectCase.rect, false);
    std::vector<std::uint32_t> skipped = hostFilledWith(hostColor);
    draw(api, skipped, symbology, rectCase.rect, true);

    std::int64_t bars = 0;
    for (std::int32_t y = 0; y < hostHeight; ++y) {
        for (std::int32_t x = 0; x < hostStride; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * hostStride + static_cast<std::size_t>(x);
            ASSERT_TRUE(greyOnWhite(onWhite[i])) << "pixel " << x << "," << y;
            ASSERT_EQ(skipped[i], overHost(onWhite[i])) << "pixel " << x << "," << y << " drawn on white as "
                                                        << std::hex << onWhite[i];
            bars += onWhite[i] == black ? 1 : 0;
        }
    }
    if (rectCase.showsBars) {
        EXPECT_GT(bars, 1000);
    } else if (rectCase.rect.left > rectCase.rect.right || rectCase.rect.top > rectCase.rect.bottom) {
        EXPECT_EQ(bars, 0);  // a reversed rectangle copies nothing
    }
}

INSTANTIATE_TEST_SUITE_P(Symbologies, SkipBackground,
                         ::testing::Combine(::testing::Values(Api::Cxx, Api::C), ::testing::Range(0, 11),
                                            ::testing::ValuesIn(rectCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Api::Cxx ? "Cxx" : "C") + "_" +
                                    std::to_string(std::get<1>(info.param)) + "_" + std::get<2>(info.param).name;
                         });

// The rule holds on a host whose pixels all differ, too: none of them is painted over
// where the symbol is blank.
TEST(SkipBackgroundOnAPattern, EveryBlankPixelKeepsItsOwnValue) {
    const Rect rect{6, 9, 406, 189};
    std::vector<std::uint32_t> onWhite = hostFilledWith(white);
    draw(Api::Cxx, onWhite, 2, rect, false);
    std::vector<std::uint32_t> pattern = hostFilledWith(0);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        pattern[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    }
    std::vector<std::uint32_t> skipped = pattern;
    draw(Api::Cxx, skipped, 2, rect, true);
    std::int64_t blank = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (onWhite[i] == white) {
            ASSERT_EQ(skipped[i], pattern[i]) << "pixel " << i % hostStride << "," << i / hostStride;
            ++blank;
        } else if (onWhite[i] == black) {
            ASSERT_EQ(skipped[i], black) << "pixel " << i % hostStride << "," << i / hostStride;
        }
    }
    EXPECT_GT(blank, 10000);
}

}  // namespace
}  // namespace barcode::testing
