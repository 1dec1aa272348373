#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/Symbology.h"
#include "fixtures/AddOnPng.h"
#include "fixtures/Decoders.h"
#include "renderer/BarcodeRenderer.h"
#include "symbologies/eanupc/AddOn.h"
#include "symbologies/eanupc/EanUpcPatterns.h"

namespace barcode::testing {
namespace {

using eanupc::AddOnProblem;
using eanupc::AddOnProblemKind;
using eanupc::AddOnSplit;

// A main number with its add-on, and the gap between them (0: the symbology's default).
struct AddOnCase {
    Symbology symbology;
    std::string main;
    std::string addOn;
    std::int32_t gap = 0;

    friend void PrintTo(const AddOnCase& c, std::ostream* os) {
        *os << c.main << '+' << c.addOn << " gap " << c.gap;
    }
};

std::int32_t gapOf(const AddOnCase& c) { return c.gap != 0 ? c.gap : *eanupc::defaultAddOnGap(c.symbology); }

ModuleString mainModules(const AddOnCase& c) {
    return BarcodeRenderer::encodedSymbol(static_cast<std::int32_t>(c.symbology), c.main)->modules;
}

// Our row: the main encoder's modules, the gap, the add-on encoder's modules.
ModuleString ourRow(const AddOnCase& c) {
    const std::optional<EncodedSymbol> addOn = eanupc::encodeAddOn(c.addOn);
    return eanupc::withAddOn(mainModules(c), gapOf(c), addOn ? addOn->modules : ModuleString{});
}

std::string peerType(Symbology symbology) {
    switch (symbology) {
        case Symbology::UpcA: return "UPCA";
        case Symbology::UpcE: return "UPCE";
        default: return "EANX";
    }
}

// The peer's --dump: hex digits of four modules each, the last one padded with spaces.
// nullopt when it printed anything else.
std::optional<ModuleString> peerRow(const AddOnCase& c, std::size_t modules) {
    const CommandResult run = runCommand({"zint", "-b", peerType(c.symbology), "-d", c.main + "+" + c.addOn, "--dump"});
    if (run.exitCode != 0) {
        return std::nullopt;
    }
    ModuleString bits;
    for (const char ch : run.out) {
        if (std::isspace(static_cast<unsigned char>(ch))) {
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(ch))) {
            return std::nullopt;
        }
        const int value = std::stoi(std::string(1, ch), nullptr, 16);
        for (int bit = 3; bit >= 0; --bit) {
            bits.push_back((value >> bit) & 1 ? '1' : '0');
        }
    }
    if (bits.size() < modules || bits.size() >= modules + 4 || bits.find('1', modules) != std::string::npos) {
        return std::nullopt;
    }
    bits.resize(modules);
    return bits;
}

// Every EAN-2 parity row (values 0 to 3 modulo 4) and every EAN-5 one (00000 to 00009
// give weighted sums of 0, 3, 6, 9, 12, 15, 18, 21, 24, 27: each last digit once), after
// each main symbology.
const std::vector<AddOnCase> peerCases = {
    {Symbology::Ean13, "978156581231", "52495"}, {Symbology::Ean13, "977031784700", "05"},
    {Symbology::Ean13, "400638133393", "00"},    {Symbology::Ean13, "400638133393", "01"},
    {Symbology::Ean13, "400638133393", "02"},    {Symbology::Ean13, "400638133393", "03"},
    {Symbology::Ean13, "400638133393", "99"},    {Symbology::Ean13, "400638133393", "00000"},
    {Symbology::Ean13, "400638133393", "00001"}, {Symbology::Ean13, "400638133393", "00002"},
    {Symbology::Ean13, "400638133393", "00003"}, {Symbology::Ean13, "400638133393", "00004"},
    {Symbology::Ean13, "400638133393", "00005"}, {Symbology::Ean13, "400638133393", "00006"},
    {Symbology::Ean13, "400638133393", "00007"}, {Symbology::Ean13, "400638133393", "00008"},
    {Symbology::Ean13, "400638133393", "00009"}, {Symbology::Ean13, "400638133393", "90000"},
    {Symbology::UpcA, "03600029145", "12"},      {Symbology::UpcA, "03600029145", "52495"},
    {Symbology::UpcE, "0425261", "12"},          {Symbology::UpcE, "0425261", "52495"},
    {Symbology::UpcE, "1425261", "07"},
};

class AddOnPeerTest : public ::testing::TestWithParam<AddOnCase> {};

TEST_P(AddOnPeerTest, RowEqualsThePeersModules) {
    const AddOnCase& c = GetParam();
    const ModuleString ours = ourRow(c);
    const std::optional<ModuleString> peer = peerRow(c, ours.size());
    ASSERT_TRUE(peer.has_value()) << "the peer's dump does not hold " << ours.size() << " modules";
    EXPECT_EQ(ours, *peer);
}

INSTANTIATE_TEST_SUITE_P(Cases, AddOnPeerTest, ::testing::ValuesIn(peerCases));

TEST(AddOnEncoderTest, OnlyTwoAndFiveDigitsMakeAnAddOn) {
    for (const std::string digits : {"", "1", "123", "1234", "123456"}) {
        EXPECT_FALSE(eanupc::encodeAddOn(digits).has_value()) << digits;
    }
}

TEST(AddOnEncoderTest, PrintsAndCarriesItsCleanedDigits) {
    const EncodedSymbol price = eanupc::encodeEan5("52495");
    EXPECT_EQ(price.printed, "52495");
    EXPECT_EQ(price.data, "52495");
    EXPECT_EQ(eanupc::encodeEan2("5A").modules, eanupc::encodeEan2("50").modules);
    EXPECT_EQ(eanupc::encodeEan2("5").data, "50");
    EXPECT_EQ(eanupc::encodeEan5("5249").data, "52490");
    EXPECT_EQ(eanupc::encodeEan5("\xFF" "2495").data, "02495");
}

// Each printed digit must stand over its own pattern: the module before its place is
// the first of its 7 modules.
TEST(AddOnEncoderTest, DigitsArePrintedOverTheirOwnPatterns) {
    const EncodedSymbol addOn = eanupc::encodeEan5("52495");
    for (std::size_t k = 0; k < addOn.data.size(); ++k) {
        const std::string pattern = addOn.modules.substr(static_cast<std::size_t>(eanupc::addOnTextModule(k)) - 1, 7);
        const auto digit = static_cast<std::size_t>(addOn.data[k] - '0');
        EXPECT_TRUE(pattern == eanupc::numberSetA[digit] || pattern == eanupc::numberSetB[digit]) << "digit " << k;
    }
}

// The add-on's place in drawings widened for it: right of the gap, digits level with the
// top of the main bars, its bars ending where the main symbol's data bars end.
struct GeometryCase {
    Rect area;
    std::int32_t mainSymbolModules;
    std::int32_t gap;
    std::int32_t addOnModules;
    eanupc::AddOnGeometry expected;
};

TEST(AddOnGeometryTest, StandsRightOfTheGapWithItsBarsEndingOnTheDataBars) {
    const GeometryCase cases[] = {
        // EAN-13 with EAN-5, 161 modules: m = 2, bar top 10, data bars 70, digits 18.
        {{0, 0, 322, 100}, 95, 7, eanupc::ean5Modules, {218, 10, 28, 52}},
        // UPC-A with EAN-2 in a wider area: m = 3 and 12 pixels over, split 6 and 6.
        {{0, 0, 12 + 3 * 136, 150}, 95, 9, eanupc::ean2Modules, {6 + 111 * 3, 15, 15 + 27, 105 - 27}},
        // UPC-E with EAN-2 at one pixel per module, drawn 10 pixels from the host's left.
        {{10, 0, 10 + 90, 40}, 51, 7, eanupc::ean2Modules, {10 + 65, 4, 4 + 9, 26 - 9}},
    };
    for (const GeometryCase& c : cases) {
        const std::int32_t modules = eanupc::drawingModulesWithAddOn(c.mainSymbolModules, c.gap, c.addOnModules);
        const std::optional<eanupc::EanUpcGeometry> main = eanupc::eanUpcGeometry(c.area, modules);
        ASSERT_TRUE(main.has_value()) << modules;
        const eanupc::AddOnGeometry addOn = eanupc::addOnGeometry(*main, c.mainSymbolModules, c.gap);
        EXPECT_EQ(addOn, c.expected) << modules;
        EXPECT_EQ(addOn.barTop + addOn.barHeight, main->textTop) << modules;
        EXPECT_EQ(addOn.left + (c.addOnModules + eanupc::addOnQuietZone) * main->moduleWidth,
                  main->left + modules * main->moduleWidth)
            << modules;
    }
}

// ---------------------------------------------------------------------------------------
// Typed texts.

struct SplitCase {
    Symbology symbology;
    std::string typed;
    AddOnSplit split;
    std::string message;  // of the problem, when there is one
};

class AddOnSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(AddOnSplitTest, CutsAtThePlusAndJudgesTheAddOn) {
    const SplitCase& c = GetParam();
    const AddOnSplit split = eanupc::splitAddOn(c.symbology, c.typed);
    EXPECT_EQ(split, c.split);
    if (split.problem) {
        EXPECT_EQ(eanupc::describeAddOnProblem(*split.problem), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddOnSplitTest,
    ::testing::Values(
        SplitCase{Symbology::Ean13, "9781565812314+52495", {"9781565812314", "52495", std::nullopt}, ""},
        SplitCase{Symbology::Ean13, "977031784700+05", {"977031784700", "05", std::nullopt}, ""},
        SplitCase{Symbology::UpcA, "03600029145+12", {"03600029145", "12", std::nullopt}, ""},
        SplitCase{Symbology::UpcE, "0425261+52495", {"0425261", "52495", std::nullopt}, ""},
        SplitCase{Symbology::PrefixedEan13, "2012345678901+07", {"2012345678901", "07", std::nullopt}, ""},
        SplitCase{Symbology::Ean13, "400638133393", {"400638133393", "", std::nullopt}, ""},
        // "+" is data in Code 39, and EAN-8 takes no add-on: the text rules judge it.
        SplitCase{Symbology::Code39, "A+B", {"A+B", "", std::nullopt}, ""},
        SplitCase{Symbology::Ean8, "9638507+12", {"9638507+12", "", std::nullopt}, ""},
        SplitCase{Symbology::Ean13,
                  "978156581231+123",
                  {"978156581231", "123", AddOnProblem{AddOnProblemKind::WrongLength, "123", 0, 0}},
                  "add-on +123 has 3 digits, expected 2 or 5"},
        SplitCase{Symbology::Ean13,
                  "978156581231+",
                  {"978156581231", "", AddOnProblem{AddOnProblemKind::WrongLength, "", 0, 0}},
                  "add-on + has 0 digits, expected 2 or 5"},
        SplitCase{Symbology::UpcA,
                  "03600029145+1A",
                  {"03600029145", "1A", AddOnProblem{AddOnProblemKind::BadCharacter, "1A", 14, 'A'}},
                  "add-on +1A: 'A' at position 14 is not a digit"},
        SplitCase{Symbology::Ean13,
                  "978156581231+12+34",
                  {"978156581231", "12+34", AddOnProblem{AddOnProblemKind::BadCharacter, "12+34", 16, '+'}},
                  "add-on +12+34: '+' at position 16 is not a digit"}));

// ---------------------------------------------------------------------------------------
// Readers find main symbol and add-on together.

constexpr std::int32_t mainBarHeight = 60;  // modules
constexpr std::int32_t digitHeight = 9;     // modules, the main symbol's digits

std::int32_t leftQuietZone(Symbology symbology) { return symbology == Symbology::Ean13 ? 11 : 9; }

bool drawn(const std::filesystem::path& file, const AddOnCase& c, std::int32_t moduleWidth) {
    return writeAddOnPng(file, AddOnDrawing{mainModules(c), gapOf(c), eanupc::encodeAddOn(c.addOn)->modules,
                                            leftQuietZone(c.symbology), eanupc::addOnQuietZone, moduleWidth,
                                            mainBarHeight, digitHeight});
}

// What each reader reports, in its own words, for the main symbol with its check digit.
struct ReadCase {
    AddOnCase symbol;
    std::string mainFormat;  // zxing-cpp and zbar name EAN-13, UPC-A and UPC-E alike
    std::string mainData;
};

std::vector<std::string> outputLines(const std::string& out) {
    std::vector<std::string> lines;
    std::string line;
    for (const char ch : out) {
        if (ch == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(ch);
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

using ReadParam = std::tuple<ReadCase, std::int32_t>;

class AddOnZbarReadTest : public ::testing::TestWithParam<ReadParam> {};
class AddOnZxingReadTest : public ::testing::TestWithParam<ReadParam> {};

// zbar reports the add-on as a symbol of its own beside the main one.
TEST_P(AddOnZbarReadTest, ReadsMainSymbolAndAddOn) {
    const auto& [c, moduleWidth] = GetParam();
    const ScratchDirectory folder;
    ASSERT_TRUE(drawn(folder / "symbol.png", c.symbol, moduleWidth));
    const CommandResult run = runCommand({"zbarimg", "--nodbus", "-q", "-Supca.enable", "-Supce.enable",
                                          "-Sean2.enable", "-Sean5.enable", (folder / "symbol.png").string()});
    const std::vector<std::string> lines = outputLines(run.out);
    const std::string addOnFormat = c.symbol.addOn.size() == 2 ? "EAN-2" : "EAN-5";
    EXPECT_TRUE(contains(lines, c.mainFormat + ":" + c.mainData)) << run.out;
    EXPECT_TRUE(contains(lines, addOnFormat + ":" + c.symbol.addOn)) << run.out;
}

// zxing-cpp reports the rows that cross the add-on as one symbol, "main add-on".
TEST_P(AddOnZxingReadTest, ReadsMainSymbolWithItsAddOn) {
    const auto& [c, moduleWidth] = GetParam();
    const ScratchDirectory folder;
    const std::string file = (folder / "symbol.png").string();
    ASSERT_TRUE(drawn(file, c.symbol, moduleWidth));
    const CommandResult run = runCommand({"ZXingReader", "-1", file});
    EXPECT_TRUE(contains(outputLines(run.out), file + " " + c.mainFormat + " \"" + c.mainData + " " +
                                                    c.symbol.addOn + "\""))
        << run.out;
}

std::string readName(const ::testing::TestParamInfo<ReadParam>& info) {
    const AddOnCase& c = std::get<0>(info.param).symbol;
    return std::get<0>(info.param).mainFormat.substr(0, 3) + c.main + "_" + c.addOn + "_gap" +
           std::to_string(gapOf(c)) + "_module" + std::to_string(std::get<1>(info.param));
}

const std::vector<ReadCase> readCases = {
    {{Symbology::Ean13, "978156581231", "52495"}, "EAN-13", "9781565812314"},
    {{Symbology::Ean13, "977031784700", "05"}, "EAN-13", "9770317847001"},
    {{Symbology::Ean13, "978156581231", "52495", 10}, "EAN-13", "9781565812314"},
    {{Symbology::UpcA, "03600029145", "12"}, "UPC-A", "036000291452"},
    {{Symbology::UpcA, "03600029145", "52495"}, "UPC-A", "036000291452"},
    {{Symbology::UpcE, "0425261", "12"}, "UPC-E", "04252614"},
    {{Symbology::UpcE, "0425261", "52495"}, "UPC-E", "04252614"},
};

// The widest gap; zxing-cpp looks for an add-on no further than 10 modules away (its
// own reading of other encoders' symbols shows the same), zbar finds it.
const ReadCase widestGap{{Symbology::Ean13, "978156581231", "52495", eanupc::addOnGapMaximum}, "EAN-13",
                         "9781565812314"};

std::vector<ReadCase> zbarReadCases() {
    std::vector<ReadCase> cases = readCases;
    cases.push_back(widestGap);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, AddOnZbarReadTest,
                         ::testing::Combine(::testing::ValuesIn(zbarReadCases()), ::testing::Values(2, 3)), readName);
INSTANTIATE_TEST_SUITE_P(Cases, AddOnZxingReadTest,
                         ::testing::Combine(::testing::ValuesIn(readCases), ::testing::Values(2, 3)), readName);

}  // namespace
}  // namespace barcode::testing
