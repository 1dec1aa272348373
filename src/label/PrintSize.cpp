#include "label/PrintSize.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "catalogue/Characters.h"

namespace barcode {
namespace {

struct UnitSuffix {
    std::string_view suffix;
    double millimetres;  // per unit; 0 for pixels
};

constexpr std::array<UnitSuffix, 4> unitSuffixes = {{
    {"mm", 1.0},
    {"mil", millimetresPerInch / 1000.0},
    {"in", millimetresPerInch},
    {"px", 0.0},
}};

constexpr double smallestLength = 0.001;
constexpr double largestLength = 1000.0;
constexpr double largestDotsPerInch = 100000.0;
constexpr double int32Maximum = std::numeric_limits<std::int32_t>::max();

// Digits with at most one decimal point and at least one digit; no sign, exponent or
// blanks, so nothing but a plain decimal is taken. Long digit runs stay finite: a
// double holds every value the limits above let through.
std::optional<double> parseDecimal(std::string_view text) noexcept {
    double value = 0.0;
    double scale = 1.0;
    bool point = false;
    bool digits = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (isDigit(c)) {
            digits = true;
            if (point) {
                scale /= 10.0;
                value += digitValue(c) * scale;
            } else {
                value = value * 10.0 + digitValue(c);
            }
        } else {
            return std::nullopt;
        }
    }
    if (!digits || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

struct SplitLength {
    std::string_view number;
    const UnitSuffix* unit = nullptr;  // null: none written
};

// Units are written in lower case straight after the number, as in 0.33mm.
SplitLength splitUnit(std::string_view text) noexcept {
    for (const UnitSuffix& unit : unitSuffixes) {
        if (text.ends_with(unit.suffix)) {
            return {text.substr(0, text.size() - unit.suffix.size()), &unit};
        }
    }
    return {text, nullptr};
}

std::optional<Length> millimetresWithin(double millimetres) noexcept {
    if (millimetres < smallestLength || millimetres > largestLength) {
        return std::nullopt;
    }
    return Length{millimetres, Length::Unit::Millimetres};
}

std::optional<std::int32_t> wholePixels(double pixels) noexcept {
    const double rounded = std::round(pixels);
    if (!(rounded <= int32Maximum)) {
        return std::nullopt;
    }
    return rounded < 1.0 ? 1 : static_cast<std::int32_t>(rounded);
}

// A length that ends in suffix, its number of units converted to millimetres.
std::optional<Length> lengthWithSuffix(std::string_view text, std::string_view suffix,
                                       double millimetresPerUnit) noexcept {
    if (!text.ends_with(suffix)) {
        return std::nullopt;
    }
    text.remove_suffix(suffix.size());
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !(value > 0.0) || value > 1e6) {
        return std::nullopt;
    }
    return Length{value * millimetresPerUnit, Length::Unit::Millimetres};
}

constexpr double millimetresPerPoint = millimetresPerInch / 72.0;
constexpr double millimetresPerMicrometre = 0.001;

}  // namespace

std::optional<Length> parsePhysicalLength(std::string_view text) noexcept {
    const SplitLength split = splitUnit(text);
    if (split.unit != nullptr && split.unit->millimetres == 0.0) {
        return std::nullopt;
    }
    const std::optional<double> number = parseDecimal(split.number);
    if (!number) {
        return std::nullopt;
    }
    return millimetresWithin(*number * (split.unit == nullptr ? 1.0 : split.unit->millimetres));
}

std::optional<Length> parseHeight(std::string_view text) noexcept {
    const SplitLength split = splitUnit(text);
    const std::optional<double> number = parseDecimal(split.number);
    if (!number) {
        return std::nullopt;
    }
    if (split.unit != nullptr && split.unit->millimetres > 0.0) {
        return millimetresWithin(*number * split.unit->millimetres);
    }
    if (*number < 1.0 || *number > int32Maximum || std::floor(*number) != *number) {
        return std::nullopt;
    }
    return Length{*number, Length::Unit::Pixels};
}

std::optional<double> parseDotsPerInch(std::string_view text) noexcept {
    const std::optional<double> number = parseDecimal(text);
    if (!number || *number < 1.0 || *number > largestDotsPerInch) {
        return std::nullopt;
    }
    return number;
}

std::optional<std::int32_t> pixelsFor(Length length, double dotsPerInch) noexcept {
    if (length.unit == Length::Unit::Pixels) {
        return wholePixels(length.value);
    }
    return wholePixels(length.value * dotsPerInch / millimetresPerInch);
}

// A text height: points (10pt), any length of --height, or pixels.
std::optional<Length> parseTextSize(std::string_view text) noexcept {
    if (const auto points = lengthWithSuffix(text, "pt", millimetresPerPoint)) {
        return points;
    }
    return parseHeight(text);
}

// A bar width reduction: micrometres (50um, 50µm), any length of --height, or pixels.
std::optional<Length> parseBarReduction(std::string_view text) noexcept {
    for (const std::string_view micrometres : {"um", "\xC2\xB5m"}) {
        if (const auto length = lengthWithSuffix(text, micrometres, millimetresPerMicrometre)) {
            return length;
        }
    }
    return parseHeight(text);
}

}  // namespace barcode
