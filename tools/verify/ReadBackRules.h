#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <ZXing/BarcodeFormat.h>

#include "catalogue/SymbologyRecord.h"

namespace barcode {

// How the zxing-cpp reader (1.4, as Debian ships it) is asked to read back one
// symbology, and which of its symbols it can read at all. The reader's format enum is
// a header-only type; only the read-back module links the reader itself.
struct ReadBackRule {
    Symbology symbology;
    ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;  // None: the reader has no such format
    // The reader reports no symbol whose data (what EncodedSymbol::data holds) is
    // shorter, whatever its quality: it takes short symbols for noise.
    std::size_t minimumDataLength = 0;
    // The symbology identifier the reader must report, where the data alone does not
    // tell the symbol apart; empty: any. GS1 data is marked by the FNC1 in first place,
    // which a reader reports as an identifier ("]C1", "]d2", "]Q3") and not as data.
    std::string_view identifier = {};
};

inline constexpr std::array<ReadBackRule, symbologyRecords.size()> readBackRules = {{
    {Symbology::UpcA, ZXing::BarcodeFormat::UPCA},
    {Symbology::UpcE, ZXing::BarcodeFormat::UPCE},
    {Symbology::Ean13, ZXing::BarcodeFormat::EAN13},
    {Symbology::Ean8, ZXing::BarcodeFormat::EAN8},
    {Symbology::Interleaved2of5, ZXing::BarcodeFormat::ITF, 6},
    {Symbology::Code39, ZXing::BarcodeFormat::Code39, 1},
    {Symbology::PrefixedEan13, ZXing::BarcodeFormat::EAN13},
    {Symbology::QrCode, ZXing::BarcodeFormat::QRCode},
    {Symbology::Symbology8},
    // Start and stop count as data, as the encoder reports them; shorter symbols read as noise.
    {Symbology::Symbology9, ZXing::BarcodeFormat::Codabar, 4},
    {Symbology::Symbology10},
    {Symbology::Code128, ZXing::BarcodeFormat::Code128, 1},
    {Symbology::Gs1_128, ZXing::BarcodeFormat::Code128, 1, "]C1"},
    // ITF-14 is Interleaved 2 of 5 of 14 digits to the reader, its check digit its own.
    {Symbology::Itf14, ZXing::BarcodeFormat::ITF, 14},
    {Symbology::DataMatrix, ZXing::BarcodeFormat::DataMatrix},
    {Symbology::Gs1DataMatrix, ZXing::BarcodeFormat::DataMatrix, 0, "]d2"},
    {Symbology::Pdf417, ZXing::BarcodeFormat::PDF417},
    {Symbology::Gs1QrCode, ZXing::BarcodeFormat::QRCode, 0, "]Q3"},
}};

static_assert([] {
    for (std::size_t i = 0; i < readBackRules.size(); ++i) {
        if (static_cast<std::size_t>(readBackRules[i].symbology) != i) {
            return false;
        }
    }
    return true;
}(), "read-back rules stand in the order of their symbology numbers");

// The rule of a symbology with a record the reader has a format for; null otherwise.
[[nodiscard]] constexpr const ReadBackRule* findReadBackRule(std::int32_t symbology) noexcept {
    if (!hasSymbologyRecord(symbology)) {
        return nullptr;
    }
    const ReadBackRule& rule = readBackRules[static_cast<std::size_t>(symbology)];
    return rule.format == ZXing::BarcodeFormat::None ? nullptr : &rule;
}

// Why a symbol of symbology carrying data can never read back, however well it is
// drawn; nothing when it can.
[[nodiscard]] std::optional<std::string> readBackRefusal(std::int32_t symbology, std::string_view data);

}  // namespace barcode
