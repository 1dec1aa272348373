// Draws whatever settings record, rectangle and text the input makes onto a small raster
// target, and checks what every draw must leave behind: no surface, the settings as
// given, the text as the text rules clean it, and no pixel changed outside the host's
// rectangle.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue/SymbologyRecord.h"
#include "renderer/BarcodeRenderer.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"
#include "fixtures/WrittenBackText.h"

namespace barcode {
namespace {

// A Code 39 symbol of this many characters still draws in milliseconds.
constexpr std::size_t maxTextLength = 300;
constexpr std::int32_t targetWidth = 64;
constexpr std::int32_t targetHeight = 40;
// Transparent, so no pixel a copy brings (opaque, or an untouched off-screen 0) equals it.
constexpr std::uint32_t untouched = 0x005A5A5Au;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Any value at all, but mostly those around the ends of the catalogue.
std::int32_t symbologyFrom(FuzzedDataProvider& input) {
    constexpr std::array<std::int32_t, 4> extremes = {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX};
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: return input.PickValueInArray(extremes);
        case 1: return input.ConsumeIntegral<std::int32_t>();
        default: return input.ConsumeIntegralInRange(-3, 13);
    }
}

// Sizes of either sign, mostly small enough to draw; now and then four arbitrary corners,
// which mostly give an area beyond the draw bound.
Rect rectFrom(FuzzedDataProvider& input) {
    if (input.ConsumeIntegralInRange(0, 7) == 0) {
        return {input.ConsumeIntegral<std::int32_t>(), input.ConsumeIntegral<std::int32_t>(),
                input.ConsumeIntegral<std::int32_t>(), input.ConsumeIntegral<std::int32_t>()};
    }
    const std::int32_t left = input.ConsumeIntegralInRange(-200, 200);
    const std::int32_t top = input.ConsumeIntegralInRange(-200, 200);
    const std::int32_t width = input.ConsumeIntegralInRange(-1000, 1000);
    const std::int32_t height = input.ConsumeIntegralInRange(-600, 600);
    return {left, top, left + width, top + height};
}

BarcodeSettings settingsFrom(FuzzedDataProvider& input) {
    BarcodeSettings settings;
    settings.extraA = input.ConsumeIntegral<std::int32_t>();
    settings.extraB = input.ConsumeIntegral<std::int32_t>();
    settings.extraC = input.ConsumeIntegral<std::int32_t>();
    settings.symbology = symbologyFrom(input);
    settings.extraD = input.ConsumeIntegral<std::int32_t>();
    settings.barColor = input.ConsumeIntegral<ColorRef>();
    settings.backColor = input.ConsumeIntegral<ColorRef>();
    settings.extraE = input.ConsumeIntegral<std::int32_t>();
    settings.skipBackground = input.ConsumeBool() ? 0 : input.ConsumeIntegral<std::int32_t>();
    settings.extraF = input.ConsumeIntegral<std::int32_t>();
    settings.extraG = input.ConsumeIntegral<std::int32_t>();
    settings.text = input.ConsumeRandomLengthString(maxTextLength);
    return settings;
}

bool catalogued(std::int32_t symbology) { return symbology >= 0 && symbology <= 10; }
// One of the renderer's, with a symbol to draw, which is what a short name stands for,
// and a text one symbol holds: QR Code draws no empty text. The symbologies after the
// renderer's are drawn through the label plan, never by draw.
bool drawsSymbol(std::int32_t symbology, std::size_t textLength) {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    return catalogued(symbology) && record != nullptr && !record->shortName.empty() &&
           record->capacity.holds(textLength);
}

std::int64_t magnitude(std::int64_t value) { return value < 0 ? -value : value; }

// The host's rectangle as the copy sees it, cut to the target.
struct Window {
    std::int64_t left, top, right, bottom;

    [[nodiscard]] bool contains(std::int64_t x, std::int64_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
};

Window copyWindow(const Rect& rect) {
    const std::int64_t width = std::int64_t{rect.right} - rect.left;
    const std::int64_t height = std::int64_t{rect.bottom} - rect.top;
    if (width <= 0 || height <= 0) {
        return {0, 0, 0, 0};
    }
    return {rect.left, rect.top, rect.left + width, rect.top + height};
}

void checkTarget(RasterImage& target, const Rect& rect, const BarcodeSettings& given, bool composed) {
    const PixelView pixels = target.view();
    const Window window = copyWindow(rect);
    const bool backgroundOnly =
        composed && !drawsSymbol(given.symbology, given.text.size()) && given.skipBackground == 0;
    for (std::int32_t y = 0; y < pixels.height; ++y) {
        for (std::int32_t x = 0; x < pixels.width; ++x) {
            const std::uint32_t pixel = pixels.row(y)[x];
            if (!composed || !window.contains(x, y)) {
                require(pixel == untouched);
            } else if (backgroundOnly) {
                require(pixel == (given.backColor | 0xFF000000u));
            }
        }
    }
}

void checkDraw(BarcodeRenderer& renderer, const Rect& rect, const BarcodeSettings& given) {
    RasterImage image(targetWidth, targetHeight);
    RasterSurface target(image);
    const PixelView view = image.view();
    for (std::int32_t y = 0; y < view.height; ++y) {
        for (std::int32_t x = 0; x < view.width; ++x) {
            view.row(y)[x] = untouched;
        }
    }

    renderer.draw(&target, &rect, &given);
    require(renderer.surface == nullptr);

    BarcodeSettings expected = given;
    const std::int64_t width = magnitude(std::int64_t{rect.right} - rect.left);
    const std::int64_t height = magnitude(std::int64_t{rect.bottom} - rect.top);
    const Rect& area = renderer.area;
    const bool composed = area != Rect{};
    if (composed) {
        require(area.left == 0 && area.top == 0 && area.right >= width && area.bottom >= height);
        if (!catalogued(given.symbology)) {
            require(area.right == width && area.bottom == height);
        }
        expected.text = testing::writtenBackText(given.symbology, given.text);
    } else if (drawsSymbol(given.symbology, given.text.size()) && (width != 0 || height != 0)) {
        // Only an area beyond the draw bound composes nothing, never a small one. An
        // empty area that no rule enlarges (Codabar's for an empty text) stays empty,
        // which looks the same.
        require(width > 4096 || height > 4096);
    }
    require(renderer.settings == expected);
    checkTarget(image, rect, given, composed);
}

}  // namespace
}  // namespace barcode

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace barcode;
    FuzzedDataProvider input(data, size);
    const BarcodeSettings settings = settingsFrom(input);
    const Rect rect = rectFrom(input);

    BarcodeRenderer renderer;
    checkDraw(renderer, rect, settings);
    // A text the encoder wrote back draws again unchanged.
    BarcodeSettings again = settings;
    again.text = renderer.settings.text;
    checkDraw(renderer, rect, again);
    return 0;
}
