#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace barcode {

// A length as a print job states it. Pixels are pixels of the image written, at
// whatever resolution it is printed.
struct Length {
    enum class Unit { Millimetres, Pixels };
    double value = 0.0;
    Unit unit = Unit::Millimetres;

    friend bool operator==(const Length&, const Length&) = default;
};

inline constexpr double millimetresPerInch = 25.4;
// The resolution a printer is assumed to have when a size is given in millimetres and
// no --dpi says otherwise.
inline constexpr double defaultDotsPerInch = 300.0;
// The size of a pixel where nothing states one, as screens and browsers take it.
inline constexpr double screenDotsPerInch = 96.0;

// The nominal X dimension of the EAN/UPC symbols, against which their magnification is
// stated, and the range of magnifications readers are built for.
inline constexpr double nominalEanUpcXDimension = 0.33;
inline constexpr double smallestMagnification = 0.80;
inline constexpr double largestMagnification = 2.00;

// "0.33mm", "13mil", "0.013in" or a bare number of millimetres; from 0.001 mm to 1 m.
[[nodiscard]] std::optional<Length> parsePhysicalLength(std::string_view text) noexcept;

// "15mm", "0.6in", "600mil" (any length above), or "120px" and a bare number of pixels,
// from 1 to 2147483647.
[[nodiscard]] std::optional<Length> parseHeight(std::string_view text) noexcept;

// A text's height: "10pt" or any length parseHeight takes.
[[nodiscard]] std::optional<Length> parseTextSize(std::string_view text) noexcept;

// A bar width reduction: micrometres ("50um", "50µm") or any length parseHeight takes.
[[nodiscard]] std::optional<Length> parseBarReduction(std::string_view text) noexcept;

// A resolution in dots per inch, from 1 to 100000; decimals allowed.
[[nodiscard]] std::optional<double> parseDotsPerInch(std::string_view text) noexcept;

// Whole pixels for a length at dotsPerInch, rounded to the nearest and at least 1;
// nullopt when that exceeds 32 bits.
[[nodiscard]] std::optional<std::int32_t> pixelsFor(Length length, double dotsPerInch) noexcept;

// What one pixel measures at dotsPerInch.
[[nodiscard]] constexpr double millimetresPerPixelAt(double dotsPerInch) noexcept {
    return millimetresPerInch / dotsPerInch;
}

}  // namespace barcode
