#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/barcoderender.h"
#include "renderer/BarcodeSettings.h"
#include "surface/Geometry.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"

namespace barcode::testing {

// The texts a host may hand over: empty, huge, or with bytes that are no character of
// any symbology. The big ones are made once and shared.
enum class HostileText {
    Empty,
    Digits,                  // "12345678901": sensible for every symbology
    ControlAndHighBytes,     // 0x00, 0x80 and 0xFF among digits and letters
    OneMegabyte,             // digits; the longest text the C interface takes
    OneMegabytePlusOne,      // digits, one more than the C interface takes
    OneMegabyteHighBytes,    // digits with 0x00, 0x80 and 0xFF every few bytes
    SixteenMegabytes,        // digits
    LongestCode39,           // the longest Code 39 text whose image stays within the draw bound
    LongestCode39PlusOne,    // one character more
    LongestInterleaved,      // the same for Interleaved 2 of 5
    LongestInterleavedPlusOne,
    LongestCode11,           // and for Code 11, Codabar (without its own start and stop) and MSI
    LongestCode11PlusOne,
    LongestCodabar,
    LongestCodabarPlusOne,
    LongestMsi,
    LongestMsiPlusOne,
    LongestQrCode,           // 2331 bytes of every value, the most one QR Code holds
    LongestQrCodePlusOne,
};

[[nodiscard]] const std::string& hostileText(HostileText kind);

// Whether the draw composes an image: Refused means the area does not fit in 32 bits
// or its image would exceed the draw bound, and then nothing is made or copied.
enum class Outcome { Composed, Refused };

struct HostileDraw {
    std::string name;  // letters, digits and underscores: usable as a test name
    std::int32_t symbology = 0;
    Rect rect;
    HostileText text = HostileText::Digits;
    std::int32_t skipBackground = 0;
    Outcome outcome = Outcome::Composed;
    // What br_draw gives: BR_ERROR_TOO_LARGE where the renderer refuses, and for every
    // text beyond BR_MAX_TEXT_LENGTH, which the C interface does not pass on.
    std::int32_t hostStatus = BR_OK;

    friend void PrintTo(const HostileDraw& draw, std::ostream* out) { *out << draw.name; }
};

// Every symbology value from -3 to 13, INT_MIN and INT_MAX.
[[nodiscard]] std::vector<std::int32_t> hostileSymbologies();

// Rectangles with INT_MIN and INT_MAX corners, reversed pairs, a width or height of 1,
// for every symbology value; every hostile text for every symbology value; the texts of
// Code 39, Interleaved 2 of 5, Code 11, Codabar and MSI at either side of the draw bound;
// the QR Code texts at either side of its capacity; skipBackground values.
[[nodiscard]] const std::vector<HostileDraw>& hostileDraws();

// The record of a hostile draw: its symbology, text and skipBackground, with colours
// that no other pixel value of the tests takes.
inline constexpr ColorRef hostileBarColor = 0x302010;
inline constexpr ColorRef hostileBackColor = 0xEEFFC0;
[[nodiscard]] BarcodeSettings settingsFor(const HostileDraw& draw);

// A small raster target, every pixel of which starts as `marker`: transparent, so that
// no pixel a draw copies (opaque, or untouched off-screen zero) can equal it.
class MarkedTarget {
public:
    static constexpr std::int32_t width = 48;
    static constexpr std::int32_t height = 32;
    static constexpr std::uint32_t marker = 0x005A5A5Au;

    MarkedTarget();
    MarkedTarget(const MarkedTarget&) = delete;
    MarkedTarget& operator=(const MarkedTarget&) = delete;

    [[nodiscard]] RasterSurface& surface() noexcept { return surface_; }
    [[nodiscard]] std::uint32_t pixel(std::int32_t x, std::int32_t y) noexcept { return image_.view().row(y)[x]; }
    [[nodiscard]] bool untouched() noexcept;

private:
    RasterImage image_;
    RasterSurface surface_;
};

}  // namespace barcode::testing
