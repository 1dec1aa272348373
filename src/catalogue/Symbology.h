#pragma once

#include <cstdint>

namespace barcode {

// The numbers are stored in BarcodeSettings::symbology and index the catalogue, so
// they never change.
enum class Symbology : std::int32_t {
    UpcA = 0,
    UpcE = 1,
    Ean13 = 2,
    Ean8 = 3,
    Interleaved2of5 = 4,
    Code39 = 5,
    PrefixedEan13 = 6,
    Symbology7 = 7,
    QrCode = 7,
    Symbology8 = 8,
    Code11 = 8,
    Symbology9 = 9,
    Codabar = 9,
    Symbology10 = 10,
    Msi = 10,
    // Symbologies numbered from 11 on have records and encoders and are drawn through
    // the label plan; the renderer's draw keeps to the eleven above.
    Code128 = 11,
    Gs1_128 = 12,
    Itf14 = 13,
    DataMatrix = 14,
    Gs1DataMatrix = 15,
    Pdf417 = 16,
    Gs1QrCode = 17,
};

// The symbologies the renderer draws and the catalogue lookups answer for.
inline constexpr std::int32_t kSymbologyCount = 11;

// Range tests treat the value as unsigned, so negative values fall outside.
constexpr bool isCatalogued(std::int32_t symbology) noexcept {
    return static_cast<std::uint32_t>(symbology) < static_cast<std::uint32_t>(kSymbologyCount);
}

}  // namespace barcode
