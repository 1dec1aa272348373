// The project's own QR Code encoder (the one GS1 QR Code draws with): its pieces
// against values worked out by hand, its symbols read back in both readers, and its
// versions against libqrencode's for the same data.
#include <gtest/gtest.h>

#include <qrencode.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/Decoders.h"
#include "fixtures/MatrixSymbols.h"
#include "symbologies/matrix/MatrixSymbol.h"
#include "symbologies/matrix/QrSymbol.h"

namespace barcode::testing {
namespace {

// Modules of margin passed to writeMatrixPng on each side that QR Code wants kept light. Readers
// use this margin to find the symbol's edge, so the read-back tests depend on it.
constexpr std::int32_t quietZone = 4;
// The 45 characters of alphanumeric mode in the standard's order, where a character's position is
// its value: A is 10 and C is 12, so the pair AC is 10 * 45 + 12 = 462, or 00111001110 in eleven
// bits. The code below only asks whether a character is in the set or picks one at random.
constexpr std::string_view alphanumericSet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

// Inverts the size rule of 17 + 4 * version modules a side: 21 columns give 1 and 177 give 40. The
// division would hide a width that is not of that form.
std::int32_t versionOf(const ModuleGrid& grid) { return (grid.columns - 17) / 4; }

// The level's numeric value is the index, so the names must keep the order of the enumerators.
// readBackProblem also compares these letters with what the reader prints.
const char* nameOf(QrErrorCorrection level) {
    constexpr std::array<const char*, 4> names{"L", "M", "Q", "H"};
    return names[static_cast<std::size_t>(level)];
}

// Writes the stream out in order, first bit leftmost, so that a failed comparison shows the bits
// themselves.
std::string bitsOf(const QrBits& bits) {
    std::string shown;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        shown.push_back(bits.at(i) ? '1' : '0');
    }
    return shown;
}

TEST(QrSymbolPieces, FormatAndVersionBitsAreTheStandardOnes) {
    struct FormatCase {
        QrErrorCorrection level;
        std::int32_t mask;
        std::uint32_t bits;
    };
    // The fifteen bits are two of level, three of mask and ten of error correction, combined by
    // exclusive or with a fixed pattern. Level M is coded 00, so with mask 0 everything before
    // that step is zero and the result is the pattern itself, 0x5412.
    for (const FormatCase& c : std::vector<FormatCase>{{QrErrorCorrection::L, 0, 0x77C4},
                                                       {QrErrorCorrection::M, 0, 0x5412},
                                                       {QrErrorCorrection::Q, 0, 0x355F},
                                                       {QrErrorCorrection::H, 0, 0x1689},
                                                       {QrErrorCorrection::M, 5, 0x40CE},
                                                       {QrErrorCorrection::L, 7, 0x6976},
                                                       {QrErrorCorrection::H, 7, 0x083B}}) {
        SCOPED_TRACE(std::string(nameOf(c.level)) + " mask " + std::to_string(c.mask));
        EXPECT_EQ(qrFormatBits(c.level, c.mask), c.bits);
    }
    struct VersionCase {
        std::int32_t version;
        std::uint32_t bits;
    };
    // The upper six of the eighteen bits are the version and the lower twelve its error
    // correction: 0x15683 shifted right by twelve is 0x15, which is 21. The cases start at 7
    // because smaller symbols carry no version information.
    for (const VersionCase& c : std::vector<VersionCase>{{7, 0x07C94}, {8, 0x085BC}, {21, 0x15683}, {40, 0x28C69}}) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(qrVersionBits(c.version), c.bits);
    }
}

// alpha^exponent in GF(256) of 0x11D, worked out bit by bit.
std::uint8_t alphaPower(std::int32_t exponent) {
    // Starts at alpha^0 = 1; each pass of the loop multiplies by alpha, which is a shift to the
    // left.
    std::uint32_t value = 1;
    for (std::int32_t i = 0; i < exponent; ++i) {
        value <<= 1;
        if (value & 0x100U) {
            // Brings a product that has reached bit 8 back into one byte. For alpha^8 the shift
            // gives 0x100, and 0x100 ^ 0x11D is 0x1D, or 29.
            value ^= 0x11DU;
        }
    }
    return static_cast<std::uint8_t>(value);
}

// The generators are checked against powers computed by alphaPower, so the expected values do not
// come from the arithmetic under test.
TEST(QrSymbolPieces, ReedSolomonGeneratorsAndRemaindersAreTheStandardOnes) {
    // The generators' coefficients as powers of alpha, highest first.
    const std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> generators = {
        {7, {0, 87, 229, 146, 149, 238, 102, 21}},
        {10, {0, 251, 67, 46, 61, 118, 70, 64, 94, 32, 45}},
    };
    for (const auto& [degree, exponents] : generators) {
        SCOPED_TRACE(degree);
        std::vector<std::uint8_t> expected;
        for (const std::int32_t exponent : exponents) {
            expected.push_back(alphaPower(exponent));
        }
        // A generator of degree n has n + 1 coefficients, and the leading one is part of the
        // result: exponent 0 at the front of each list stands for the value 1.
        EXPECT_EQ(qrCodeReedSolomon.generator(degree), expected);
    }
    // "01234567" and "HELLO WORLD" as version 1 at level M, padded.
    const std::vector<std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>> blocks = {
        {{16, 32, 12, 86, 97, 128, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17},
         {165, 36, 212, 193, 237, 54, 199, 135, 44, 85}},
        {{32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 17, 236, 17},
         {196, 35, 39, 119, 235, 215, 231, 226, 93, 23}},
    };
    // Each block has the 16 data codewords of version 1-M and yields 10 of error correction. For
    // "01234567" the stream is 41 bits, four terminator bits and three zeros fill six bytes, and
    // 236 and 17 alternate over the remaining ten.
    for (const auto& [data, ec] : blocks) {
        EXPECT_EQ(qrCodeReedSolomon.remainder(data, qrCodeReedSolomon.generator(10)), ec);
    }
}

TEST(QrDataStream, BitsOfEachModeAndOfGs1) {
    struct Case {
        const char* name;
        std::string data;
        QrDataKind kind;
        std::int32_t version;
        std::string bits;
    };
    // The split literals separate the fields: mode, count, then data. "01234567" gives 012 in ten
    // bits, 345 in ten and 67 in seven. With GS1 data the mode 0101 comes first, and the separator
    // \x1d is coded as '%', value 38: after A that is 10 * 45 + 38 = 488, or 00111101000.
    const std::vector<Case> cases = {
        {"numeric", "01234567", QrDataKind::Plain, 1, "0001" "0000001000" "0000001100" "0101011001" "1000011"},
        {"numeric, wider count", "1", QrDataKind::Plain, 10, "0001" "000000000001" "0001"},
        {"alphanumeric", "AC-42", QrDataKind::Plain, 1,
         "0010" "000000101" "00111001110" "11100111001" "000010"},
        {"byte", "a", QrDataKind::Plain, 1, "0100" "00000001" "01100001"},
        {"gs1 numeric", "01", QrDataKind::Gs1, 1, "0101" "0001" "0000000010" "0000001"},
        // FNC1 is '%' in alphanumeric mode; a '%' of the data goes into bytes.
        {"gs1 percent", "ABCDEF%", QrDataKind::Gs1, 1,
         "0101" "0010" "000000110" "00111001101" "01000101001" "01010000101" "0100" "00000001" "00100101"},
        {"gs1 separator", "A\x1d", QrDataKind::Gs1, 1, "0101" "0010" "000000010" "00111101000"},
        {"gs1 separator in bytes", "a\x1d", QrDataKind::Gs1, 1, "0101" "0100" "00000010" "01100001" "00011101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected strings end with the last data bit, so dataBitStream must leave out the
        // terminator and the padding.
        EXPECT_EQ(bitsOf(dataBitStream(c.data, c.kind, c.version)), c.bits);
    }
}

// The bits of data as one mode's segment, or nothing where the mode cannot hold it;
// worked out from the group sizes rather than character by character.
std::optional<std::int64_t> segmentBits(std::string_view data, QrMode mode, QrDataKind kind, std::int32_t version) {
    // The width of the count field changes after versions 9 and 26, which makes three classes.
    const std::int32_t sizeClass = version <= 9 ? 0 : (version <= 26 ? 1 : 2);
    // One row per mode and one column per size class. The row is picked by the numeric value of
    // QrMode, so its order must stay numeric, alphanumeric, byte.
    constexpr std::array<std::array<std::int64_t, 3>, 3> countBits{{{10, 12, 14}, {9, 11, 13}, {8, 16, 16}}};
    const std::int64_t header = 4 + countBits[static_cast<std::size_t>(mode)][static_cast<std::size_t>(sizeClass)];
    std::int64_t characters = 0;
    for (const char c : data) {
        // In GS1 data the separator counts as alphanumeric and a literal '%' does not, since '%'
        // then stands for the separator. Everything else goes by the plain set.
        const bool alphanumeric = kind == QrDataKind::Gs1 && (c == '\x1d' || c == '%')
                                      ? c == '\x1d'
                                      : alphanumericSet.find(c) != std::string_view::npos;
        if ((mode == QrMode::Numeric && (c < '0' || c > '9')) || (mode == QrMode::Alphanumeric && !alphanumeric)) {
            return std::nullopt;
        }
        ++characters;
    }
    switch (mode) {
        // One digit left over takes 4 bits and two take 7. Eight digits in version 1 cost 14 + 2 *
        // 10 + 7 = 41 bits, the length of the "numeric" case above.
        case QrMode::Numeric: return header + characters / 3 * 10 + std::array{0, 4, 7}[characters % 3];
        case QrMode::Alphanumeric: return header + characters / 2 * 11 + characters % 2 * 6;
        case QrMode::Byte: return header + characters * 8;
    }
    return std::nullopt;
}

// The shortest stream over every way of giving each character a mode.
std::int64_t shortestByTrial(std::string_view data, QrDataKind kind, std::int32_t version) {
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    // Each of the 3^n assignments is one number, whose base 3 digits, lowest first, are the modes
    // of the characters in turn.
    std::size_t ways = 1;
    for (std::size_t i = 0; i < data.size(); ++i) {
        ways *= 3;
    }
    for (std::size_t way = 0; way < ways; ++way) {
        // GS1 streams open with the four bits of the FNC1 mode before any segment.
        std::int64_t bits = kind == QrDataKind::Gs1 ? 4 : 0;
        std::size_t code = way;
        std::size_t start = 0;
        QrMode mode = static_cast<QrMode>(code % 3);
        bool possible = true;
        for (std::size_t i = 1; i <= data.size() && possible; ++i) {
            const auto next = static_cast<QrMode>((code / 3) % 3);
            // Neighbours with the same mode share one header, so a segment is closed only where
            // the mode changes or the data ends. At the end, next is a digit beyond the data and
            // is not used.
            if (i == data.size() || next != mode) {
                const auto segment = segmentBits(data.substr(start, i - start), mode, kind, version);
                // One segment its mode cannot hold rules out the whole assignment; the zero added
                // for it is never compared, as best is updated only when possible stays true.
                possible = segment.has_value();
                bits += segment.value_or(0);
                start = i;
            }
            code /= 3;
            mode = next;
        }
        if (possible) {
            best = std::min(best, bits);
        }
    }
    return best;
}

TEST(QrDataStream, SegmentsGiveTheShortestStream) {
    // The fixed seed gives the same texts on every run, so a failing trial can be repeated.
    std::mt19937 random(17);
    constexpr std::string_view alphabet = "0123456789AB%a\x1d";
    for (std::int32_t trial = 0; trial < 150; ++trial) {
        // Lengths of 1 to 9 keep the exhaustive search small: at most 3^9 = 19683 assignments for
        // each text.
        std::string data(1 + random() % 9, ' ');
        for (char& c : data) {
            // Mostly digits, so that runs long enough to change modes come up.
            c = alphabet[random() % 2 == 0 ? random() % 10 : random() % alphabet.size()];
        }
        for (const QrDataKind kind : {QrDataKind::Plain, QrDataKind::Gs1}) {
            // The first version of each count-width class, since within a class the costs do not
            // change.
            for (const std::int32_t version : {1, 10, 27}) {
                SCOPED_TRACE(::testing::PrintToString(data) + (kind == QrDataKind::Gs1 ? " gs1 v" : " v") +
                             std::to_string(version));
                // Only the lengths are compared, because several segmentations can tie for the
                // shortest stream.
                EXPECT_EQ(static_cast<std::int64_t>(dataBitStream(data, kind, version).size()),
                          shortestByTrial(data, kind, version));
            }
        }
    }
}

TEST(QrDataStream, ChoosesModesByCost) {
    struct Case {
        std::string data;
        std::vector<std::pair<QrMode, std::size_t>> segments;
    };
    // The costs in version 1 decide. "ab12cd" is 12 + 48 = 60 bits as bytes but 28 + 21 + 28 = 77
    // with the digits apart. "ABC123def" is 46 + 36 = 82 bits with two segments, against 84 as
    // bytes alone.
    const std::vector<Case> cases = {
        {"12345678901234567890", {{QrMode::Numeric, 20}}},
        {"a1234567890123b", {{QrMode::Byte, 1}, {QrMode::Numeric, 13}, {QrMode::Byte, 1}}},
        {"ABC123def", {{QrMode::Alphanumeric, 6}, {QrMode::Byte, 3}}},
        // Too few digits to pay for two headers.
        {"ab12cd", {{QrMode::Byte, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        std::vector<std::pair<QrMode, std::size_t>> found;
        for (const QrSegment& segment : shortestSegments(c.data, QrDataKind::Plain, 1)) {
            found.emplace_back(segment.mode, segment.length);
        }
        EXPECT_EQ(found, c.segments);
    }
}

enum class Characters : std::uint8_t { Digits, Alphanumeric, Bytes };

// Alphanumeric text is drawn here from the full set of 45; the other two kinds come from the
// shared fixture. The seed decides the text, so a test can ask for the same one again.
std::string textOf(Characters characters, std::size_t length, std::uint32_t seed) {
    if (characters == Characters::Digits) {
        return randomText(TextKind::Digits, length, seed);
    }
    if (characters == Characters::Bytes) {
        return randomText(TextKind::Bytes, length, seed);
    }
    std::mt19937 random(seed);
    std::string text(length, ' ');
    for (char& c : text) {
        c = alphanumericSet[random() % alphanumericSet.size()];
    }
    return text;
}

// The most characters of a kind a version holds at a level, from the standard's table of
// capacities; one more takes the next version.
struct CapacityCase {
    Characters characters;
    std::int32_t version;
    QrErrorCorrection level;
    std::size_t capacity;
};

// The kind's numeric value picks the word, so the array follows the order of Characters. The first
// case below reads "digits version 1-L".
std::string nameOf(const CapacityCase& c) {
    constexpr std::array<const char*, 3> names{"digits", "alphanumeric", "bytes"};
    return std::string(names[static_cast<std::size_t>(c.characters)]) + " version " + std::to_string(c.version) +
           "-" + nameOf(c.level);
}

// Version 1-L has 19 data codewords, or 152 bits: 41 digits take 14 + 130 + 7 = 151, while 42
// would take 154. The tests use the version as the seed for the text.
const std::vector<CapacityCase> capacityCases = {
    {Characters::Digits, 1, QrErrorCorrection::L, 41},       {Characters::Alphanumeric, 1, QrErrorCorrection::H, 10},
    {Characters::Bytes, 2, QrErrorCorrection::M, 26},        {Characters::Digits, 7, QrErrorCorrection::Q, 207},
    {Characters::Alphanumeric, 7, QrErrorCorrection::L, 224}, {Characters::Bytes, 10, QrErrorCorrection::H, 119},
    {Characters::Alphanumeric, 10, QrErrorCorrection::M, 311}, {Characters::Digits, 27, QrErrorCorrection::M, 2701},
    {Characters::Bytes, 27, QrErrorCorrection::L, 1465},     {Characters::Bytes, 40, QrErrorCorrection::Q, 1663},
    {Characters::Alphanumeric, 40, QrErrorCorrection::H, 1852}, {Characters::Digits, 40, QrErrorCorrection::M, 5596},
};

TEST(QrSymbolCapacity, FullVersionsHoldTheirCapacityAndNoMore) {
    for (const CapacityCase& c : capacityCases) {
        SCOPED_TRACE(nameOf(c));
        // One character more than fits; the full case is a prefix of the same text, so the two
        // encodings differ by that character alone.
        const std::string text = textOf(c.characters, c.capacity + 1, static_cast<std::uint32_t>(c.version));
        const auto full = encodeQrSymbol(std::string_view(text).substr(0, c.capacity), c.level);
        ASSERT_TRUE(full.has_value());
        EXPECT_EQ(versionOf(*full), c.version);
        const auto over = encodeQrSymbol(text, c.level);
        // There is no version after 40, so the extra character must make the encoder return
        // nothing instead of a larger symbol.
        if (c.version == 40) {
            EXPECT_FALSE(over.has_value());
        } else {
            ASSERT_TRUE(over.has_value());
            EXPECT_EQ(versionOf(*over), c.version + 1);
        }
    }
}

// The level the zxing-cpp reader reports; its line stands after the text, which for
// binary data may hold line breaks of its own.
std::string zxingLevel(const std::filesystem::path& png) {
    const CommandResult run = runCommand({"ZXingReader", "-ispure", png.string()});
    constexpr std::string_view label = "\nEC Level:   ";
    // Searches from the end, because the decoded data printed before this line could contain the
    // label too.
    const std::size_t at = run.out.rfind(label);
    if (at == std::string::npos) {
        return "(none)";
    }
    const std::size_t start = at + label.size();
    // If no line break follows, find returns npos and the length stays large enough for substr to
    // take the rest.
    return run.out.substr(start, run.out.find('\n', start) - start);
}

// Writes the grid as a PNG and reads it in both readers; empty when both give data back.
std::string readBackProblem(const ModuleGrid& grid, const std::string& data, QrErrorCorrection level,
                            const ScratchDirectory& folder) {
    const EncodedSymbol symbol = matrixSymbolOf(grid, 1, data, data);
    // Each call overwrites the same file, so calls that share a folder must run one after another.
    const std::filesystem::path png = folder / "qr.png";
    const std::int32_t moduleWidth = 3;
    if (!writeMatrixPng(symbol, moduleWidth, quietZone, png)) {
        return "no PNG written";
    }
    const auto zxing = decodeQrBytesWithZxing(png, true);
    if (!zxing) {
        return "ZXingReader found no symbol";
    }
    if (const std::string mismatch = byteMismatch(*zxing, data); !mismatch.empty()) {
        return "ZXingReader: " + mismatch;
    }
    // A symbol made at another level would still give the right data back, so the level needs a
    // check of its own.
    if (zxingLevel(png) != nameOf(level)) {
        return "ZXingReader reports the level " + zxingLevel(png);
    }
    const auto zbar = decodeQrBytesWithZbar(png);
    if (!zbar) {
        return "zbarimg found no symbol";
    }
    if (const std::string mismatch = byteMismatch(*zbar, data); !mismatch.empty()) {
        return "zbarimg: " + mismatch;
    }
    return {};
}

TEST(QrSymbolReadBack, FullVersionsOfEveryModeAndLevelRead) {
    const ScratchDirectory folder;
    for (const CapacityCase& c : capacityCases) {
        SCOPED_TRACE(nameOf(c));
        // Exactly the capacity this time: the fullest symbols leave the least padding, so nearly
        // every data codeword has to be placed correctly.
        const std::string text = textOf(c.characters, c.capacity, static_cast<std::uint32_t>(c.version));
        const auto grid = encodeQrSymbol(text, c.level);
        ASSERT_TRUE(grid.has_value());
        EXPECT_EQ(readBackProblem(*grid, text, c.level, folder), "");
    }
}

// Texts whose shortest stream changes mode, at each level.
const std::vector<std::string> mixedTexts = {
    "HELLO WORLD",
    "Order 4006381333931 of 12 boxes, DOCK 7",
    "https://example.com/items/0123456789012345?lot=AB12",
    std::string("\x00\x01\xff", 3) + "1234567890123456789 PART-77 x",
    "INVOICE 2026-12-20 TOTAL 000000123456789 EUR " + std::string(90, 'z') + " 98765432109876543210",
};

// In the order of the enumerators, which nameOf and peerVersion rely on when they index by level.
constexpr std::array<QrErrorCorrection, 4> levels{QrErrorCorrection::L, QrErrorCorrection::M, QrErrorCorrection::Q,
                                                  QrErrorCorrection::H};

TEST(QrSymbolReadBack, MixedSegmentsReadAtEveryLevel) {
    const ScratchDirectory folder;
    for (const std::string& text : mixedTexts) {
        for (const QrErrorCorrection level : levels) {
            SCOPED_TRACE(::testing::PrintToString(text) + " " + nameOf(level));
            const auto grid = encodeQrSymbol(text, level);
            ASSERT_TRUE(grid.has_value());
            EXPECT_EQ(readBackProblem(*grid, text, level, folder), "");
        }
    }
}

struct QrcodeDeleter {
    // The library allocates the symbol, so its own function must free it. unique_ptr does not call
    // this for a null result.
    void operator()(QRcode* code) const noexcept { QRcode_free(code); }
};

// libqrencode's version for the same data and level: its own choice of modes for a text
// without NUL, 8-bit data for one with.
std::optional<std::int32_t> peerVersion(const std::string& data, QrErrorCorrection level) {
    constexpr std::array<QRecLevel, 4> peerLevels{QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    const QRecLevel peerLevel = peerLevels[static_cast<std::size_t>(level)];
    // Version 0 lets the library pick the smallest that fits, and the last argument keeps lower
    // case letters as they are. encodeString stops at the first NUL, which is why data with one
    // goes through encodeData with an explicit length.
    const std::unique_ptr<QRcode, QrcodeDeleter> code(
        data.find('\0') == std::string::npos
            ? QRcode_encodeString(data.c_str(), 0, peerLevel, QR_MODE_8, 1)
            : QRcode_encodeData(static_cast<int>(data.size()), reinterpret_cast<const unsigned char*>(data.data()), 0,
                                peerLevel));
    if (!code) {
        return std::nullopt;
    }
    return code->version;
}

TEST(QrSymbolSize, NeverLargerThanLibqrencodes) {
    std::vector<std::string> texts = mixedTexts;
    for (const CapacityCase& c : capacityCases) {
        texts.push_back(textOf(c.characters, c.capacity, static_cast<std::uint32_t>(c.version)));
    }
    for (const std::string& text : texts) {
        for (const QrErrorCorrection level : levels) {
            SCOPED_TRACE(::testing::PrintToString(text.substr(0, 40)) + " " + nameOf(level));
            const auto grid = encodeQrSymbol(text, level);
            const auto peer = peerVersion(text, level);
            // A refusal by the library skips the pair. Where it does produce a symbol, this
            // encoder must produce one as well.
            if (!peer) {
                continue;  // beyond what either holds at this level
            }
            ASSERT_TRUE(grid.has_value());
            // Smaller is allowed: a shorter choice of modes can save a version.
            EXPECT_LE(versionOf(*grid), *peer);
        }
    }
}

// Version 40-L holds 23648 data bits. 7089 digits need 4 + 14 + 23630, exactly that; 7090 digits
// and 2954 bytes each need 23652.
TEST(QrSymbol, RefusesEmptyDataAndWhatNoVersionHolds) {
    EXPECT_FALSE(encodeQrSymbol("", QrErrorCorrection::L).has_value());
    EXPECT_FALSE(encodeQrSymbol(std::string(7090, '7'), QrErrorCorrection::L).has_value());
    EXPECT_FALSE(encodeQrSymbol(std::string(2954, 'a'), QrErrorCorrection::L).has_value());
    EXPECT_TRUE(encodeQrSymbol(std::string(7089, '7'), QrErrorCorrection::L).has_value());
}

}  // namespace
}  // namespace barcode::testing
