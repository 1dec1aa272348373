/*
 * Builds a table of draws with extreme rectangles, texts, symbology numbers and flags, each with
 * the outcome expected of it. The text lengths are derived from kMaxImageBytes, so that pairs of
 * draws fall just inside and just outside the size bound. A draw carries only the kind of its
 * text; hostileText builds the characters on first use, and settingsFor puts them into complete
 * settings. makeDraws runs once, behind hostileDraws. MarkedTarget provides a surface filled with
 * one marker value, against which a test can see whether drawing changed anything.
 */
#include "support/HostileInputs.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <map>
#include <string_view>

#include "surface/DrawSurface.h"

namespace barcode::testing {
namespace {

constexpr std::size_t megabyte = std::size_t{1} << 20;
// A pixel takes four bytes, so this is the largest area an image may have.
constexpr std::int64_t maxPixels = kMaxImageBytes / 4;

// Code 39 draws at least 13 (L + 2) - 1 pixels wide and 22 high; Interleaved 2 of 5 at
// least 7 n + 8 wide (n = L rounded up to even) and 12 high.
constexpr std::size_t longestCode39 = static_cast<std::size_t>((maxPixels / 22 + 1) / 13 - 2);
// An odd length draws as wide as the next even one, so / 2 * 2 rounds down to even. For 67108864
// pixels: 5592405 columns, less 8 is 5592397, over 7 is 798913, rounded to 798912.
constexpr std::size_t longestInterleaved = static_cast<std::size_t>((maxPixels / 12 - 8) / 7 / 2 * 2);
// Each pair of assertions pins a length from both sides: it fits, and the next one does not. For
// 67108864 pixels longestCode39 is 3050403 / 13 - 2 = 234644, which takes 22 * 3050397 = 67108734
// pixels; one character more takes 67109020.
static_assert(22 * (13 * (longestCode39 + 2) - 1) <= maxPixels);
static_assert(22 * (13 * (longestCode39 + 3) - 1) > maxPixels);
static_assert(12 * (7 * longestInterleaved + 8) <= maxPixels);
static_assert(12 * (7 * (longestInterleaved + 2) + 8) > maxPixels);

// Code 11, Codabar and MSI draw at least 8 (L + 2) - 1, 11 L - 1 and 12 (L + 2) - 5
// pixels wide, all 22 high. A long Codabar text given its start and stop takes no more.
constexpr std::size_t longestCode11 = static_cast<std::size_t>((maxPixels / 22 + 1) / 8 - 2);
constexpr std::size_t longestCodabar = static_cast<std::size_t>((maxPixels / 22 + 1) / 11);
// Adding 5 before the division undoes the - 5 in the width formula, just as + 1 undoes the - 1 in
// the others.
constexpr std::size_t longestMsi = static_cast<std::size_t>((maxPixels / 22 + 5) / 12 - 2);
static_assert(22 * (8 * (longestCode11 + 2) - 1) <= maxPixels);
static_assert(22 * (8 * (longestCode11 + 3) - 1) > maxPixels);
static_assert(22 * (11 * longestCodabar - 1) <= maxPixels);
static_assert(22 * (11 * (longestCodabar + 1) - 1) > maxPixels);
static_assert(22 * (12 * (longestMsi + 2) - 5) <= maxPixels);
static_assert(22 * (12 * (longestMsi + 3) - 5) > maxPixels);

// Cuts the last repetition to fit: "CODE39" at length 8 gives "CODE39CO". The pattern must not be
// empty, or the loop would never end.
std::string repeated(std::string_view pattern, std::size_t length) {
    std::string text;
    text.reserve(length);
    while (text.size() < length) {
        text.append(pattern.substr(0, length - text.size()));
    }
    return text;
}

// The length is given because the embedded zero byte would otherwise end the text. The literal is
// split so that the digits after an escape are not read as part of it.
constexpr std::string_view highBytes("12\x00" "34\x80" "56\xff" "AB", 11);

constexpr std::size_t longestQrCode = 2331;

// Counts through the byte values, zero included, and starts again after 255. At 2331 bytes that
// makes nine full rounds and 27 bytes more.
std::string everyByteValue(std::size_t length) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>(i % 256);
    }
    return text;
}

std::string makeText(HostileText kind) {
    // There is no default label, so a compiler can warn about an enumerator that has no text yet.
    switch (kind) {
        case HostileText::Empty: return {};
        case HostileText::Digits: return "12345678901";
        case HostileText::ControlAndHighBytes: return std::string(highBytes);
        case HostileText::OneMegabyte: return repeated("0123456789", megabyte);
        case HostileText::OneMegabytePlusOne: return repeated("0123456789", megabyte + 1);
        case HostileText::OneMegabyteHighBytes: return repeated(highBytes, megabyte);
        case HostileText::SixteenMegabytes: return repeated("0123456789", 16 * megabyte);
        case HostileText::LongestCode39: return repeated("CODE39", longestCode39);
        case HostileText::LongestCode39PlusOne: return repeated("CODE39", longestCode39 + 1);
        case HostileText::LongestInterleaved: return repeated("0123456789", longestInterleaved);
        case HostileText::LongestInterleavedPlusOne: return repeated("0123456789", longestInterleaved + 1);
        case HostileText::LongestCode11: return repeated("0123456789-", longestCode11);
        case HostileText::LongestCode11PlusOne: return repeated("0123456789-", longestCode11 + 1);
        case HostileText::LongestCodabar: return repeated("0123456789-$:/.+", longestCodabar);
        case HostileText::LongestCodabarPlusOne: return repeated("0123456789-$:/.+", longestCodabar + 1);
        case HostileText::LongestMsi: return repeated("0123456789", longestMsi);
        case HostileText::LongestMsiPlusOne: return repeated("0123456789", longestMsi + 1);
        case HostileText::LongestQrCode: return everyByteValue(longestQrCode);
        case HostileText::LongestQrCodePlusOne: return everyByteValue(longestQrCode + 1);
    }
    return {};
}

// Symbologies whose minimum width grows with the text.
bool widthGrowsWithText(std::int32_t symbology) {
    // QR Code (7) is not among them: a text too long for it draws nothing instead of a wider
    // symbol.
    return symbology == 4 || symbology == 5 || (symbology >= 8 && symbology <= 10);
}

struct NamedRect {
    std::string_view name;
    Rect rect;
    Outcome outcome;
};

// Edges are given as left, top, right, bottom. What decides is the area, not the position: the
// refused rectangles all exceed maxPixels, while NearIntMin is just 120 by 40 at the very edge of
// the range. IntMinToIntMax spans 4294967295 in each direction, more than a 32-bit integer holds.
// The outcomes apply to every symbology with the short digits text.
constexpr std::array<NamedRect, 15> hostileRects = {{
    {"IntMinToIntMax", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, Outcome::Refused},
    {"IntMaxToIntMin", {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, Outcome::Refused},
    {"IntMinLeftToZero", {INT_MIN, 0, 0, 40}, Outcome::Refused},
    {"IntMinTopToIntMax", {0, INT_MIN, 200, INT_MAX}, Outcome::Refused},
    {"IntMaxWide", {0, 0, INT_MAX, 1}, Outcome::Refused},
    {"IntMaxTall", {0, 0, 1, INT_MAX}, Outcome::Refused},
    {"NearIntMin", {INT_MIN, INT_MIN, INT_MIN + 120, INT_MIN + 40}, Outcome::Composed},
    {"NearIntMax", {INT_MAX - 120, INT_MAX - 40, INT_MAX, INT_MAX}, Outcome::Composed},
    {"Reversed", {130, 40, 10, 4}, Outcome::Composed},
    {"ReversedWidth", {130, 4, 10, 40}, Outcome::Composed},
    {"ReversedHeight", {10, 40, 130, 4}, Outcome::Composed},
    {"StraddlesTarget", {-20, -10, 30, 25}, Outcome::Composed},
    {"WidthOne", {3, 2, 4, 30}, Outcome::Composed},
    {"HeightOne", {2, 3, 40, 4}, Outcome::Composed},
    {"Empty", {7, 7, 7, 7}, Outcome::Composed},
}};

struct NamedText {
    std::string_view name;
    HostileText text;
};

constexpr std::array<NamedText, 7> hostileTexts = {{
    {"Empty", HostileText::Empty},
    {"ControlAndHighBytes", HostileText::ControlAndHighBytes},
    {"OneMegabyte", HostileText::OneMegabyte},
    {"OneMegabytePlusOne", HostileText::OneMegabytePlusOne},
    {"OneMegabyteHighBytes", HostileText::OneMegabyteHighBytes},
    {"SixteenMegabytes", HostileText::SixteenMegabytes},
    {"Digits", HostileText::Digits},
}};

Outcome textOutcome(std::int32_t symbology, HostileText text) {
    // A megabyte of digits is already past the bound in Interleaved 2 of 5, the narrowest of the
    // growing symbologies: (7 * 1048576 + 8) * 12 is over 88 million pixels, against maxPixels of
    // about 67 million.
    const bool huge = text == HostileText::OneMegabyte || text == HostileText::OneMegabytePlusOne ||
                      text == HostileText::OneMegabyteHighBytes || text == HostileText::SixteenMegabytes;
    return huge && widthGrowsWithText(symbology) ? Outcome::Refused : Outcome::Composed;
}

std::string symbologyName(std::int32_t symbology) {
    // Handled before the negation below, since -INT_MIN does not fit an int. The sign is spelled
    // out to keep '-' out of the name, so -3 gives "Minus3".
    if (symbology == INT_MIN) {
        return "IntMin";
    }
    if (symbology == INT_MAX) {
        return "IntMax";
    }
    return symbology < 0 ? "Minus" + std::to_string(-symbology) : std::to_string(symbology);
}

// The host interface has a text limit of its own. A text over BR_MAX_TEXT_LENGTH is too large
// there even when the draw itself would be composed.
std::int32_t hostStatusOf(Outcome outcome, HostileText text) {
    const bool beyondTextLimit = hostileText(text).size() > std::size_t{BR_MAX_TEXT_LENGTH};
    return outcome == Outcome::Refused || beyondTextLimit ? BR_ERROR_TOO_LARGE : BR_OK;
}

std::vector<HostileDraw> makeDraws() {
    std::vector<HostileDraw> draws;
    // Appends the symbology to the name, so one label can serve for all symbologies, and derives
    // the host status from the outcome and the text.
    const auto add = [&draws](std::string name, std::int32_t symbology, Rect rect, HostileText text,
                              std::int32_t skip, Outcome outcome) {
        draws.push_back({std::move(name) + "_Symbology" + symbologyName(symbology), symbology, rect, text, skip,
                         outcome, hostStatusOf(outcome, text)});
    };
    // Crosses the 19 symbologies with 15 rectangles and 7 texts, which makes 418 draws. The
    // prefixes Rect and Text keep the two entries named Empty apart.
    for (const std::int32_t symbology : hostileSymbologies()) {
        for (const NamedRect& named : hostileRects) {
            add("Rect" + std::string(named.name), symbology, named.rect, HostileText::Digits, 0, named.outcome);
        }
        for (const NamedText& named : hostileTexts) {
            add("Text" + std::string(named.name), symbology, {0, 0, 250, 60}, named.text, 0,
                textOutcome(symbology, named.text));
        }
    }

    // Either side of the draw bound: the longest texts still compose an image of almost
    // kMaxImageBytes, one character more composes nothing.
    const Rect small{0, 0, 100, 10};
    add("LongestCode39", 5, small, HostileText::LongestCode39, 0, Outcome::Composed);
    add("LongestCode39PlusOne", 5, small, HostileText::LongestCode39PlusOne, 0, Outcome::Refused);
    add("LongestInterleaved", 4, small, HostileText::LongestInterleaved, 0, Outcome::Composed);
    add("LongestInterleavedPlusOne", 4, small, HostileText::LongestInterleavedPlusOne, 0, Outcome::Refused);
    // The same text can fall on different sides of the bound: 798912 characters are far too many
    // for Code 39, whereas the longest Code 39 text fits easily as Interleaved 2 of 5.
    add("LongestInterleavedAsCode39", 5, small, HostileText::LongestInterleaved, 0, Outcome::Refused);
    add("LongestCode39AsInterleaved", 4, small, HostileText::LongestCode39, 0, Outcome::Composed);
    add("LongestCode11", 8, small, HostileText::LongestCode11, 0, Outcome::Composed);
    add("LongestCode11PlusOne", 8, small, HostileText::LongestCode11PlusOne, 0, Outcome::Refused);
    add("LongestCodabar", 9, small, HostileText::LongestCodabar, 0, Outcome::Composed);
    add("LongestCodabarPlusOne", 9, small, HostileText::LongestCodabarPlusOne, 0, Outcome::Refused);
    add("LongestMsi", 10, small, HostileText::LongestMsi, 0, Outcome::Composed);
    add("LongestMsiPlusOne", 10, small, HostileText::LongestMsiPlusOne, 0, Outcome::Refused);
    // Version 40 at one pixel per module, and a byte more than it holds, which draws nothing.
    const Rect versionForty{0, 0, 190, 190};
    add("LongestQrCode", 7, versionForty, HostileText::LongestQrCode, 0, Outcome::Composed);
    add("LongestQrCodePlusOne", 7, versionForty, HostileText::LongestQrCodePlusOne, 0, Outcome::Composed);
    // A short text in an area whose modules fit 32 bits but whose height does not.
    add("WidestCode39", 5, {0, 0, INT_MAX, 30}, HostileText::Digits, 0, Outcome::Refused);
    add("WidestInterleaved", 4, {0, 0, INT_MAX, 30}, HostileText::Digits, 0, Outcome::Refused);
    // An area of exactly kMaxImageBytes, and one row more.
    add("AreaAtBound", 11, {0, 0, 8192, 8192}, HostileText::Digits, 0, Outcome::Composed);
    add("AreaPastBound", 11, {0, 0, 8192, 8193}, HostileText::Digits, 0, Outcome::Refused);
    // Skipping the background does not lift the area bound.
    add("AreaPastBoundSkippingBackground", -1, {0, 0, 8193, 8192}, HostileText::Digits, 1, Outcome::Refused);

    // Values other than 0 and 1 check that any non-zero flag is handled. 0x100 has a low byte of
    // zero, so code that looked only at that byte would take it for unset.
    for (const std::int32_t skip : {1, -1, 2, 0x100, INT_MIN, INT_MAX}) {
        // Widened before the negation, because -INT_MIN overflows 32 bits; the name gets
        // Minus2147483648.
        const std::string value = skip < 0 ? "Minus" + std::to_string(-std::int64_t{skip}) : std::to_string(skip);
        for (const std::int32_t symbology : {0, 5, 9, 11}) {
            add("SkipBackground" + value, symbology, {0, 0, 40, 30}, HostileText::Digits, skip, Outcome::Composed);
        }
    }
    return draws;
}

}  // namespace

const std::string& hostileText(HostileText kind) {
    static std::map<HostileText, std::string> texts;
    // Inserts an empty string and reports whether the kind was new, so the large texts are built
    // only once. A map never moves its elements, so references returned earlier stay valid as more
    // texts are added.
    auto [it, inserted] = texts.try_emplace(kind);
    if (inserted) {
        it->second = makeText(kind);
    }
    return it->second;
}

// The run from -3 to 13 takes in the numbers that makeDraws uses by hand and some on either side;
// INT_MIN and INT_MAX add the ends of the range.
std::vector<std::int32_t> hostileSymbologies() {
    std::vector<std::int32_t> values{INT_MIN};
    for (std::int32_t symbology = -3; symbology <= 13; ++symbology) {
        values.push_back(symbology);
    }
    values.push_back(INT_MAX);
    return values;
}

// Only the symbology, the background flag and the text differ between draws. The colours and the
// extra fields are the same each time.
BarcodeSettings settingsFor(const HostileDraw& draw) {
    BarcodeSettings settings;
    settings.extraA = INT_MIN;
    settings.extraB = -1;
    settings.extraC = INT_MAX;
    settings.symbology = draw.symbology;
    settings.extraD = 7;
    settings.barColor = hostileBarColor;
    settings.backColor = hostileBackColor;
    settings.extraE = 1;
    settings.skipBackground = draw.skipBackground;
    settings.extraF = 0x5A5A5A5A;
    settings.extraG = -7;
    settings.text = hostileText(draw.text);
    return settings;
}

// surface_ is built on image_, so image_ must be declared first in the class: members are
// initialised in declaration order, not in the order written here.
MarkedTarget::MarkedTarget() : image_(width, height), surface_(image_) {
    const PixelView pixels = image_.view();
    for (std::int32_t y = 0; y < pixels.height; ++y) {
        std::fill_n(pixels.row(y), pixels.width, marker);
    }
}

// Reads the image itself, row by row, and stops at the first row with a changed pixel. A pixel
// overwritten with the marker value counts as untouched.
bool MarkedTarget::untouched() noexcept {
    const PixelView pixels = image_.view();
    for (std::int32_t y = 0; y < pixels.height; ++y) {
        if (std::count(pixels.row(y), pixels.row(y) + pixels.width, marker) != pixels.width) {
            return false;
        }
    }
    return true;
}

const std::vector<HostileDraw>& hostileDraws() {
    // Built on the first call, so it does not depend on the order in which globals of other source
    // files are initialised. Later calls return the same vector.
    static const std::vector<HostileDraw> draws = makeDraws();
    return draws;
}

}  // namespace barcode::testing
