/*
 * Pins down the table of symbology records: how many modules wide a drawing is for a text length,
 * which names find which symbology, and that no name is listed twice. The width tests call
 * modulesFor with a length alone and with a symbol's own width as a second argument. The name
 * tests go through symbologyNamed and then walk symbologyRecords directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "catalogue/SymbologyRecord.h"

namespace barcode {
namespace {

// Kept in 64 bits so that int32Max + 7 in the table below is a number and not an overflow.
constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

struct ModulesCase {
    Symbology symbology;
    std::size_t textLength;
    std::int64_t modules;
};

// The widths the encoders divide by: exact wherever they fit, saturated beyond.
TEST(SymbologyRecord, DrawingModulesAreExactWhereverTheyFitAndSaturateBeyond) {
    // Interleaved 2 of 5 fits 7 modules a digit plus 8, with odd lengths rounded up: 9 and 10 both
    // give 70 + 8 = 78, and 306783376 gives 2147483640. Code 39 fits 13 a character plus 25, so 4
    // gives 77. The length 2^62 matters because 13 * 2^62 wraps to 2^62 in 64 bits, a plausible
    // width that only an overflow check turns into int64Max.
    const ModulesCase cases[] = {
        {Symbology::UpcA, 0, 109},
        {Symbology::UpcE, 5, 65},
        {Symbology::Ean8, 100, 81},
        {Symbology::Ean13, std::numeric_limits<std::size_t>::max(), 109},
        {Symbology::Interleaved2of5, 0, 8},
        {Symbology::Interleaved2of5, 9, 78},
        {Symbology::Interleaved2of5, 10, 78},
        {Symbology::Interleaved2of5, 306783376, int32Max - 7},
        {Symbology::Interleaved2of5, 306783377, int32Max + 7},
        {Symbology::Interleaved2of5, 306783378, int32Max + 7},
        {Symbology::Interleaved2of5, std::numeric_limits<std::size_t>::max(), int64Max},
        {Symbology::Interleaved2of5, std::size_t{1} << 62, int64Max},
        {Symbology::Code39, 0, 25},
        {Symbology::Code39, 4, 77},
        {Symbology::Code39, 165191047, 2147483636},
        {Symbology::Code39, 165191048, int32Max + 2},
        {Symbology::Code39, std::numeric_limits<std::size_t>::max(), int64Max},
        {Symbology::Code39, std::size_t{1} << 62, int64Max},
        {Symbology::Symbology8, 0, 15},
        {Symbology::Symbology8, 9, 87},
        {Symbology::Symbology10, 0, 19},
        {Symbology::Symbology10, 5, 79},
        // Codabar: the widest text of its length, given A and B and all 10-module characters.
        {Symbology::Symbology9, 0, 21},
        {Symbology::Symbology9, 7, 98},
        {Symbology::Symbology9, std::numeric_limits<std::size_t>::max(), int64Max},
    };
    for (const ModulesCase& c : cases) {
        EXPECT_EQ(symbologyRecord(c.symbology).drawingModules.modulesFor(c.textLength), c.modules)
            << symbologyRecord(c.symbology).displayName << " of " << c.textLength;
    }
}

// A symbol wider than its length's minimum is drawn over its own modules: only Codabar's
// can be.
TEST(SymbologyRecord, DrawingModulesOfOneSymbolAreItsOwnWhenWiderThanItsLengthAsks) {
    // The larger of the two widths comes back. Seven characters ask for at least 76, more than the
    // symbol's own 71, while for five the own width of 71 stands.
    const DrawingWidth& codabar = symbologyRecord(Symbology::Symbology9).drawingModules;
    EXPECT_EQ(codabar.modulesFor(7, 71), 76);  // A40156B
    EXPECT_EQ(codabar.modulesFor(5, 71), 71);  // 40156, drawn as A40156B
    EXPECT_EQ(codabar.modulesFor(0, 21), 21);  // the empty text, drawn as AB
    EXPECT_EQ(symbologyRecord(Symbology::Symbology8).drawingModules.modulesFor(1, 23), 23);
    EXPECT_EQ(symbologyRecord(Symbology::Code39).drawingModules.modulesFor(4, 77), 77);
    EXPECT_EQ(symbologyRecord(Symbology::UpcA).drawingModules.modulesFor(11, 95), 109);
}

TEST(SymbologyRecord, NamesAreMatchedWithoutRegardToCase) {
    const std::pair<std::string_view, Symbology> cases[] = {
        {"upca", Symbology::UpcA},         {"UPCA", Symbology::UpcA},
        {"UPC-A", Symbology::UpcA},        {"EAN13", Symbology::Ean13},
        {"ean-13", Symbology::Ean13},      {"i2of5", Symbology::Interleaved2of5},
        {"ITF", Symbology::Interleaved2of5}, {"code-39", Symbology::Code39},
        {"Ean13-Prefixed", Symbology::PrefixedEan13},
        {"Code11", Symbology::Symbology8},   {"CODABAR", Symbology::Symbology9},
        {"nw-7", Symbology::Symbology9},     {"MSI-Plessey", Symbology::Symbology10},
        {"qr", Symbology::QrCode},         {"QRCode", Symbology::QrCode},
        {"qr-code", Symbology::QrCode},
    };
    for (const auto& [name, symbology] : cases) {
        EXPECT_EQ(symbologyNamed(name), symbology) << name;
    }
    // A name must match whole: a prefix, a space for the hyphen or an extra character finds
    // nothing. The empty name must not match an empty alias slot.
    for (const std::string_view unknown : {"", "upc-", "ean 13", "code39x", "Symbology 7"}) {
        EXPECT_EQ(symbologyNamed(unknown), std::nullopt) << unknown;
    }
}

// A name given to two records would make -s pick whichever comes first.
TEST(SymbologyRecord, EveryNameBelongsToOneSymbology) {
    // One set holds short names and aliases together, so a short name that repeats another
    // record's alias is caught too.
    std::set<std::string> seen;
    const auto lower = [](std::string_view name) {
        std::string folded(name);
        for (char& c : folded) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return folded;
    };
    for (const SymbologyRecord& record : symbologyRecords) {
        // A record without a short name is left out together with its aliases.
        if (record.shortName.empty()) {
            continue;
        }
        EXPECT_TRUE(seen.insert(lower(record.shortName)).second) << record.shortName;
        for (const std::string_view alias : record.aliases) {
            if (!alias.empty()) {
                EXPECT_TRUE(seen.insert(lower(alias)).second) << alias;
            }
        }
    }
}

}  // namespace
}  // namespace barcode
