// The read-back module: the only code that links the zxing-cpp reader, loaded by the
// tool only when it is asked to verify what it draws.

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "catalogue/SymbologyRecord.h"
#include "surface/DrawSurface.h"
#include "verify/ReadBackAbi.h"
#include "verify/ReadBackRules.h"

namespace barcode {
namespace {

// Long enough for any linear symbol's data, short enough for one line.
constexpr std::size_t shownBytes = 64;

// Bytes as a reason line can hold them: quoted, anything but printable ASCII escaped.
std::string shown(std::string_view bytes) {
    std::string out = "'";
    for (std::size_t i = 0; i < bytes.size() && i < shownBytes; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 || c >= 0x7F || c == '\'' || c == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out += bytes.size() > shownBytes ? "'..." : "'";
    return out;
}

struct Image {
    const std::uint32_t* pixels;
    std::int32_t width;
    std::int32_t height;
    std::ptrdiff_t stride;
};

std::string imageProblem(const Image& image) {
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) {
        return "the image is empty";
    }
    if (image.stride < image.width) {
        return "the image's rows overlap";
    }
    if (std::int64_t{image.width} * image.height > kMaxImageBytes / std::int64_t{sizeof(std::uint32_t)}) {
        return "the image is larger than any the renderer draws";
    }
    return {};
}

// Pixels hold straight alpha, so a translucent pixel is weighed against the white paper
// a transparent label is printed on: colour * alpha + 255 * (255 - alpha), divided by
// 255 and rounded, exactly for every value up to 255 * 255. No branch, so that the
// compiler can take several pixels at a time.
void convertRow(const std::uint32_t* row, std::int32_t width, std::uint8_t* out) noexcept {
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint32_t pixel = row[x];
        const std::uint32_t alpha = pixel >> 24;
        const std::uint32_t colour = ZXing::RGBToLum(pixel & 0xFF, (pixel >> 8) & 0xFF, (pixel >> 16) & 0xFF);
        const std::uint32_t weighed = colour * alpha + 255u * (255u - alpha) + 128u;
        out[x] = static_cast<std::uint8_t>((weighed + (weighed >> 8)) >> 8);
    }
}

// The reader binarises luminance; its own conversion of four-byte pixels would ignore
// alpha and see a transparent background as black. The bars of a linear symbol make
// most rows repeat the one above, and those are copied rather than converted again.
std::vector<std::uint8_t> luminanceOverWhite(const Image& image) {
    const auto width = static_cast<std::size_t>(image.width);
    std::vector<std::uint8_t> luminance(width * static_cast<std::size_t>(image.height));
    std::uint8_t* out = luminance.data();
    const std::uint32_t* above = nullptr;
    for (std::int32_t y = 0; y < image.height; ++y, out += width) {
        const std::uint32_t* row = image.pixels + y * image.stride;
        if (above != nullptr && std::memcmp(row, above, width * sizeof(std::uint32_t)) == 0) {
            std::memcpy(out, out - width, width);
        } else {
            convertRow(row, image.width, out);
        }
        above = row;
    }
    return luminance;
}

// The data exactly as drawn: no Code 39 or Interleaved 2 of 5 check character is
// expected or taken off, no Code 39 pair is read as an extended character, and Codabar
// keeps its start and stop characters, as the encoder reports them. An EAN/UPC add-on
// is read when there is one, so that a label drawn with one is compared with it.
ZXing::DecodeHints hintsFor(const ReadBackRule& rule) {
    return ZXing::DecodeHints()
        .setFormats(rule.format)
        .setTryRotate(false)
        .setTryCode39ExtendedMode(false)
        .setValidateCode39CheckSum(false)
        .setValidateITFCheckSum(false)
        .setReturnCodabarStartEnd(true)
        .setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
}

// The reader's bytes are the symbol's content before any character set is guessed, so
// a QR Code compares byte for byte. A UPC-A symbol is the EAN-13 symbol of first digit
// 0, and readers asked for EAN-13 report it so, with that 0 in front. An add-on follows
// the main symbol's data after a space.
std::string reportedData(const ZXing::Result& result, const ReadBackRule& rule) {
    const ZXing::ByteArray& bytes = result.bytes();
    std::string data(bytes.begin(), bytes.end());
    const std::size_t mainLength = std::min(data.find(' '), data.size());
    if (rule.format == ZXing::BarcodeFormat::UPCA && result.format() == ZXing::BarcodeFormat::EAN13 &&
        mainLength == 13 && data.front() == '0') {
        data.erase(0, 1);
    }
    return data;
}

std::string readBackProblem(const Image& image, std::int32_t symbology, std::string_view expected) {
    if (auto refusal = readBackRefusal(symbology, expected)) {
        return *refusal;
    }
    if (std::string problem = imageProblem(image); !problem.empty()) {
        return problem;
    }
    const ReadBackRule& rule = *findReadBackRule(symbology);
    const std::vector<std::uint8_t> luminance = luminanceOverWhite(image);
    const ZXing::ImageView view(luminance.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    const ZXing::Result result = ZXing::ReadBarcode(view, hintsFor(rule));
    if (!result.isValid()) {
        return "no " + std::string(symbologyRecord(rule.symbology).displayName) + " symbol found";
    }
    if (!rule.identifier.empty() && result.symbologyIdentifier() != rule.identifier) {
        return "read back with the identifier " + shown(result.symbologyIdentifier()) + ", expected " +
               shown(rule.identifier);
    }
    const std::string data = reportedData(result, rule);
    if (data != expected) {
        return "read back as " + shown(data) + ", expected " + shown(expected);
    }
    return {};
}

void writeReason(char* reason, std::size_t size, std::string_view text) noexcept {
    if (reason == nullptr || size == 0) {
        return;
    }
    const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(reason, text.data(), length);
    reason[length] = '\0';
}

}  // namespace
}  // namespace barcode

extern "C" __attribute__((visibility("default"))) int barcode_readback_v2(
    const std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::ptrdiff_t stride,
    std::int32_t symbology, const char* expected, std::size_t expected_length, char* reason,
    std::size_t reason_size) {
    using namespace barcode;
    try {
        const std::string_view expectedData =
            expected != nullptr ? std::string_view(expected, expected_length) : std::string_view();
        const std::string problem = readBackProblem({pixels, width, height, stride}, symbology, expectedData);
        writeReason(reason, reason_size, problem);
        return problem.empty() ? 1 : 0;
    } catch (const std::bad_alloc&) {
        writeReason(reason, reason_size, "out of memory while reading the image back");
    } catch (const std::exception& error) {
        if (reason != nullptr && reason_size > 0) {
            std::snprintf(reason, reason_size, "the reader failed: %s", error.what());
        }
    } catch (...) {
        writeReason(reason, reason_size, "the reader failed");
    }
    return 0;
}

static_assert(std::is_same_v<decltype(&barcode_readback_v2), barcode_readback_fn>,
              "the entry point has the type the tool calls it by");
