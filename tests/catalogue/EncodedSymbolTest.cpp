/*
 * Checks what BarcodeRenderer says a symbol holds, first against fixed tables and then against its
 * own drawing. The tables give a typed text with the data and printed line expected for it, and
 * two symbology numbers that must yield no result. The last test draws each text on a recording
 * surface, rebuilds a string of '0' and '1' from the recorded bars and compares it with the
 * modules that encodedSymbol reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Symbology.h"
#include "renderer/BarcodeRenderer.h"
#include "fixtures/RecordingSurface.h"

namespace barcode::testing {
namespace {

struct DataCase {
    Symbology symbology;
    std::string_view given;
    std::string_view data;     // what a reader reports
    std::string_view printed;  // under the bars
};

TEST(EncodedSymbol, DataIsWhatAScannerWouldRead) {
    // Characters a symbology cannot hold count as 0 in the digit cases: UPC-A "1234567890X"
    // becomes 12345678900, whose weighted sum is 25 * 3 + 20 = 95, so the check digit is 5. Short
    // UPC-A text is filled with zeros on the right, and an odd count of Interleaved 2 of 5 digits
    // gets a zero on the left.
    const std::vector<DataCase> cases = {
        {Symbology::UpcA, "1234567890X", "123456789005", "123456789005"},
        {Symbology::UpcA, "12345678901", "123456789012", "123456789012"},
        {Symbology::UpcA, "12a", "120000000005", "120000000005"},
        {Symbology::Ean13, "400638133393", "4006381333931", "4006381333931"},
        {Symbology::Ean8, "9638507", "96385074", "96385074"},
        {Symbology::PrefixedEan13, "4006381333", "2040063813337", "2040063813337"},
        // UPC-E carries the check digit of its UPC-A expansion, one case per last digit rule.
        {Symbology::UpcE, "0425261", "04252614", "04252614"},
        {Symbology::UpcE, "0123453", "01234531", "01234531"},
        {Symbology::UpcE, "0123454", "01234543", "01234543"},
        {Symbology::UpcE, "1123450", "11234502", "11234502"},
        {Symbology::UpcE, "0654321", "06543217", "06543217"},
        {Symbology::Interleaved2of5, "12345", "012345", "012345"},
        {Symbology::Interleaved2of5, "12a4", "1204", "1204"},
        {Symbology::Code39, "Code-39 +$/%.", "CODE-39 +$/%.", "*CODE-39 +$/%.*"},
        {Symbology::Code39, "a,b\x80", "A0B0", "*A0B0*"},
        {Symbology::Symbology8, "12a-4", "120-4", "120-4"},
        {Symbology::Symbology9, "a12b", "A12B", "A12B"},
        {Symbology::Symbology9, "123", "A123B", "A123B"},
        {Symbology::Symbology9, "A1C2", "A0102B", "A0102B"},
        {Symbology::Symbology10, "1234", "12344", "12344"},
        {Symbology::Symbology10, "12a", "1206", "1206"},
        {Symbology::Symbology10, "", "", ""},
    };
    const BarcodeRenderer renderer;
    for (const DataCase& c : cases) {
        SCOPED_TRACE(std::string(c.given));
        const auto encoded = renderer.encodedSymbol(static_cast<std::int32_t>(c.symbology), c.given);
        // A missing result ends the test here, since the next lines dereference it.
        ASSERT_TRUE(encoded);
        EXPECT_EQ(encoded->data, c.data);
        EXPECT_EQ(encoded->printed, c.printed);
    }
}

TEST(EncodedSymbol, SymbologiesWithoutASymbolEncodeNothing) {
    const BarcodeRenderer renderer;
    // encodedSymbol takes a plain number, so it must also answer for values such as -1 with an
    // empty result.
    for (const std::int32_t symbology : {11, -1}) {
        EXPECT_FALSE(renderer.encodedSymbol(symbology, "123")) << symbology;
    }
}

// What the tool reports must be what the drawing holds: the text written back, and at
// one pixel per module bars exactly over the modules that are "1".
TEST(EncodedSymbol, AgreesWithWhatTheRendererDraws) {
    const std::vector<std::pair<Symbology, std::string_view>> cases = {
        {Symbology::UpcA, "03600029145"},  {Symbology::UpcE, "0425261"},
        {Symbology::Ean13, "40063813339x"}, {Symbology::Ean8, "9638507"},
        {Symbology::Interleaved2of5, "12345"}, {Symbology::Code39, "Ab-1,"},
        {Symbology::PrefixedEan13, "1234"},
        {Symbology::Symbology8, "12-3x"}, {Symbology::Symbology9, "a1$c"},
        {Symbology::Symbology10, "80523"},
    };
    for (const auto& [symbology, text] : cases) {
        SCOPED_TRACE(std::string(text));
        // draw writes the text back into the renderer's own settings, so each case gets a fresh
        // renderer.
        BarcodeRenderer renderer;
        const auto encoded = renderer.encodedSymbol(static_cast<std::int32_t>(symbology), text);
        ASSERT_TRUE(encoded);
        RecordingSurface target;
        BarcodeSettings settings;
        settings.symbology = static_cast<std::int32_t>(symbology);
        settings.skipBackground = 1;
        settings.text = std::string(text);
        const Rect rect{0, 0, 1, 1};
        renderer.draw(&target, &rect, &settings);
        EXPECT_EQ(renderer.settings.text, encoded->writtenBackText);

        const std::vector<Bar> bars = barsIn(target.log());
        ASSERT_FALSE(bars.empty());
        // Finds the x of module 0 from the first bar: if modules begins "00101" and that bar is at
        // x 12, left is 10.
        const std::int32_t left = bars.front().x - static_cast<std::int32_t>(encoded->modules.find('1'));
        std::string drawn(encoded->modules.size(), '0');
        for (const Bar& bar : bars) {
            for (std::int32_t x = bar.x; x < bar.x + bar.width; ++x) {
                // Bars outside the reported modules fail here, before the index is used to write
                // into drawn.
                ASSERT_GE(x - left, 0);
                ASSERT_LT(static_cast<std::size_t>(x - left), drawn.size());
                drawn[static_cast<std::size_t>(x - left)] = '1';
            }
        }
        EXPECT_EQ(drawn, encoded->modules);
    }
}

}  // namespace
}  // namespace barcode::testing
