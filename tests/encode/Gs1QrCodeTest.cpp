// GS1 QR Code: the elements read back as GS1 (the FNC1-first mode, reported as ]Q3) with
// group separators where a separator follows, whichever mode carries them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fixtures/Decoders.h"
#include "fixtures/MatrixSymbols.h"
#include "symbologies/matrix/Gs1QrCode.h"

namespace barcode::testing {
namespace {

constexpr std::int32_t quietZone = 4;

struct Gs1QrCase {
    const char* name;
    std::vector<Gs1Element> elements;
    QrErrorCorrection level;
    std::string bytes;  // what the reader reports
};

TEST(Gs1QrCode, ReadsAsGs1WithSeparators) {
    const std::vector<Gs1QrCase> cases = {
        {"digits and letters",
         {{"01", "09506000134352", false}, {"17", "261231", false}, {"10", "ABC123", true}, {"21", "XYZ", false}},
         QrErrorCorrection::M,
         "01095060001343521726123110ABC123\x1d" "21XYZ"},
        // In alphanumeric mode FNC1 is '%'; a '%' of the data goes into bytes.
        {"percent among capitals",
         {{"01", "09506000134352", false}, {"21", "AB%CD%%EF12", true}, {"10", "LOT%7", false}},
         QrErrorCorrection::L,
         "010950600013435221AB%CD%%EF12\x1d" "10LOT%7"},
        // Small letters go into bytes, where the separator is the byte itself.
        {"small letters",
         {{"01", "09506000134352", false}, {"21", "serial%no.7", true}, {"10", "abc", false}},
         QrErrorCorrection::H,
         "010950600013435221serial%no.7\x1d" "10abc"},
        {"many variable elements",
         {{"01", "09506000134352", false},
          {"10", "ABCDEFGHIJKLMNOPQRST", true},
          {"21", "12345678901234567890", true},
          {"240", "PART-0001/A", true},
          {"17", "261231", false}},
         QrErrorCorrection::Q,
         "010950600013435210ABCDEFGHIJKLMNOPQRST\x1d" "2112345678901234567890\x1d" "240PART-0001/A\x1d"
         "17261231"},
    };
    const ScratchDirectory folder;
    for (const Gs1QrCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EncodedSymbol> symbol = encodeGs1QrCode(c.elements, {c.level});
        ASSERT_TRUE(symbol.has_value());
        EXPECT_EQ(symbol->data, c.bytes);
        const auto png = folder / "gs1qr.png";
        ASSERT_TRUE(writeMatrixPng(*symbol, 3, quietZone, png));
        const std::optional<std::string> bytes = decodeQrBytesWithZxing(png);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(byteMismatch(*bytes, c.bytes), "");
        const std::optional<ReportedSymbol> reported = reportWithZxing(png);
        ASSERT_TRUE(reported.has_value());
        EXPECT_EQ(reported->identifier, "]Q3");
        EXPECT_EQ(reported->errorCorrection, std::string(1, "LMQH"[static_cast<int>(c.level)]));
    }
}

TEST(Gs1QrCode, KeepsTheElementsForThePrintedLine) {
    const std::vector<Gs1Element> elements = {{"01", "09506000134352", false}, {"10", "AB1", false}};
    const std::optional<EncodedSymbol> symbol = encodeGs1QrCode(elements);
    ASSERT_TRUE(symbol.has_value());
    EXPECT_EQ(symbol->writtenBackText, "(01)09506000134352(10)AB1");
    EXPECT_FALSE(encodeGs1QrCode({}).has_value());
}

}  // namespace
}  // namespace barcode::testing
