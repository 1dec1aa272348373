#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "catalogue/Symbology.h"
#include "catalogue/TextConstants.h"

namespace barcode {

// The characters a symbology accepts.
enum class CharacterSet {
    Any,     // every byte
    Digits,  // "0" to "9"
    Code39,  // digits, letters of either case, space and $ % * + - . /
    Code11,  // digits and -
    Codabar, // digits, - $ : / . + and the start and stop characters A B C D of either case
};

// How incrementText advances a text of the symbology.
enum class NumberingRule {
    FixedDigits,   // completed, cut to the data length and cleaned, then counted in that width
    AfterPrefix,   // as FixedDigits over the digits after the fixed prefix, which stays
    LabelPrinter,  // the trailing digit run is advanced, or a number appended; step 0 keeps it
    CounterBeforeStop,  // as LabelPrinter, but before the stop character of a text that carries its own
    LastGs1Element,     // the digits of the last element whose data ends in digits, in their width
};

// A width in modules that grows with the text: perCharacter × n + constant, where n is
// the text's length plus addedCharacters, rounded up to even when evenLength is set.
// Computed in 64 bits, saturating instead of overflowing, so that a text of any length
// yields a count an area's width can be divided by.
struct LinearWidth {
    std::int64_t perCharacter = 0;
    std::int64_t addedCharacters = 0;
    std::int64_t constant = 0;
    bool evenLength = false;

    [[nodiscard]] constexpr std::int64_t modulesFor(std::size_t textLength) const noexcept {
        constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
        if (perCharacter == 0) {
            return constant;
        }
        const auto largestLength = static_cast<std::size_t>((limit - 2 - (constant > 0 ? constant : 0)) / perCharacter -
                                                            addedCharacters - 1);
        if (textLength > largestLength) {
            return limit;
        }
        std::int64_t n = static_cast<std::int64_t>(textLength) + addedCharacters;
        if (evenLength) {
            n += n % 2;
        }
        return perCharacter * n + constant;
    }
};

// Modules across an encoder's drawing (human-readable text and margins it carries
// included), which is what it divides the area's width by: atLeast for the text's
// length, or the symbol's own count where that is larger. Only a symbology whose
// characters differ in width and which may add characters of its own (Codabar) ever
// has a larger symbol; atMost then bounds what any text of a given length takes, for
// sizing a drawing before its text is encoded.
struct DrawingWidth {
    LinearWidth atLeast;
    std::optional<LinearWidth> atMost = std::nullopt;  // none: never more than atLeast

    // The most a drawing of a text of textLength characters takes.
    [[nodiscard]] constexpr std::int64_t modulesFor(std::size_t textLength) const noexcept {
        return (atMost ? *atMost : atLeast).modulesFor(textLength);
    }
    // What the drawing of one symbol of symbolModules modules for such a text takes.
    [[nodiscard]] constexpr std::int64_t modulesFor(std::size_t textLength, std::size_t symbolModules) const noexcept {
        const std::int64_t least = atLeast.modulesFor(textLength);
        constexpr auto largest = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
        const std::int64_t symbol = static_cast<std::int64_t>(symbolModules < largest ? symbolModules : largest);
        return symbol > least ? symbol : least;
    }
};

// The smallest area draw accepts without enlarging it: width pixels, and heightFactor
// pixels of height per pixel of module width.
struct MinimumSizeRule {
    LinearWidth width;
    std::int64_t heightFactor = 0;
};

// How a drawing's size follows from the text.
enum class DrawingShape {
    Linear,  // drawingModules across, preferredHeightModules high
    Square,  // the encoded symbol's rows across and down, drawnMarginModules more on every side
};

// The lengths of text, in bytes, that one symbol holds; any other draws nothing.
struct TextCapacity {
    std::size_t shortest = 0;
    std::size_t longest = std::numeric_limits<std::size_t>::max();

    [[nodiscard]] constexpr bool holds(std::size_t length) const noexcept {
        return length >= shortest && length <= longest;
    }
};

// Modules of background the symbology's standard asks for beside the bars.
struct QuietZones {
    std::int32_t left = 0;
    std::int32_t right = 0;
};

// Everything the library and the tool know about one symbology, in one place.
struct SymbologyRecord {
    Symbology symbology;
    std::string_view displayName;
    std::string_view shortName;                 // what -s accepts; empty: nothing to draw
    std::array<std::string_view, 4> aliases{};  // further accepted names, case-insensitive
    std::string_view sampleText;

    std::optional<std::size_t> dataLength;  // characters of data, check digit excluded
    std::string_view pad;                   // completes a short text before it is cut
    std::string_view numberingPad;          // what incrementText completes it with
    CharacterSet characters = CharacterSet::Any;
    TextCapacity capacity;
    bool textRuleApplies = false;           // isValidText holds texts to length and characters
    std::string_view fixedPrefix;
    NumberingRule numbering = NumberingRule::LabelPrinter;

    DrawingShape shape = DrawingShape::Linear;
    // Modules across a linear drawing (human-readable text and margins it carries
    // included), which is what the encoder divides the area's width by.
    DrawingWidth drawingModules;
    std::optional<MinimumSizeRule> minimumSize;
    std::int32_t drawnMarginModules = 0;  // background the drawing leaves on each side

    std::int32_t preferredHeightModules = 0;  // drawing height that reads well
    std::int32_t preferredModulePixels = 3;   // module width of a drawing that reads well
    QuietZones quietZones;                    // beyond the drawing
    bool printsText = true;                   // human-readable characters, in the face fontFace
    // The drawing is as wide as the encoded symbol makes it, whatever the text's length:
    // its characters hold one to three bytes each. A size too small is enlarged to it.
    bool widthFromSymbol = false;
};

namespace catalogue_detail {

// ITF-14 completes a short GTIN as the EAN/UPC symbologies do.
inline constexpr std::string_view gtin14Pad = "0000000000000";

// UPC-E and EAN-8 both take seven digits and share one sample.
inline constexpr std::string_view sevenDigitSample = "0425261";

// The EAN/UPC drawings span the symbol plus 7 modules on each side for the digits that
// stand outside the guards.
inline constexpr std::int32_t eanUpcDrawnMargin = 7;

constexpr SymbologyRecord named(Symbology symbology, std::string_view displayName, std::string_view shortName,
                                std::array<std::string_view, 4> aliases, std::string_view sample) {
    SymbologyRecord record{};
    record.symbology = symbology;
    record.displayName = displayName;
    record.shortName = shortName;
    record.aliases = aliases;
    record.sampleText = sample;
    return record;
}

constexpr SymbologyRecord eanUpc(Symbology symbology, std::string_view displayName, std::string_view shortName,
                                 std::array<std::string_view, 4> aliases, std::string_view sample,
                                 std::size_t dataLength, std::string_view pad, std::int64_t modules,
                                 std::int32_t heightModules, QuietZones quietZones,
                                 std::string_view prefix = {}) {
    SymbologyRecord record = named(symbology, displayName, shortName, aliases, sample);
    record.dataLength = dataLength;
    record.pad = pad;
    record.numberingPad = pad;
    record.characters = CharacterSet::Digits;
    record.textRuleApplies = true;
    record.fixedPrefix = prefix;
    record.numbering = NumberingRule::FixedDigits;
    record.drawingModules = DrawingWidth{LinearWidth{0, 0, modules}};
    record.minimumSize = MinimumSizeRule{record.drawingModules.atLeast, 18};
    record.drawnMarginModules = eanUpcDrawnMargin;
    record.preferredHeightModules = heightModules;
    record.quietZones = quietZones;
    return record;
}

constexpr SymbologyRecord widthRatio(Symbology symbology, std::string_view displayName, std::string_view shortName,
                                     std::array<std::string_view, 4> aliases, std::string_view sample,
                                     CharacterSet characters, DrawingWidth modules, std::int64_t heightFactor,
                                     QuietZones quietZones) {
    SymbologyRecord record = named(symbology, displayName, shortName, aliases, sample);
    record.characters = characters;
    record.textRuleApplies = true;
    record.drawingModules = modules;
    record.minimumSize = MinimumSizeRule{modules.atLeast, heightFactor};
    record.preferredHeightModules = 50;
    record.quietZones = quietZones;
    return record;
}

// A square symbol sized by its data, 1 to 2331 bytes: the most that 8-bit data of error
// correction level M takes, in version 40. Its quiet zone of 4 modules lies inside the
// drawing, and it carries no human-readable text.
constexpr SymbologyRecord qrCode() {
    SymbologyRecord record =
        named(Symbology::QrCode, "QR Code", "qr", {"qrcode", "qr-code"}, "https://example.com/qr");
    record.capacity = TextCapacity{1, 2331};
    record.shape = DrawingShape::Square;
    record.drawnMarginModules = 4;
    record.preferredModulePixels = 4;
    record.printsText = false;
    return record;
}

// A matrix symbol sized by its data, longest bytes at most, its quiet zone of
// quietZone modules inside the drawing as QR Code's is, without human-readable text.
constexpr SymbologyRecord matrix(Symbology symbology, std::string_view displayName, std::string_view shortName,
                                 std::array<std::string_view, 4> aliases, std::string_view sample,
                                 std::size_t longest, std::int32_t quietZone) {
    SymbologyRecord record = named(symbology, displayName, shortName, aliases, sample);
    record.capacity = TextCapacity{1, longest};
    record.shape = DrawingShape::Square;
    record.drawnMarginModules = quietZone;
    record.preferredModulePixels = 4;
    record.printsText = false;
    return record;
}

// Symbologies 8 to 10 draw any text they are given, so no text rule holds them to
// their character set.
constexpr SymbologyRecord anyTextWidthRatio(Symbology symbology, std::string_view displayName,
                                            std::string_view shortName, std::array<std::string_view, 4> aliases,
                                            std::string_view sample, CharacterSet characters, DrawingWidth modules,
                                            QuietZones quietZones) {
    SymbologyRecord record =
        widthRatio(symbology, displayName, shortName, aliases, sample, characters, modules, 22, quietZones);
    record.textRuleApplies = false;
    return record;
}

// Code 128 and GS1-128: symbol characters of 11 modules that hold one to three
// characters of the text, so the encoded symbol alone sizes the drawing; the rule keeps
// only the height, 22 pixels per pixel of module width, as the Code 39 layout needs.
constexpr SymbologyRecord code128Family(Symbology symbology, std::string_view displayName,
                                        std::string_view shortName, std::array<std::string_view, 4> aliases,
                                        std::string_view sample, NumberingRule numbering) {
    SymbologyRecord record = named(symbology, displayName, shortName, aliases, sample);
    record.capacity = TextCapacity{1};
    record.numbering = numbering;
    record.drawingModules = DrawingWidth{LinearWidth{0, 0, -1}};
    record.minimumSize = MinimumSizeRule{record.drawingModules.atLeast, 22};
    record.preferredHeightModules = 50;
    record.quietZones = {10, 10};
    record.widthFromSymbol = true;
    return record;
}

// ITF-14 counts its modules in half narrow elements (a wide one of 2.5 is five), so its
// quiet zones of 10 narrow elements are 20 of them; a bearer frame and the quiet zones
// inside it belong to the drawing.
constexpr SymbologyRecord itf14() {
    SymbologyRecord record = code128Family(Symbology::Itf14, "ITF-14", "itf14", {"itf-14", "gtin14", "dun14"},
                                           "1540014128876", NumberingRule::FixedDigits);
    record.dataLength = 13;
    record.characters = CharacterSet::Digits;
    record.textRuleApplies = true;
    record.pad = gtin14Pad;
    record.numberingPad = gtin14Pad;
    record.minimumSize->heightFactor = 48;  // room for bearers of 5 modules above and below
    record.preferredHeightModules = 100;
    record.preferredModulePixels = 2;
    record.quietZones = {20, 20};
    return record;
}

}  // namespace catalogue_detail

// Every symbology the library knows, the renderer's eleven first; the records go on
// past them, so their count is the list's length.
inline constexpr auto symbologyRecords = [] {
    using namespace catalogue_detail;
    auto records = std::to_array<SymbologyRecord>({
        eanUpc(Symbology::UpcA, "UPC-A", "upca", {"upc-a", "upc"}, "03600029145", 11, longPad, 109, 76, {9, 9}),
        eanUpc(Symbology::UpcE, "UPC-E", "upce", {"upc-e"}, sevenDigitSample, 7, shortPad, 65, 76, {9, 7}),
        eanUpc(Symbology::Ean13, "EAN-13", "ean13", {"ean-13", "ean", "gtin13"}, "400638133393", 12, longPad, 109,
               76, {11, 7}),
        eanUpc(Symbology::Ean8, "EAN-8", "ean8", {"ean-8"}, sevenDigitSample, 7, shortPad, 81, 65, {7, 7}),
        widthRatio(Symbology::Interleaved2of5, "Interleaved 2 of 5", "itf", {"i2of5", "i25", "interleaved2of5"},
                   "1234567890", CharacterSet::Digits, {LinearWidth{7, 0, 8, true}}, 12, {10, 10}),
        widthRatio(Symbology::Code39, "Code 39", "code39", {"code-39", "c39"}, "CODE 39", CharacterSet::Code39,
                   {LinearWidth{13, 2, -1}}, 22, {10, 10}),
        eanUpc(Symbology::PrefixedEan13, "EAN-13 in-store", "ean13-prefixed", {"ean13prefixed", "in-store"},
               "201234567890", 12, longPad, 109, 76, {11, 7}, ean13Prefix),
        qrCode(),
        anyTextWidthRatio(Symbology::Symbology8, "Code 11", "code11", {"code-11", "c11", "usd-8"}, "0123-4567",
                          CharacterSet::Code11, {LinearWidth{8, 2, -1}}, {10, 10}),
        // Codabar characters are 9 or 10 modules wide, so a text of L characters takes at
        // most 11 L - 1 modules with its own start and stop, 11 (L + 2) - 1 with the two
        // the encoder adds.
        anyTextWidthRatio(Symbology::Symbology9, "Codabar", "codabar", {"nw-7", "usd-4", "monarch"}, "A40156B",
                          CharacterSet::Codabar, {LinearWidth{11, 0, -1}, LinearWidth{11, 2, -1}}, {10, 10}),
        anyTextWidthRatio(Symbology::Symbology10, "MSI", "msi", {"msi-plessey", "modified-plessey"}, "80523",
                          CharacterSet::Digits, {LinearWidth{12, 2, -5}}, {12, 12}),
        code128Family(Symbology::Code128, "Code 128", "code128", {"code-128", "c128"}, "Code 128",
                      NumberingRule::LabelPrinter),
        code128Family(Symbology::Gs1_128, "GS1-128", "gs1-128", {"gs1128", "ean-128", "ucc-128"},
                      "(01)09506000134352(17)261231(10)ABC123", NumberingRule::LastGs1Element),
        itf14(),
        // 3116 digits fill the largest Data Matrix; bytes of other kinds hold fewer, and
        // the encoder refuses what its symbol cannot hold.
        matrix(Symbology::DataMatrix, "Data Matrix", "datamatrix", {"data-matrix", "dm", "ecc200"},
               "https://example.com/dm", 3116, 1),
        // The element string in brackets as typed; GS1 data are digits and a few
        // characters, so a text holds no more than Data Matrix's digits with its brackets.
        matrix(Symbology::Gs1DataMatrix, "GS1 DataMatrix", "gs1-datamatrix", {"gs1datamatrix", "gs1-dm"},
               "(01)09506000134352(17)261231(10)ABC123(21)XYZ", 3116, 1),
        // 2710 digits fill the largest PDF417 symbol at level 0.
        matrix(Symbology::Pdf417, "PDF417", "pdf417", {"pdf-417"}, "PDF417 https://example.com/pdf417", 2710, 2),
        // 7089 digits fill the largest QR Code at level L; the brackets of a longer text
        // would leave more digits than that.
        matrix(Symbology::Gs1QrCode, "GS1 QR Code", "gs1-qr", {"gs1qr", "gs1-qrcode"},
               "(01)09506000134352(17)261231(10)ABC123(21)XYZ", 7089, 4),
    });
    // UPC-A alone counts its series with a pad text of its own.
    records[0].numberingPad = elevenPad;
    // A prefixed series counts on after its prefix, so it never leaves the prefix's range.
    records[6].numbering = NumberingRule::AfterPrefix;
    // A Codabar text that carries its own start and stop counts the digits inside them.
    records[9].numbering = NumberingRule::CounterBeforeStop;
    return records;
}();

static_assert([] {
    for (std::size_t i = 0; i < symbologyRecords.size(); ++i) {
        if (static_cast<std::size_t>(symbologyRecords[i].symbology) != i) {
            return false;
        }
    }
    return true;
}(), "records stand in the order of their symbology numbers");
static_assert(symbologyRecords.size() >= static_cast<std::size_t>(kSymbologyCount),
              "the renderer's symbologies all have records");

// Whether symbology has a record, the renderer's eleven or one after them.
[[nodiscard]] constexpr bool hasSymbologyRecord(std::int32_t symbology) noexcept {
    return static_cast<std::uint32_t>(symbology) < symbologyRecords.size();
}

// The record of symbology; null for a number no record has.
[[nodiscard]] constexpr const SymbologyRecord* findSymbologyRecord(std::int32_t symbology) noexcept {
    return hasSymbologyRecord(symbology) ? &symbologyRecords[static_cast<std::size_t>(symbology)] : nullptr;
}

[[nodiscard]] constexpr const SymbologyRecord& symbologyRecord(Symbology symbology) noexcept {
    return symbologyRecords[static_cast<std::size_t>(symbology)];
}

// The symbology whose short name or alias is name, compared case-insensitively.
[[nodiscard]] std::optional<Symbology> symbologyNamed(std::string_view name) noexcept;

}  // namespace barcode
