// Encode-and-decode oracle: every text the text rules accept for a symbology, drawn at
// two or three pixels per module with a quiet zone, must read back through an
// independent decoder as the data the symbol is meant to carry, check digit included.
//
// Texts a decoder cannot be asked to read are skipped: UPC-E number systems other than
// 0 and 1 (no other parity pattern is standard), Interleaved 2 of 5 texts of fewer than
// six digits (the decoder's minimum length), Code 39 texts that are empty or hold "*"
// (the start and stop character, which the symbol cannot carry as data), and the empty
// text, which no QR Code holds.

#include <fuzzer/FuzzedDataProvider.h>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "label/SymbolLayout.h"
#include "renderer/BarcodeRenderer.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"
#include "text/TextValidation.h"

namespace barcode {
namespace {

// Long enough for multi-pair and multi-character symbols, short enough to decode fast.
constexpr std::size_t maxTextLength = 40;
constexpr std::int32_t quietModules = 10;
constexpr ColorRef black = 0x000000;
constexpr ColorRef white = 0xFFFFFF;

struct Expectation {
    ZXing::BarcodeFormat format;
    std::string data;
    std::string alternative;  // a second form the decoder may report (UPC-E expanded)
};

int digit(char c) { return c - '0'; }

// GS1 check digit: weights 3, 1, 3, ... from the rightmost data digit.
char checkDigit(std::string_view digits) {
    int sum = 0;
    int weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += digit(*it) * weight;
        weight = 4 - weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The eleven-digit UPC-A number of a seven-digit UPC-E text (number system first), by
// the zero-suppression rules of the last encoded digit.
std::string expandedUpcE(std::string_view text) {
    const std::string_view d = text.substr(1);
    const std::string n(1, text[0]);
    switch (d[5]) {
        case '0':
        case '1':
        case '2': return n + std::string(d.substr(0, 2)) + d[5] + "0000" + std::string(d.substr(2, 3));
        case '3': return n + std::string(d.substr(0, 3)) + "00000" + std::string(d.substr(3, 2));
        case '4': return n + std::string(d.substr(0, 4)) + "00000" + d[4];
        default: return n + std::string(d.substr(0, 5)) + "0000" + d[5];
    }
}

std::string upperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::optional<Expectation> expectationFor(std::int32_t symbology, const std::string& text) {
    using ZXing::BarcodeFormat;
    switch (symbology) {
        case 0: return Expectation{BarcodeFormat::UPCA, text + checkDigit(text), {}};
        case 1: {
            if (text[0] != '0' && text[0] != '1') {
                return std::nullopt;
            }
            const std::string expanded = expandedUpcE(text);
            const char check = checkDigit(expanded);
            return Expectation{BarcodeFormat::UPCE, text + check, expanded + check};
        }
        case 2:
        case 6: return Expectation{BarcodeFormat::EAN13, text + checkDigit(text), {}};
        case 3: return Expectation{BarcodeFormat::EAN8, text + checkDigit(text), {}};
        case 4: {
            const std::string even = text.size() % 2 == 0 ? text : "0" + text;
            if (even.size() < 6) {
                return std::nullopt;
            }
            return Expectation{BarcodeFormat::ITF, even, {}};
        }
        case 5:
            if (text.empty() || text.find('*') != std::string::npos) {
                return std::nullopt;
            }
            return Expectation{BarcodeFormat::Code39, upperCase(text), {}};
        case 7:
            if (text.empty()) {
                return std::nullopt;
            }
            return Expectation{BarcodeFormat::QRCode, text, {}};
        default: return std::nullopt;
    }
}

struct Picture {
    RasterImage image;
    std::string writtenBack;
};

Picture drawWithQuietZone(std::int32_t symbology, const std::string& text, std::int32_t module) {
    const DrawingSize drawing = drawingSizeForModule(symbology, text, module);
    const std::int32_t margin = quietModules * module;
    const auto width = static_cast<std::int32_t>(drawing.width);
    const auto height = static_cast<std::int32_t>(drawing.height);
    Picture picture{RasterImage(width + 2 * margin, height + 2 * margin), {}};
    RasterSurface target(picture.image);
    target.fillRect(0, 0, picture.image.width(), picture.image.height(), white);

    BarcodeSettings settings;
    settings.symbology = symbology;
    settings.barColor = black;
    settings.backColor = white;
    settings.text = text;
    const Rect rect{margin, margin, margin + width, margin + height};
    BarcodeRenderer renderer;
    renderer.draw(&target, &rect, &settings);
    picture.writtenBack = renderer.settings.text;
    return picture;
}

// A QR Code carries bytes, which the decoder's text would give in a character set of its
// guessing: they are compared as they are.
std::string decodedData(const ZXing::Result& result) {
    if (!result.isValid()) {
        return {};
    }
    if (result.format() == ZXing::BarcodeFormat::QRCode) {
        return std::string(result.bytes().begin(), result.bytes().end());
    }
    return result.text();
}

ZXing::Result decode(RasterImage& image, ZXing::BarcodeFormat format) {
    const PixelView pixels = image.view();
    const ZXing::ImageView view(reinterpret_cast<const std::uint8_t*>(pixels.pixels), pixels.width, pixels.height,
                                ZXing::ImageFormat::RGBX, static_cast<int>(pixels.stride * sizeof(std::uint32_t)));
    return ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(format).setTryRotate(false));
}

}  // namespace
}  // namespace barcode

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace barcode;
    FuzzedDataProvider input(data, size);
    const std::int32_t symbology = input.ConsumeIntegralInRange(0, 7);
    const std::int32_t module = input.ConsumeIntegralInRange(2, 3);
    const std::string text = input.ConsumeRandomLengthString(maxTextLength);
    if (isValidText(text, symbology) != 1) {
        return 0;
    }
    const std::optional<Expectation> expected = expectationFor(symbology, text);
    if (!expected) {
        return 0;
    }

    Picture picture = drawWithQuietZone(symbology, text, module);
    // A valid text is already in the form every encoder writes back.
    if (picture.writtenBack != text) {
        std::abort();
    }
    const std::string decoded = decodedData(decode(picture.image, expected->format));
    if (decoded != expected->data && (expected->alternative.empty() || decoded != expected->alternative)) {
        std::fprintf(stderr, "symbology %d, module %d, text '%s': decoded '%s', expected '%s'\n", symbology, module,
                     text.c_str(), decoded.c_str(), expected->data.c_str());
        std::abort();
    }
    return 0;
}
