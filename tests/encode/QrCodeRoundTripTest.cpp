#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/Symbology.h"
#include "fixtures/Decoders.h"

namespace barcode::testing {
namespace {

constexpr auto qrCode = static_cast<std::int32_t>(Symbology::QrCode);

struct QrText {
    std::string name;
    std::string bytes;
    // The zxing-cpp reader misses a version 40 symbol at two pixels per module (another
    // encoder's symbol of the same bytes too) unless told the image holds nothing else.
    bool zxingNeedsPureImage = false;

    friend void PrintTo(const QrText& text, std::ostream* os) {
        *os << text.name << " (" << text.bytes.size() << " bytes)";
    }
};

std::string cycled(std::string_view pattern, std::size_t length) {
    std::string text;
    while (text.size() < length) {
        text.append(pattern.substr(0, length - text.size()));
    }
    return text;
}

// Every byte from 0x80 to 0xFF, with 0x00 between the two halves.
std::string highBytesAroundNul() {
    std::string text;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        if (byte == 0xC0) {
            text.push_back('\0');
        }
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

// Every byte value in turn, 0x00 included: 2331 bytes, the most a symbol of level M holds.
std::string longestText() {
    std::string text;
    for (std::size_t i = 0; i < 2331; ++i) {
        text.push_back(static_cast<char>(i % 256));
    }
    return text;
}

const std::vector<QrText>& qrTexts() {
    static const std::vector<QrText> texts = {
        {"Digits", "01234567890123456789", false},
        {"WebAddress", "https://id.gs1.org/01/09506000134352", false},
        {"MixedText500", cycled("The quick brown fox jumps over 13 lazy dogs; 42% off / $9.99 + tax! ", 500), false},
        {"HighBytesAroundNul", highBytesAroundNul(), false},
        {"Longest", longestText(), true},
    };
    return texts;
}

using QrParam = std::tuple<QrText, std::int32_t>;

std::string qrName(const ::testing::TestParamInfo<QrParam>& info) {
    return std::get<0>(info.param).name + "_module" + std::to_string(std::get<1>(info.param));
}

// Byte for byte, without printing kilobytes of binary on a mismatch.
void expectBytes(const std::optional<std::string>& decoded, const std::string& expected) {
    ASSERT_TRUE(decoded.has_value()) << "nothing decoded";
    if (*decoded == expected) {
        return;
    }
    std::size_t at = 0;
    while (at < decoded->size() && at < expected.size() && (*decoded)[at] == expected[at]) {
        ++at;
    }
    ADD_FAILURE() << "decoded " << decoded->size() << " bytes, expected " << expected.size()
                  << "; they first differ at byte " << at;
}

// The drawing alone, with no margin around it: its own quiet zone of 4 modules is what
// the readers get.
RenderedPng drawnAlone(const std::string& text, std::int32_t moduleWidth) {
    return renderToPng(qrCode, text, moduleWidth, 0);
}

class QrCodeZbarRoundTrip : public ::testing::TestWithParam<QrParam> {};
class QrCodeZxingRoundTrip : public ::testing::TestWithParam<QrParam> {};

TEST_P(QrCodeZbarRoundTrip, ReadsEveryByteAsGiven) {
    const auto& [text, moduleWidth] = GetParam();
    const RenderedPng png = drawnAlone(text.bytes, moduleWidth);
    ASSERT_FALSE(png.path().empty());
    expectBytes(decodeQrBytesWithZbar(png), text.bytes);
}

TEST_P(QrCodeZxingRoundTrip, ReadsEveryByteAsGiven) {
    const auto& [text, moduleWidth] = GetParam();
    const RenderedPng png = drawnAlone(text.bytes, moduleWidth);
    ASSERT_FALSE(png.path().empty());
    expectBytes(decodeQrBytesWithZxing(png, text.zxingNeedsPureImage), text.bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, QrCodeZbarRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(qrTexts()), ::testing::Values(2, 3, 4)), qrName);
INSTANTIATE_TEST_SUITE_P(Texts, QrCodeZxingRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(qrTexts()), ::testing::Values(1, 2, 3, 4)), qrName);

}  // namespace
}  // namespace barcode::testing
