#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "renderer/BarcodeRenderer.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"

namespace barcode::testing {
namespace {

// One draw onto a target exactly as large as its rectangle, with the hashes its image
// had when these tests were written (the full ones since text has sixteen grey
// levels). The bars hash covers the upper half of the image,
// where every input below has bars and background only, so it does not depend on the
// font; the full hash covers the human-readable text too, drawn with the OCR-B face of
// Debian's fonts-ocr-b through FreeType.
struct DeterministicDraw {
    std::string name;
    std::int32_t symbology;
    std::string text;
    std::int32_t width;
    std::int32_t height;
    std::int32_t skipBackground;
    std::uint64_t barsHash;
    std::uint64_t fullHash;

    friend void PrintTo(const DeterministicDraw& draw, std::ostream* out) { *out << draw.name; }
};

const std::vector<DeterministicDraw>& deterministicDraws() {
    static const std::vector<DeterministicDraw> draws = {
        {"UpcA", 0, "03600029145", 218, 100, 0, 0x4B32265527C3CE3Du, 0xAE9F632A53960C7Cu},
        {"UpcE", 1, "0425261", 195, 150, 0, 0xF3EEA57E9C9AE64Bu, 0x36DE5264A301AB5Au},
        {"Ean13", 2, "400638133393", 218, 100, 0, 0x9BEB456FFDC5001Du, 0x4A6BD8BD67DD562Bu},
        {"Ean8", 3, "5512345", 243, 150, 0, 0x704A67233E7E6CBBu, 0xA6AAFD4C04E98F70u},
        {"Interleaved2of5", 4, "1234567890", 156, 100, 0, 0xCC22DD3FAE61B855u, 0x725EF6C0FF4B69EAu},
        {"Code39", 5, "Code 39-$/+%.", 388, 100, 0, 0xD66A3BB78174E9D5u, 0x86725F42C69E1126u},
        {"PrefixedEan13", 6, "123", 327, 150, 0, 0x45F356FBE8E2B25Bu, 0x1F07471FF9D00D3Du},
        {"UpcAHighBytes", 0, std::string("12\x80\xff\x00" "7", 6), 109, 60, 0, 0x94E835DEDC91E2A9u, 0xE90023C433CEA613u},
        {"Code39Leftover", 5, "ODD", 400, 300, 0, 0xFBE5CA2F0A4A7885u, 0x995171CE218EE6B3u},
        {"UpcAEnlarged", 0, "12345678901", 100, 30, 0, 0x10485289CE8FB68Du, 0x7E5527BEA4967159u},
        {"Code39SkippingBackground", 5, "SKIP", 200, 60, 1, 0x0DE56DDABBD10B25u, 0xC4878715CBA3F560u},
        {"BackgroundOnly", 11, "12345678901", 50, 20, 0, 0xF5D8A29C9CDF38FDu, 0x066756EBC96627B5u},
        {"QrCode", 7, "https://example.com/qr", 132, 132, 0, 0x479EB9AA5375DBB5u, 0xE35788B2EFEA8B85u},
        {"QrCodeWideHighBytes", 7, std::string("QR\x00\x80\xff" "code", 9), 301, 120, 0, 0x395B0E7AD123CEBDu,
         0xEE26518025B55895u},
        {"Code11", 8, "0123-4567", 264, 100, 0, 0xD1EC463F4294E545u, 0xF1C3A899293180D4u},
        {"Codabar", 9, "A40156B", 240, 100, 0, 0x749A2149940D64A5u, 0xB7ED85B35F96CB22u},
        {"CodabarStartAndStopAdded", 9, "b12:34", 300, 110, 0, 0xCDF33A0D153859ADu, 0x94C7130ADED9CDAEu},
        {"Msi", 10, "80523", 237, 100, 0, 0x41EE23BA34287371u, 0xD1EE7C3204E65878u},
    };
    return draws;
}

// FNV-1a over the pixels, each taken as its four bytes R, G, B, A.
class PixelHash {
public:
    void add(std::uint32_t pixel) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash_ = (hash_ ^ ((pixel >> shift) & 0xFFu)) * 0x100000001B3u;
        }
    }
    [[nodiscard]] std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};

struct ImageHashes {
    std::uint64_t bars = 0;
    std::uint64_t full = 0;

    friend bool operator==(const ImageHashes&, const ImageHashes&) = default;
};

ImageHashes drawAndHash(const DeterministicDraw& draw) {
    RasterImage image(draw.width, draw.height);
    RasterSurface target(image);
    BarcodeSettings settings;
    settings.symbology = draw.symbology;
    settings.barColor = 0x203040;
    settings.backColor = 0xF0F8FF;
    settings.skipBackground = draw.skipBackground;
    settings.text = draw.text;
    const Rect rect{0, 0, draw.width, draw.height};
    BarcodeRenderer renderer;
    renderer.draw(&target, &rect, &settings);

    const PixelView pixels = image.view();
    PixelHash bars;
    PixelHash full;
    for (std::int32_t y = 0; y < pixels.height; ++y) {
        for (std::int32_t x = 0; x < pixels.width; ++x) {
            full.add(pixels.row(y)[x]);
            if (y < pixels.height / 2) {
                bars.add(pixels.row(y)[x]);
            }
        }
    }
    return {bars.value(), full.value()};
}

std::string hex(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIX64, value);
    return text;
}

bool ocrBInstalled() { return std::filesystem::exists("/usr/share/fonts/opentype/ocr-b/OCRB.otf"); }

class DeterminismTest : public ::testing::TestWithParam<DeterministicDraw> {};

TEST_P(DeterminismTest, BarsMatchTheImageOfEveryEarlierRun) {
    const DeterministicDraw& draw = GetParam();
    EXPECT_EQ(hex(drawAndHash(draw).bars), hex(draw.barsHash));
}

TEST_P(DeterminismTest, WholeImageMatchesEveryEarlierRunWithTheSameFont) {
    if (!ocrBInstalled()) {
        GTEST_SKIP() << "the hashes were taken with the OCR-B face of fonts-ocr-b, which is not installed";
    }
    const DeterministicDraw& draw = GetParam();
    EXPECT_EQ(hex(drawAndHash(draw).full), hex(draw.fullHash)) << "hashes taken with the OCR-B face of fonts-ocr-b";
}

// The glyph caches are shared between renderers and filled on first use: a draw gives
// the same image whether it comes first, again, or at the same time as others.
TEST_P(DeterminismTest, SameImageAgainAndFromConcurrentRenderers) {
    const DeterministicDraw& draw = GetParam();
    const ImageHashes first = drawAndHash(draw);
    EXPECT_EQ(drawAndHash(draw), first);

    constexpr int threadCount = 4;
    std::vector<ImageHashes> results(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&results, &draw, i] { results[static_cast<std::size_t>(i)] = drawAndHash(draw); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const ImageHashes& result : results) {
        EXPECT_EQ(result, first);
    }
}

INSTANTIATE_TEST_SUITE_P(FixedInputs, DeterminismTest, ::testing::ValuesIn(deterministicDraws()),
                         [](const ::testing::TestParamInfo<DeterministicDraw>& info) { return info.param.name; });

}  // namespace
}  // namespace barcode::testing
