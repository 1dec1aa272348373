#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/Symbology.h"
#include "fixtures/Decoders.h"
#include "fixtures/MatrixSymbols.h"
#include "platform/QrMatrix.h"
#include "symbologies/matrix/QrCodeOptions.h"
#include "symbologies/matrix/Utf8Text.h"

namespace barcode::testing {
namespace {

constexpr auto qrCode = static_cast<std::int32_t>(Symbology::QrCode);
constexpr std::int32_t qrQuietZone = 4;

const std::string typed = "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC";  // Grüße 日本

// Drawn as the renderer draws it, the text reads back in both readers as typed rather
// than as characters of another character set.
TEST(QrCodeUtf8, ReadsBackAsTyped) {
    const RenderedPng png = renderToPng(qrCode, typed, 4, 0);
    ASSERT_FALSE(png.path().empty());
    const auto zbar = decodeWithZbar(png);
    ASSERT_TRUE(zbar.has_value());
    EXPECT_EQ(zbar->text, typed);
    const auto zxing = reportWithZxing(png);
    ASSERT_TRUE(zxing.has_value());
    EXPECT_EQ(zxing->text, typed);
}

// Only a text of valid UTF-8 beyond ASCII gets the character set header: ASCII and
// other bytes give the very symbol of plain 8-bit data they gave before.
TEST(QrCodeUtf8, OnlyUtf8BeyondAsciiGetsTheHeader) {
    struct Case {
        const char* name;
        std::string text;
        bool header;
    };
    const std::vector<Case> cases = {
        {"ascii", "https://example.com/a", false},
        {"latin-1", "Gr\xFC\xDF" "e", false},
        {"cut short", "Gr\xC3", false},
        {"utf-8", typed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto symbol = encodeQrCode(c.text, {});
        const auto plain = encodeQrMatrix(c.text);
        ASSERT_TRUE(symbol.has_value());
        ASSERT_TRUE(plain.has_value());
        std::string plainModules;
        for (const std::uint8_t dark : plain->dark) {
            plainModules.push_back(dark != 0 ? '1' : '0');
        }
        EXPECT_EQ(symbol->modules != plainModules, c.header);
        EXPECT_EQ(symbol->data, c.text);
    }
}

TEST(QrCodeUtf8, TellsUtf8BeyondAsciiFromOtherBytes) {
    struct Case {
        const char* name;
        std::string text;
        bool utf8BeyondAscii;
    };
    const std::vector<Case> cases = {
        {"empty", "", false},
        {"ascii", "plain text\x01", false},
        {"two bytes", "\xC3\xBC", true},
        {"three bytes", "\xE6\x97\xA5", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"lone continuation", "a\x80", false},
        {"cut short", "\xE6\x97", false},
        {"continuation missing", "\xC3" "A", false},
        {"latin-1", "\xFC", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isUtf8BeyondAscii(c.text), c.utf8BeyondAscii) << c.name;
    }
}

// More error correction never needs a smaller symbol for the same text, and H a larger
// one than L; each level reads back.
TEST(QrCodeLevel, HigherLevelsGiveLargerSymbolsThatReadBack) {
    const std::string text = "https://example.com/label/0123456789";
    std::int32_t previous = 0;
    const std::vector<std::pair<QrErrorCorrection, std::string>> levels = {
        {QrErrorCorrection::L, "L"}, {QrErrorCorrection::M, "M"}, {QrErrorCorrection::Q, "Q"}, {QrErrorCorrection::H, "H"}};
    for (const auto& [level, name] : levels) {
        SCOPED_TRACE("level " + name);
        const auto symbol = encodeQrCode(text, {level});
        ASSERT_TRUE(symbol.has_value());
        EXPECT_GE(symbol->rows, previous);
        previous = symbol->rows;
        const ScratchDirectory folder;
        ASSERT_TRUE(writeMatrixPng(*symbol, 3, qrQuietZone, folder / "qr.png"));
        EXPECT_EQ(decodeQrBytesWithZbar(folder / "qr.png"), text);
        const auto reported = reportWithZxing(folder / "qr.png");
        ASSERT_TRUE(reported.has_value());
        EXPECT_EQ(reported->text, text);
        EXPECT_EQ(reported->errorCorrection, name);
    }
    EXPECT_GT(previous, encodeQrCode(text, {QrErrorCorrection::L})->rows);
    EXPECT_EQ(encodeQrCode(text, {QrErrorCorrection::M}), encodeQrCode(text, {}));
}

}  // namespace
}  // namespace barcode::testing
