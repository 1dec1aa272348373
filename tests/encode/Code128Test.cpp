#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "encode/ModuleImage.h"
#include "symbologies/code128/Code128.h"

namespace barcode::testing {
namespace {

// Eleven modules a symbol character, the check character one of them, and the stop
// pattern's thirteen.
std::size_t symbolCharacters(const EncodedSymbol& symbol) { return (symbol.modules.size() - 13) / 11 - 1; }

std::string printable(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            out.push_back(c);
        } else {
            out += escapedForPeer(std::string(1, c));
        }
    }
    return out;
}

struct FewestCase {
    std::string text;
    std::size_t characters;  // start character and data, check character excepted
};

// Each count was worked out by hand over every way of coding the text.
TEST(Code128, TakesTheFewestSymbolCharacters) {
    const std::vector<FewestCase> cases = {
        {"1234567890", 6},                    // C throughout
        {"12345678901", 8},                   // an odd digit out in B
        {"ABC123", 7},                        // three digits do not pay for a switch to C
        {"a123456b", 8},                      // six digits do
        {"a\x01" "b", 5},                     // one control character shifted into A
        {"\x01" "a\x01" "a\x01", 8},          // A, lower case shifted in
        {"\xe9\xe9\xe9\xe9", 7},              // four high bytes latch FNC4 (2 + 4 < 8)
        {"\xe9" "a\xe9", 6},                  // two high bytes apart shift one at a time
        {"\xe9\xe9\xe9" "1234\xe9\xe9\xe9", 13},  // the latch holds across a switch to C and back
    };
    for (const FewestCase& c : cases) {
        EXPECT_EQ(symbolCharacters(encodeCode128(c.text)), c.characters) << printable(c.text);
    }
}

struct TextCase {
    std::string text;
    std::string data;
    std::string printed;
};

TEST(Code128, EscapesGiveFunctionCharactersAndPrintedTextStaysPlain) {
    const std::vector<TextCase> cases = {
        {"A\\\\B", "A\\B", "A\\B"},
        {"ab\\F1c", "ab\x1d" "c", "abc"},
        {"\\F2ab\\F3", "ab", "ab"},
        {"\\Fx\\", "\\Fx\\", "\\Fx\\"},
        {"\n\x1b\xe9\x85", "\n\x1b\xe9\x85", "\\n\\x1b\xc3\xa9\\x85"},
        // FNC1 first marks GS1 data, after a single letter an application: neither is data.
        {"\\F101234", "01234", "01234"},
        {"a\\F1bc", "abc", "abc"},
        {"\\F4A", "\xc1", "A"},
    };
    for (const TextCase& c : cases) {
        const EncodedSymbol symbol = encodeCode128(c.text);
        EXPECT_EQ(symbol.data, c.data) << printable(c.text);
        EXPECT_EQ(symbol.printed, c.printed) << printable(c.text);
        EXPECT_EQ(symbol.writtenBackText, c.text);
    }
}

// What the encoder says a reader reports for function characters is what one does.
TEST(Code128Oracles, FunctionCharactersReadAsTheEncoderSays) {
    for (const std::string text : {"ab\\F1c", "\\F101234\\F156", "a\\F1bc", "\\F4A\\F4\\F4\\F4bc", "x\\F2y"}) {
        const EncodedSymbol symbol = encodeCode128(text);
        const ModulePng png(symbol, 2);
        const auto zxing = zxingBytes(png.path(), "Code128");
        ASSERT_TRUE(zxing.has_value()) << text;
        EXPECT_EQ(zxing->bytes, symbol.data) << text;
    }
}

// Texts that make the encoder use every code set, shifts, switches and the latch: runs
// of digits, capitals, lower case, control characters and bytes over 127.
std::string randomText(std::mt19937& random) {
    const std::vector<std::pair<int, int>> ranges = {{'0', '9'}, {'A', 'Z'},   {'a', 'z'},
                                                     {0, 31},    {128, 255}, {32, 127}};
    std::uniform_int_distribution<std::size_t> pickRange(0, ranges.size() - 1);
    std::uniform_int_distribution<int> runLength(1, 9);
    std::string text;
    for (int run = std::uniform_int_distribution<int>(2, 6)(random); run > 0; --run) {
        const auto [low, high] = ranges[pickRange(random)];
        std::uniform_int_distribution<int> pickByte(low, high);
        for (int n = runLength(random); n > 0; --n) {
            text.push_back(static_cast<char>(pickByte(random)));
        }
    }
    return text;
}

bool isAscii(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// A backslash in a random text would start an escape: double it.
std::string asCode128Text(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return text;
}

// Far more texts than the readers can be run on: each must come back whole through the
// encoder's own model of a reader, which the oracles below hold to the readers.
TEST(Code128, ManyRandomTextsComeBackWhole) {
    std::mt19937 random(2048);
    for (int i = 0; i < 5000; ++i) {
        const std::string bytes = randomText(random);
        const EncodedSymbol symbol = encodeCode128(asCode128Text(bytes));
        ASSERT_EQ(symbol.data, bytes) << printable(bytes);
        ASSERT_EQ(symbol.modules.size() % 11, 2U) << printable(bytes);
    }
}

// The cases above whose reading depends on how a reader follows the FNC4 latch, then
// random texts.
std::vector<std::string> oracleTexts() {
    std::vector<std::string> texts = {"\xe9\xe9\xe9" "1234\xe9\xe9\xe9", "\xe9\xe9\xe9\xe9", "\xe9" "a\xe9",
                                      "\x01" "a\x01" "a\x01", std::string("\0\x7f\x80\xff", 4)};
    std::mt19937 random(128);
    while (texts.size() < 40) {
        texts.push_back(randomText(random));
    }
    return texts;
}

TEST(Code128Oracles, TextsReadByteForByteAndNoWiderThanThePeer) {
    const std::vector<std::string> texts = oracleTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& bytes = texts[i];
        const EncodedSymbol symbol = encodeCode128(asCode128Text(bytes));
        ASSERT_EQ(symbol.data, bytes);
        const auto moduleWidth = static_cast<std::int32_t>(1 + i % 4);
        const ModulePng png(symbol, moduleWidth);
        ASSERT_TRUE(png.written());
        const auto zxing = zxingBytes(png.path(), "Code128");
        ASSERT_TRUE(zxing.has_value()) << printable(bytes) << " at " << moduleWidth;
        EXPECT_EQ(zxing->bytes, bytes) << printable(bytes);
        // zbarimg misses some symbols drawn at one pixel a module, the peer's own too
        // (measured with RRHLVOHFQhZLDNIUUWD): it reads them at two.
        if (isAscii(bytes)) {
            const ModulePng zbarPng(symbol, std::max(moduleWidth, 2));
            EXPECT_EQ(zbarRaw(zbarPng.path()), bytes) << printable(bytes);
        }
        const auto peer = peerWidth({"-b", "CODE128", "--binary", "--esc", "-d", escapedForPeer(bytes)});
        ASSERT_TRUE(peer.has_value()) << printable(bytes);
        EXPECT_LE(symbol.modules.size(), *peer) << printable(bytes);
        if (symbol.modules.size() < *peer) {
            std::cout << "narrower than the peer: " << printable(bytes) << " " << symbol.modules.size() << " < "
                      << *peer << " modules\n";
        }
    }
}

}  // namespace
}  // namespace barcode::testing
