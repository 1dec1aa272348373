#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/Decoders.h"
#include "fixtures/MatrixSymbols.h"
#include "symbologies/matrix/Pdf417.h"

namespace barcode::testing {
namespace {

enum class Length : std::uint8_t { Short, Half, Largest };

struct Pdf417Case {
    TextKind kind;
    Length length;
};

// The longest prefix of a random text of kind that a symbol of the recommended level
// (or the highest below it that holds the data) holds.
std::string longestHeld(TextKind kind, std::uint32_t seed) {
    const std::string text = randomText(kind, 2800, seed);
    std::size_t held = 1;
    std::size_t refused = text.size() + 1;
    while (refused - held > 1) {
        const std::size_t middle = (held + refused) / 2;
        (encodePdf417(text.substr(0, middle)) ? held : refused) = middle;
    }
    return text.substr(0, held);
}

std::string textOf(const Pdf417Case& c) {
    const auto seed = static_cast<std::uint32_t>(100 + static_cast<int>(c.kind));
    if (c.length == Length::Short) {
        return randomText(c.kind, 9, seed);
    }
    const std::string longest = longestHeld(c.kind, seed);
    return c.length == Length::Largest ? longest : longest.substr(0, longest.size() / 2);
}

const char* nameOf(Length length) {
    return length == Length::Short ? "Short" : length == Length::Half ? "Half" : "Largest";
}

std::vector<Pdf417Case> allCases() {
    std::vector<Pdf417Case> cases;
    for (const TextKind kind : {TextKind::Ascii, TextKind::Digits, TextKind::Bytes}) {
        for (const Length length : {Length::Short, Length::Half, Length::Largest}) {
            cases.push_back({kind, length});
        }
    }
    return cases;
}

// The peer's symbol drawn as ours is: each row three modules tall.
std::optional<EncodedSymbol> peerPdf417(const std::string& text) {
    return peerSymbol("PDF417", text, {}, Pdf417Options{}.rowHeightModules);
}

// The reader misses some large symbols at one pixel a module, the peer's as well as
// ours; from two pixels on it reads ours every time.
constexpr std::int32_t widthAlwaysRead = 2;

class Pdf417RandomText : public ::testing::TestWithParam<Pdf417Case> {};

TEST_P(Pdf417RandomText, ReadsBackByteForByte) {
    const std::string text = textOf(GetParam());
    const auto ours = encodePdf417(text);
    ASSERT_TRUE(ours.has_value());
    const auto peer = peerPdf417(text);
    const ScratchDirectory folder;
    int oursRead = 0;
    int peersRead = 0;
    for (std::int32_t moduleWidth = 1; moduleWidth <= 4; ++moduleWidth) {
        SCOPED_TRACE("module width " + std::to_string(moduleWidth));
        const auto ourPng = folder / ("ours" + std::to_string(moduleWidth) + ".png");
        ASSERT_TRUE(writeMatrixPng(*ours, moduleWidth, pdf417QuietZoneModules, ourPng));
        const auto decoded = decodeBytesWithZxing(ourPng, "PDF417");
        if (decoded) {
            EXPECT_EQ(byteMismatch(*decoded, text), "");
        } else {
            EXPECT_LT(moduleWidth, widthAlwaysRead) << "zxing-cpp reads nothing";
        }
        oursRead += decoded ? 1 : 0;
        const auto peerPng = folder / ("peer" + std::to_string(moduleWidth) + ".png");
        if (peer && writeMatrixPng(*peer, moduleWidth, pdf417QuietZoneModules, peerPng)) {
            peersRead += decodeBytesWithZxing(peerPng, "PDF417") ? 1 : 0;
        }
    }
    const ModuleCount our = moduleCountOf(*ours);
    std::cout << "[ reads    ] " << nameOf(GetParam().kind) << " " << text.size() << " bytes, " << our.columns
              << " modules x " << our.rows / 3 << " rows";
    if (peer) {
        std::cout << " (peer's " << moduleCountOf(*peer).columns << " x " << moduleCountOf(*peer).rows / 3 << ")";
    } else {
        std::cout << " (the peer makes none)";
    }
    std::cout << ": zxing-cpp " << oursRead << "/4, peer's " << peersRead << "/4\n";
}

INSTANTIATE_TEST_SUITE_P(Texts, Pdf417RandomText, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Pdf417Case>& info) {
                             return std::string(nameOf(info.param.kind)) + nameOf(info.param.length);
                         });

const std::string sample = "PDF417 row by row: 0123456789 abcdefghij";

// Each level adds error correction codewords, so no level's symbol is smaller than the
// one below, and the highest reads back as well as the lowest.
TEST(Pdf417Level, MoreCorrectionNeverShrinksTheSymbol) {
    std::int64_t previous = 0;
    for (std::int32_t level = 0; level <= 8; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto symbol = encodePdf417(sample, {level, 3});
        ASSERT_TRUE(symbol.has_value());
        EXPECT_GE(moduleCountOf(*symbol).modules(), previous);
        previous = moduleCountOf(*symbol).modules();
    }
    EXPECT_GT(previous, 4 * moduleCountOf(*encodePdf417(sample, {0, 3})).modules());
    for (const std::int32_t level : {0, 8}) {
        const ScratchDirectory folder;
        ASSERT_TRUE(writeMatrixPng(*encodePdf417(sample, {level, 3}), 2, pdf417QuietZoneModules, folder / "l.png"));
        const auto reported = reportWithZxing(folder / "l.png");
        ASSERT_TRUE(reported.has_value());
        EXPECT_EQ(reported->text, sample);
        EXPECT_EQ(reported->errorCorrection, std::to_string(level));
    }
}

// Without a level asked for, the recommended minimum for the amount of data: a few
// characters get level 2, some hundreds of bytes more (bytes take five codewords for
// six; 1 to 40 data codewords get level 2, to 160 level 3, to 320 level 4, then 5).
TEST(Pdf417Level, DefaultsToTheRecommendedMinimum) {
    struct Case {
        std::string text;
        std::int32_t level;
    };
    const std::vector<Case> cases = {
        {"ABC", 2},
        {randomText(TextKind::Bytes, 150, 7), 3},
        {randomText(TextKind::Bytes, 300, 7), 4},
        {randomText(TextKind::Bytes, 700, 7), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.text.size()) + " characters");
        const auto symbol = encodePdf417(c.text);
        ASSERT_TRUE(symbol.has_value());
        EXPECT_TRUE(*symbol == *encodePdf417(c.text, {c.level, 3}));
    }
}

TEST(Pdf417Level, RefusesWhatNoSymbolIs) {
    EXPECT_FALSE(encodePdf417("").has_value());
    EXPECT_FALSE(encodePdf417(sample, {9, 3}).has_value());
    EXPECT_FALSE(encodePdf417(sample, {-1, 3}).has_value());
    EXPECT_FALSE(encodePdf417(sample, {std::nullopt, 0}).has_value());
    EXPECT_FALSE(encodePdf417(randomText(TextKind::Bytes, 1200, 3), {8, 3}).has_value());
}

// Every symbol row is rowHeightModules equal module rows, each starting with the start
// pattern.
TEST(Pdf417Rows, EachSymbolRowIsDrawnRowHeightModulesTall) {
    for (const std::int32_t rowHeight : {1, 3, 4}) {
        SCOPED_TRACE("row height " + std::to_string(rowHeight));
        const auto symbol = encodePdf417(sample, {std::nullopt, rowHeight});
        ASSERT_TRUE(symbol.has_value());
        const ModuleCount count = moduleCountOf(*symbol);
        ASSERT_EQ(count.rows % rowHeight, 0);
        EXPECT_EQ(count.rows / rowHeight, moduleCountOf(*encodePdf417(sample, {std::nullopt, 1})).rows);
        const auto columns = static_cast<std::size_t>(count.columns);
        for (std::int32_t row = 0; row < count.rows; ++row) {
            const std::string modules = symbol->modules.substr(static_cast<std::size_t>(row) * columns, columns);
            EXPECT_TRUE(modules.starts_with("11111111010101000")) << "row " << row;
            const auto first = static_cast<std::size_t>(row - row % rowHeight) * columns;
            EXPECT_EQ(modules, symbol->modules.substr(first, columns)) << "row " << row;
        }
    }
}

}  // namespace
}  // namespace barcode::testing
