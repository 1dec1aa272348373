/*
 * Puts texts through encodeDataMatrix and encodeGs1DataMatrix and judges the symbols in two ways:
 * by module count against a peer encoder's symbol of the same text and shape, and by rendering
 * them to PNG and decoding them with zxing-cpp and dmtxread. Random texts are cut to the capacity
 * of each shape by asking the encoder itself what it still accepts, so no table of sizes is kept
 * here. Hand-picked texts then cover the encodation modes, and the last tests cover requested
 * sizes, refused input and GS1 element strings. The tests share no state: each builds its own
 * text, symbols and scratch directory.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/Decoders.h"
#include "fixtures/MatrixSymbols.h"
#include "symbologies/matrix/DataMatrix.h"

namespace barcode::testing {
namespace {

// How long a random text is: a few characters, half of what the shape's largest symbol
// holds, or all of it.
enum class Length : std::uint8_t { Short, Half, Largest };

struct DataMatrixCase {
    TextKind kind;
    DataMatrixShape shape;
    Length length;
};

// The encoder's refusal is the only measure of capacity, so a text counts as held exactly when the
// encoder returns a symbol for it.
bool holds(const std::string& text, DataMatrixShape shape) {
    return encodeDataMatrix(text, {shape, std::nullopt}).has_value();
}

// The longest prefix of a random text of kind that the shape's largest symbol holds.
std::string longestHeld(TextKind kind, DataMatrixShape shape, std::uint32_t seed) {
    // 3200 characters exceed what any ECC 200 symbol takes, even in digits, its densest content,
    // so the search below has a refused length to find.
    const std::string text = randomText(kind, 3200, seed);
    std::size_t held = 1;
    // The search keeps held as a length taken to fit and refused as one taken not to. Length 1 is
    // assumed rather than tried, and refused starts one past the end so that the full text could
    // still be found to fit. The first middle is (1 + 3201) / 2 = 1601, and at most 12 encodings
    // close the gap. It relies on a longer prefix not fitting where a shorter one is refused.
    std::size_t refused = text.size() + 1;
    while (refused - held > 1) {
        const std::size_t middle = (held + refused) / 2;
        (holds(text.substr(0, middle), shape) ? held : refused) = middle;
    }
    return text.substr(0, held);
}

// The seed depends on kind and shape but not on length, so Half is a true prefix of Largest. Both
// random-text tests call this with the same parameter and so ask for the same text.
std::string textOf(const DataMatrixCase& c) {
    const auto seed = static_cast<std::uint32_t>(static_cast<int>(c.kind) * 10 + static_cast<int>(c.shape));
    if (c.length == Length::Short) {
        return randomText(c.kind, 7, seed);
    }
    const std::string longest = longestHeld(c.kind, c.shape, seed);
    // The division rounds down: 2335 characters would give a half of 1167.
    return c.length == Length::Largest ? longest : longest.substr(0, longest.size() / 2);
}

const char* nameOf(DataMatrixShape shape) { return shape == DataMatrixShape::Square ? "Square" : "Rectangle"; }
const char* nameOf(Length length) {
    return length == Length::Short ? "Short" : length == Length::Half ? "Half" : "Largest";
}

// Three kinds, two shapes and three lengths make 18 cases.
std::vector<DataMatrixCase> allCases() {
    std::vector<DataMatrixCase> cases;
    for (const TextKind kind : {TextKind::Ascii, TextKind::Digits, TextKind::Bytes}) {
        for (const DataMatrixShape shape : {DataMatrixShape::Square, DataMatrixShape::Rectangle}) {
            for (const Length length : {Length::Short, Length::Half, Length::Largest}) {
                cases.push_back({kind, shape, length});
            }
        }
    }
    return cases;
}

// GoogleTest needs each name in a suite to be unique and made of letters, digits and underscores,
// so all three parts go in. The first is wrapped in std::string because two plain C strings cannot
// be added.
std::string caseName(const ::testing::TestParamInfo<DataMatrixCase>& info) {
    return std::string(nameOf(info.param.kind)) + nameOf(info.param.shape) + nameOf(info.param.length);
}

// The rectangles, smallest first, as the peer numbers them.
constexpr int peerFirstRectangle = 25;
constexpr int peerLastRectangle = 30;

// The peer's smallest symbol of the shape for text.
std::optional<EncodedSymbol> peerDataMatrix(const std::string& text, DataMatrixShape shape) {
    // For squares the peer chooses the size itself; for rectangles it has to be asked for each
    // size in turn.
    if (shape == DataMatrixShape::Square) {
        return peerSymbol("DATAMATRIX", text, {"--square"});
    }
    // The first version that yields a symbol is the smallest one only because the versions are
    // tried in ascending size. The upper bound is included, which gives six attempts at most.
    for (int version = peerFirstRectangle; version <= peerLastRectangle; ++version) {
        if (auto symbol = peerSymbol("DATAMATRIX", text, {"--vers=" + std::to_string(version)})) {
            return symbol;
        }
    }
    return std::nullopt;
}

class DataMatrixRandomText : public ::testing::TestWithParam<DataMatrixCase> {};

// Never larger than the peer's symbol of the same data and shape.
TEST_P(DataMatrixRandomText, IsNoLargerThanThePeersSymbol) {
    const std::string text = textOf(GetParam());
    const auto ours = encodeDataMatrix(text, {GetParam().shape, std::nullopt});
    ASSERT_TRUE(ours.has_value());
    const auto peer = peerDataMatrix(text, GetParam().shape);
    ASSERT_TRUE(peer.has_value()) << "the peer makes no symbol of " << text.size() << " characters";
    const ModuleCount our = moduleCountOf(*ours);
    const ModuleCount their = moduleCountOf(*peer);
    // Recorded properties go into GoogleTest's XML or JSON report, so the sizes can be compared
    // there even when the test passes.
    RecordProperty("characters", static_cast<int>(text.size()));
    RecordProperty("ours", std::to_string(our.rows) + "x" + std::to_string(our.columns));
    RecordProperty("peer", std::to_string(their.rows) + "x" + std::to_string(their.columns));
    EXPECT_LE(our.modules(), their.modules()) << our.rows << "x" << our.columns << " against the peer's " << their.rows
                                              << "x" << their.columns;
    // The module count alone would accept a square in place of a rectangle, so the shape is
    // checked separately; rectangles must lie flat, with fewer rows than columns.
    if (GetParam().shape == DataMatrixShape::Square) {
        EXPECT_EQ(our.rows, our.columns);
    } else {
        EXPECT_LT(our.rows, our.columns);
    }
}

// How often a reader read our symbol and the peer's of the same data, over the module
// widths tried.
struct Reads {
    int ours = 0;
    int peers = 0;
};

// The readers miss some symbols at one pixel a module, the peer's as well as ours, and
// dmtxread some large ones at two. From two pixels on, zxing-cpp reads ours every time,
// and each reader reads ours wherever it reads the peer's.
constexpr std::int32_t widthAlwaysRead = 2;

// Judges one decoding attempt. Bytes that were read must match at every width, one pixel included.
// Reading nothing is tolerated at width 1; from width 2 on it fails if the reader is held to
// reading always, or if it read the peer's symbol. With alwaysRead false and peersRead false, a
// miss at width 3 therefore passes.
void expectRead(const std::optional<std::string>& decoded, bool peersRead, bool alwaysRead, const std::string& text,
                std::int32_t moduleWidth, const char* reader) {
    if (decoded) {
        EXPECT_EQ(byteMismatch(*decoded, text), "") << reader;
    } else if (moduleWidth >= widthAlwaysRead) {
        EXPECT_FALSE(alwaysRead) << reader << " reads nothing";
        EXPECT_FALSE(peersRead) << reader << " reads the peer's symbol but not ours";
    }
}

// Both readers read every byte at module widths 1 to 4 pixels as far as they read the
// peer's symbols; the counts beside the peer's show where they miss.
TEST_P(DataMatrixRandomText, ReadsBackByteForByte) {
    const std::string text = textOf(GetParam());
    const auto ours = encodeDataMatrix(text, {GetParam().shape, std::nullopt});
    ASSERT_TRUE(ours.has_value());
    const auto peer = peerDataMatrix(text, GetParam().shape);
    ASSERT_TRUE(peer.has_value());
    const ScratchDirectory folder;
    Reads zxing;
    Reads dmtx;
    for (std::int32_t moduleWidth = 1; moduleWidth <= 4; ++moduleWidth) {
        SCOPED_TRACE("module width " + std::to_string(moduleWidth));
        const auto ourPng = folder / ("ours" + std::to_string(moduleWidth) + ".png");
        const auto peerPng = folder / ("peer" + std::to_string(moduleWidth) + ".png");
        ASSERT_TRUE(writeMatrixPng(*ours, moduleWidth, dataMatrixQuietZoneModules, ourPng));
        ASSERT_TRUE(writeMatrixPng(*peer, moduleWidth, dataMatrixQuietZoneModules, peerPng));
        const auto ourZxing = decodeBytesWithZxing(ourPng, "DataMatrix");
        const auto ourDmtx = decodeBytesWithDmtxread(ourPng);
        // For the peer's symbol only the fact of a reading counts; its bytes are not compared.
        const bool peerZxing = decodeBytesWithZxing(peerPng, "DataMatrix").has_value();
        const bool peerDmtx = decodeBytesWithDmtxread(peerPng).has_value();
        // zxing-cpp is held to reading every symbol from width 2 on, dmtxread only to doing as
        // well as on the peer's.
        expectRead(ourZxing, peerZxing, true, text, moduleWidth, "zxing-cpp");
        expectRead(ourDmtx, peerDmtx, false, text, moduleWidth, "dmtxread");
        zxing.ours += ourZxing ? 1 : 0;
        zxing.peers += peerZxing ? 1 : 0;
        dmtx.ours += ourDmtx ? 1 : 0;
        dmtx.peers += peerDmtx ? 1 : 0;
    }
    const ModuleCount our = moduleCountOf(*ours);
    // A miss that expectRead tolerates leaves no failure behind, so this line is where it shows:
    // 3/4 means that one of the four widths gave nothing.
    std::cout << "[ reads    ] " << text.size() << " characters, " << our.rows << "x" << our.columns
              << ": zxing-cpp " << zxing.ours << "/4 (peer's " << zxing.peers << "/4), dmtxread " << dmtx.ours
              << "/4 (peer's " << dmtx.peers << "/4)\n";
}

INSTANTIATE_TEST_SUITE_P(Texts, DataMatrixRandomText, ::testing::ValuesIn(allCases()), caseName);

// Texts each encodation suits best, in both shapes: never more modules than the peer's
// symbol, and read back as given.
struct EncodationCase {
    const char* name;
    std::string text;
    DataMatrixShape shape;
};

// Crosses the seven texts with both shapes, giving 14 cases.
std::vector<EncodationCase> encodationCases() {
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"UpperCaseAndDigits", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
        {"LowerCase", "the quick brown fox jumps over"},
        {"AnsiX12", "ABC*123>DEF*456>GHI*789>JKL*0"},
        {"Edifact", "AB:CD;EF<GH=IJ?KL@MN[OP]QR^ST"},
        {"HighBytes", "\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC\xC3\x9F\xC3\xA9\xC3\xA8"},
        {"WebAddress", "https://id.gs1.org/01/09506000134352/10/ABC"},
        {"SingleDigit", "7"},
    };
    std::vector<EncodationCase> cases;
    for (const auto& [name, text] : texts) {
        for (const DataMatrixShape shape : {DataMatrixShape::Square, DataMatrixShape::Rectangle}) {
            cases.push_back({name, text, shape});
        }
    }
    return cases;
}

// The unnamed namespace keeps this fixture and EncodationCase local to this source. The ECC 200
// tests define an EncodationCase with different members, and the two would clash under the one
// definition rule if they had external linkage.
class DataMatrixEncodation : public ::testing::TestWithParam<EncodationCase> {};

TEST_P(DataMatrixEncodation, IsNoLargerThanThePeersAndReadsBack) {
    // The binding goes by position, so these names must follow the member order of EncodationCase.
    const auto& [name, text, shape] = GetParam();
    const auto ours = encodeDataMatrix(text, {shape, std::nullopt});
    ASSERT_TRUE(ours.has_value());
    const auto peer = peerDataMatrix(text, shape);
    ASSERT_TRUE(peer.has_value());
    const ModuleCount our = moduleCountOf(*ours);
    const ModuleCount their = moduleCountOf(*peer);
    EXPECT_LE(our.modules(), their.modules()) << our.rows << "x" << our.columns << " against the peer's " << their.rows
                                              << "x" << their.columns;
    std::cout << "[ size     ] " << name << " " << nameOf(shape) << ": " << our.rows << "x" << our.columns
              << ", peer's " << their.rows << "x" << their.columns << "\n";
    const ScratchDirectory folder;
    // At three pixels a module both readers must succeed here, without the allowance the random
    // texts get.
    ASSERT_TRUE(writeMatrixPng(*ours, 3, dataMatrixQuietZoneModules, folder / "ours.png"));
    const auto zxing = decodeBytesWithZxing(folder / "ours.png", "DataMatrix");
    ASSERT_TRUE(zxing.has_value());
    EXPECT_EQ(byteMismatch(*zxing, text), "");
    const auto dmtx = decodeBytesWithDmtxread(folder / "ours.png");
    ASSERT_TRUE(dmtx.has_value());
    EXPECT_EQ(byteMismatch(*dmtx, text), "");
}

INSTANTIATE_TEST_SUITE_P(Texts, DataMatrixEncodation, ::testing::ValuesIn(encodationCases()),
                         [](const ::testing::TestParamInfo<EncodationCase>& info) {
                             return std::string(info.param.name) + nameOf(info.param.shape);
                         });

// A size asked for is the size drawn, or nothing when it does not exist or cannot hold
// the data.
TEST(DataMatrixSize, IsTheSizeAskedForOrNothing) {
    struct Case {
        std::string text;
        DataMatrixSize size;
        std::optional<ModuleCount> drawn;
    };
    // DataMatrixSize takes rows first and ModuleCount columns first, so {16, 48} is expected as
    // ModuleCount{48, 16}. {18, 8} is refused because a rectangle is not turned on its side, and
    // {144, 144} is refused although five digits would need little room.
    const std::vector<Case> cases = {
        {"12345", {32, 32}, ModuleCount{32, 32}},
        {"12345", {16, 48}, ModuleCount{48, 16}},
        {"12345", {8, 18}, ModuleCount{18, 8}},
        {std::string(60, '7'), {8, 18}, std::nullopt},  // 30 codewords, the size holds 5
        {"12345", {11, 11}, std::nullopt},
        {"12345", {18, 8}, std::nullopt},
        {"12345", {144, 144}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.rows) + "x" + std::to_string(c.size.columns));
        // The shape stays Square even for the rectangular sizes, which shows that an explicit size
        // overrides it.
        const auto symbol = encodeDataMatrix(c.text, {DataMatrixShape::Square, c.size});
        // Stops the test on a mismatch, so a symbol present below implies that drawn has a value
        // to dereference.
        ASSERT_EQ(symbol.has_value(), c.drawn.has_value());
        if (symbol) {
            EXPECT_EQ(moduleCountOf(*symbol).columns, c.drawn->columns);
            EXPECT_EQ(moduleCountOf(*symbol).rows, c.drawn->rows);
        }
    }
}

// The lower-case runs pack three characters into two codewords at best: 3000 need about 2000,
// beyond any symbol, and 100 need about 67, while the largest rectangle holds 49.
TEST(DataMatrixSize, RefusesEmptyAndOverlongTexts) {
    EXPECT_FALSE(encodeDataMatrix("").has_value());
    EXPECT_FALSE(encodeDataMatrix(std::string(3000, 'x')).has_value());
    EXPECT_FALSE(encodeDataMatrix(std::string(100, 'x'), {DataMatrixShape::Rectangle, std::nullopt}).has_value());
}

// FNC1 first makes it GS1 DataMatrix; FNC1 after an element of variable length reads as
// the group separator.
TEST(Gs1DataMatrix, ReadsAsGs1WithSeparators) {
    // Only the element with the flag set is followed by a separator in the expected data; the last
    // one needs none, as the data ends there.
    const std::vector<Gs1Element> elements = {
        {"01", "09506000134352", false}, {"17", "261231", false}, {"10", "ABC123", true}, {"21", "XYZ", false}};
    for (const DataMatrixShape shape : {DataMatrixShape::Square, DataMatrixShape::Rectangle}) {
        SCOPED_TRACE(nameOf(shape));
        const auto symbol = encodeGs1DataMatrix(elements, {shape, std::nullopt});
        ASSERT_TRUE(symbol.has_value());
        // The literal is split because a hex escape takes in every hex digit after it: written in
        // one piece, \x1d would swallow the 21.
        EXPECT_EQ(symbol->data, "01095060001343521726123110ABC123\x1d"
                                "21XYZ");
        EXPECT_EQ(symbol->writtenBackText, "(01)09506000134352(17)261231(10)ABC123(21)XYZ");
        const ScratchDirectory folder;
        ASSERT_TRUE(writeMatrixPng(*symbol, 3, dataMatrixQuietZoneModules, folder / "gs1.png"));
        const auto reported = reportWithZxing(folder / "gs1.png");
        ASSERT_TRUE(reported.has_value());
        // The symbology identifier ]d2 stands for Data Matrix with FNC1 in first position. That
        // leading FNC1 is reported here alone, not as a character of the text.
        EXPECT_EQ(reported->identifier, "]d2");
        EXPECT_EQ(reported->text, symbol->data);
    }
}

}  // namespace
}  // namespace barcode::testing
