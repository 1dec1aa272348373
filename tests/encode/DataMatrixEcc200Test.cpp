#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/Decoders.h"
#include "fixtures/LibdmtxDataMatrix.h"
#include "fixtures/MatrixSymbols.h"
#include "symbologies/matrix/DataMatrixRequest.h"
#include "symbologies/matrix/DataMatrix.h"
#include "symbologies/matrix/DataMatrixEncodation.h"
#include "symbologies/matrix/DataMatrixSymbol.h"
#include "symbologies/matrix/MatrixSymbol.h"

namespace barcode::testing {
namespace {

std::string digits(std::size_t length, std::size_t step = 7) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += static_cast<char>('0' + (i * step + 3) % 10);
    }
    return text;
}

EncodedSymbol symbolOf(const ModuleGrid& grid) { return matrixSymbolOf(grid, 1, "", ""); }

std::string sizeName(std::int32_t rows, std::int32_t columns) {
    return std::to_string(rows) + "x" + std::to_string(columns);
}

// The example every ECC 200 encoder is first checked with: "123456" as three digit pairs
// in a 10 x 10 symbol, and its five error correction codewords.
TEST(Ecc200Codewords, AreTheKnownOnesOfTheSmallestSymbol) {
    const auto encodation = DataMatrixEncodation::of("123456", std::nullopt);
    ASSERT_TRUE(encodation.has_value());
    const std::vector<std::uint8_t> data = encodation->codewords(3);
    EXPECT_EQ(data, (std::vector<std::uint8_t>{142, 164, 186}));
    const auto size = ecc200SizeOf({10, 10});
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(withErrorCorrection(data, *size), (std::vector<std::uint8_t>{142, 164, 186, 114, 25, 5, 88, 102}));
}

// Digits are digit pairs and pads in any encoder, so the symbol of a size must be the
// peer's module for module: finder and timing of each region, the placement with its
// corner codewords (each corner comes with some sizes only, so all of them), the
// Reed-Solomon blocks and their interleaving, the scrambled pads.
TEST(Ecc200Symbol, IsThePeersModuleForModuleInEverySize) {
    // The peer numbers the squares from 1 and the rectangles from 25, smallest first.
    std::vector<std::pair<Ecc200Size, int>> sizes;
    for (const Ecc200Size& size : ecc200SizesOf(DataMatrixShape::Square)) {
        sizes.emplace_back(size, static_cast<int>(sizes.size()) + 1);
    }
    for (const Ecc200Size& size : ecc200SizesOf(DataMatrixShape::Rectangle)) {
        sizes.emplace_back(size, static_cast<int>(sizes.size()) + 2);
    }
    ASSERT_EQ(sizes.back().second, 30);
    for (const auto& [size, peerVersion] : sizes) {
        SCOPED_TRACE(sizeName(size.rows, size.columns));
        // Half the data codewords, so that pads follow the data; two texts, so that the
        // bits of each corner codeword differ in one of them.
        for (const std::size_t step : {7U, 3U}) {
            const std::string text = digits(static_cast<std::size_t>(size.dataCodewords), step);
            const DataMatrixRequest request{DataMatrixShape::Square, DataMatrixSize{size.rows, size.columns}, {}};
            const auto ours = encodeEcc200(text, request);
            ASSERT_TRUE(ours.has_value());
            const auto peer = peerSymbol("DATAMATRIX", text, {"--vers=" + std::to_string(peerVersion)});
            ASSERT_TRUE(peer.has_value());
            EXPECT_EQ(symbolOf(*ours).modules, peer->modules) << text;
        }
    }
}

// Texts each encodation and each rule for the end of the data is needed for: the size
// the encodation gives (a larger one shows a rule or a mode missing), the latch of the
// mode that is cheapest (among the first codewords: a character or two may come before
// it in ASCII at the same cost), and the bytes both readers read back.
struct EncodationCase {
    const char* name;
    std::string text;
    DataMatrixShape shape;
    std::optional<DataMatrixSize> size;  // none where several ways give the same count
    std::optional<std::uint8_t> leadingCodeword;  // one of the first three
};

std::vector<EncodationCase> encodationCases() {
    const std::string upper26 = "QWERTYUIOPASDFGHJKLZXCVBNM";
    const std::string highBytes = "\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC\xC3\x9F\xC3\xA9\xC3\xA8\xF0\x9F\x98\x80\xC2";
    // ascii in front: g++ 12 warns of an overflow that is not there in "A" + std::string.
    const auto highField = [](std::size_t length, const char* ascii = "") {
        std::string field = ascii;
        for (std::size_t i = 0; i < length; ++i) {
            field += static_cast<char>(128 + (i * 37) % 128);
        }
        return field;
    };
    return {
        {"DigitPairs", "12345678", DataMatrixShape::Square, DataMatrixSize{12, 12}, 142},
        {"DigitsInRectangle", "1234567890", DataMatrixShape::Rectangle, DataMatrixSize{8, 18}, 142},
        // 21 codewords in C40, 30 in ASCII.
        {"C40", upper26 + "QWER", DataMatrixShape::Square, DataMatrixSize{20, 20}, 230},
        {"Text", "thequickbrownfoxjumpsoverthela", DataMatrixShape::Square, DataMatrixSize{20, 20}, 239},
        // * and > are X12's own; C40 shifts them.
        {"X12", "ABC*123>DEF*456>GHI*789>JKL*0", DataMatrixShape::Square, DataMatrixSize{20, 20}, 238},
        {"Edifact", "AB:CD;EF<GH=IJ?KL@MN[OP]QR^ST", DataMatrixShape::Square, DataMatrixSize{22, 22}, 240},
        {"Base256", highBytes, DataMatrixShape::Square, DataMatrixSize{20, 20}, 231},
        // Over 249 bytes the field's length takes two codewords.
        {"Base256LongField", highField(300), DataMatrixShape::Square, DataMatrixSize{72, 72}, 231},
        // 281 codewords with two length codewords; the length 0, the field running to the
        // end of the symbol, makes it 280.
        {"Base256ToSymbolEnd", highField(277, "A"), DataMatrixShape::Square, DataMatrixSize{64, 64}, 231},
        {"Base256LargestSymbol", highField(1302), DataMatrixShape::Square, DataMatrixSize{132, 132}, 231},
        {"ModeSwitches", "ABCDEFGHIJKL1234567890abcdefghijkl\xE9\xE8\xEA:;<=>?@[]^ABC*>12\x01\x7F",
         DataMatrixShape::Square, std::nullopt, std::nullopt},
        // A letter in ASCII and five C40 triples fill all 12 codewords: no unlatch.
        {"TriplesFillTheSymbol", upper26.substr(0, 16), DataMatrixShape::Square, DataMatrixSize{16, 16}, 230},
        // 23 triples behind two letters in ASCII fill all 49 codewords.
        {"TriplesFillTheRectangle", upper26 + upper26 + upper26.substr(0, 19), DataMatrixShape::Rectangle,
         DataMatrixSize{16, 48}, 230},
        // Eleven EDIFACT groups leave one codeword, where the decoder returns to ASCII by
        // itself: the last two digits go there as a pair without unlatch (26 x 26 with it).
        {"EdifactEndsInAscii", "]:[=>]10:^]00<[1@?@3^[;><<:@;^=[:==^]0<;>@;[[20", DataMatrixShape::Square,
         DataMatrixSize{24, 24}, 240},
        // Six groups, and three characters closed by the unlatch fill all 22 codewords.
        {"EdifactPartialGroup", ":;<=>?@[]^:;<=>?@[]^:;<=>?@", DataMatrixShape::Square, DataMatrixSize{20, 20}, 240},
        {"SingleCharacter", "7", DataMatrixShape::Square, DataMatrixSize{10, 10}, 56},
        {"TwoBlocks", digits(400), DataMatrixShape::Square, DataMatrixSize{52, 52}, std::nullopt},
        {"SixBlocks", digits(2000), DataMatrixShape::Square, DataMatrixSize{120, 120}, std::nullopt},
        {"MultiRegion", digits(100), DataMatrixShape::Square, DataMatrixSize{32, 32}, std::nullopt},
    };
}

class Ecc200Encodation : public ::testing::TestWithParam<EncodationCase> {};

TEST_P(Ecc200Encodation, GivesTheSmallestSizeAndReadsBack) {
    const EncodationCase& c = GetParam();
    const auto grid = encodeEcc200(c.text, {c.shape, std::nullopt, std::nullopt});
    ASSERT_TRUE(grid.has_value());
    if (c.size) {
        EXPECT_EQ(sizeName(grid->rows, grid->columns), sizeName(c.size->rows, c.size->columns));
    }
    if (c.leadingCodeword) {
        const auto encodation = DataMatrixEncodation::of(c.text, std::nullopt);
        ASSERT_TRUE(encodation.has_value());
        const auto size = ecc200SizeOf({grid->rows, grid->columns});
        ASSERT_TRUE(size.has_value());
        const std::vector<std::uint8_t> data = encodation->codewords(size->dataCodewords);
        ASSERT_GE(data.size(), 3U);
        EXPECT_NE(std::find(data.begin(), data.begin() + 3, *c.leadingCodeword), data.begin() + 3)
            << "begins " << int{data[0]} << " " << int{data[1]} << " " << int{data[2]};
    }
    const ScratchDirectory folder;
    ASSERT_TRUE(writeMatrixPng(symbolOf(*grid), 3, dataMatrixQuietZoneModules, folder / "symbol.png"));
    const auto zxing = decodeBytesWithZxing(folder / "symbol.png", "DataMatrix");
    ASSERT_TRUE(zxing.has_value()) << "zxing-cpp reads nothing";
    EXPECT_EQ(byteMismatch(*zxing, c.text), "") << "zxing-cpp";
    const auto dmtx = decodeBytesWithDmtxread(folder / "symbol.png");
    ASSERT_TRUE(dmtx.has_value()) << "dmtxread reads nothing";
    EXPECT_EQ(byteMismatch(*dmtx, c.text), "") << "dmtxread";
}

INSTANTIATE_TEST_SUITE_P(Texts, Ecc200Encodation, ::testing::ValuesIn(encodationCases()),
                         [](const ::testing::TestParamInfo<EncodationCase>& info) { return info.param.name; });

// Five C40 triples leave one codeword, where the decoder returns to ASCII by itself: an
// unlatch there would be read as ASCII, so the pad comes straight after the triples.
TEST(Ecc200Codewords, LeaveOutTheUnlatchWhereOneCodewordIsLeft) {
    const auto encodation = DataMatrixEncodation::of("QWERTYUIOPASDFG", std::nullopt);
    ASSERT_TRUE(encodation.has_value());
    const std::vector<std::uint8_t> data = encodation->codewords(12);
    ASSERT_EQ(data.size(), 12U);
    EXPECT_EQ(data.front(), 230);
    EXPECT_EQ(data.back(), 129);
}

// FNC1 is the first codeword and, between elements, a codeword a reader turns into the
// group separator, also where C40 holds the characters around it.
TEST(Ecc200Gs1, PutsFnc1FirstAndBetweenElements) {
    const std::string elements = "10ABCDEFGHIJKLMNOPQRST\x1d"
                                 "21ABCDEFGHIJKLMNOPQRSTUV";
    const std::string withFnc1 = "\x1d" + elements;
    const auto grid = encodeEcc200(withFnc1, {DataMatrixShape::Square, std::nullopt, std::uint8_t{0x1d}});
    ASSERT_TRUE(grid.has_value());
    const auto size = ecc200SizeOf({grid->rows, grid->columns});
    ASSERT_TRUE(size.has_value());
    const auto encodation = DataMatrixEncodation::of(withFnc1, std::uint8_t{0x1d});
    ASSERT_TRUE(encodation.has_value());
    const std::vector<std::uint8_t> data = encodation->codewords(size->dataCodewords);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.front(), 232);
    const ScratchDirectory folder;
    ASSERT_TRUE(writeMatrixPng(symbolOf(*grid), 3, dataMatrixQuietZoneModules, folder / "gs1.png"));
    const auto reported = reportWithZxing(folder / "gs1.png");
    ASSERT_TRUE(reported.has_value());
    EXPECT_EQ(reported->identifier, "]d2");
    EXPECT_EQ(reported->text, elements);
}

// Never more modules than libdmtx's symbol of the same data and shape, through the
// wrapper the project drew Data Matrix with before.
TEST(Ecc200Size, IsNeverLargerThanLibdmtxs) {
    std::vector<std::string> texts;
    for (const TextKind kind : {TextKind::Ascii, TextKind::Digits, TextKind::Bytes}) {
        for (const std::size_t length : {5U, 40U, 160U, 600U}) {
            texts.push_back(randomText(kind, length, static_cast<std::uint32_t>(length) + 7));
        }
    }
    texts.emplace_back("https://id.gs1.org/01/09506000134352/10/ABC");
    for (const std::string& text : texts) {
        for (const DataMatrixShape shape : {DataMatrixShape::Square, DataMatrixShape::Rectangle}) {
            SCOPED_TRACE(std::to_string(text.size()) + " bytes, " +
                         (shape == DataMatrixShape::Square ? "square" : "rectangle"));
            const DataMatrixRequest request{shape, std::nullopt, std::nullopt};
            const auto theirs = libdmtxDataMatrix(text, request);
            const auto ours = encodeEcc200(text, request);
            if (!theirs) {
                continue;
            }
            ASSERT_TRUE(ours.has_value());
            EXPECT_LE(ours->rows * ours->columns, theirs->rows * theirs->columns)
                << sizeName(ours->rows, ours->columns) << " against libdmtx's " << sizeName(theirs->rows, theirs->columns);
            EXPECT_EQ(ours->rows == ours->columns, shape == DataMatrixShape::Square);
        }
    }
}

// 825 random printable characters, for which libdmtx's best is 120 x 120 and the peer's
// 104 x 104.
TEST(Ecc200Size, HoldsTheTextLibdmtxNeeded120x120ForIn104x104) {
    std::ifstream file(std::string(BARCODE_SOURCE_DIR) + "/tests/fixtures/datamatrix-825-ascii.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(text.size(), 825U);
    const auto libdmtx = libdmtxDataMatrix(text, {});
    ASSERT_TRUE(libdmtx.has_value());
    EXPECT_EQ(sizeName(libdmtx->rows, libdmtx->columns), "120x120");
    const auto ours = encodeEcc200(text, {});
    ASSERT_TRUE(ours.has_value());
    EXPECT_LE(ours->rows, 104);
    const ScratchDirectory folder;
    ASSERT_TRUE(writeMatrixPng(symbolOf(*ours), 3, dataMatrixQuietZoneModules, folder / "symbol.png"));
    const auto zxing = decodeBytesWithZxing(folder / "symbol.png", "DataMatrix");
    ASSERT_TRUE(zxing.has_value());
    EXPECT_EQ(byteMismatch(*zxing, text), "");
    const auto dmtx = decodeBytesWithDmtxread(folder / "symbol.png");
    ASSERT_TRUE(dmtx.has_value());
    EXPECT_EQ(byteMismatch(*dmtx, text), "");
}

}  // namespace
}  // namespace barcode::testing
