#pragma once

#include <cstdint>
#include <string>

#include "surface/Geometry.h"

namespace barcode {

// What a host hands to every draw. A plain value: copies are field by field and the
// text is copied as a value. The extra fields travel with the record untouched.
struct BarcodeSettings {
    std::int32_t extraA = 0;
    std::int32_t extraB = 0;
    std::int32_t extraC = 0;
    std::int32_t symbology = 0;  // a Symbology value; anything outside 0..10 draws no symbol
    std::int32_t extraD = 0;
    ColorRef barColor = 0;   // bars and human-readable text
    ColorRef backColor = 0;  // background fill
    std::int32_t extraE = 0;
    std::int32_t skipBackground = 0;  // nonzero: the background is not filled
    std::int32_t extraF = 0;
    std::int32_t extraG = 0;
    std::string text;  // data to encode; EAN/UPC encoders write their cleaned form back

    friend bool operator==(const BarcodeSettings&, const BarcodeSettings&) = default;
};

}  // namespace barcode
