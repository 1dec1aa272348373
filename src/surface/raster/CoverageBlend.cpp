#include "surface/raster/CoverageBlend.h"

#include <algorithm>
#include <array>
#include <functional>

namespace barcode {

namespace {

constexpr std::uint32_t channel(std::uint32_t pixel, int index) noexcept {
    return (pixel >> (8 * index)) & 0xFFu;
}

// Mixes two channel pairs held in the 16-bit lanes of 0x00XX00YY words by weight/255:
// round((text * weight + pixel * (255 - weight)) / 255) in each lane, the division done
// exactly by the add-and-shift identity that holds for every sum up to 255 * 255.
constexpr std::uint32_t mixLanes(std::uint32_t text, std::uint32_t pixel, std::uint32_t weight) noexcept {
    constexpr std::uint32_t lanes = 0x00FF00FFu;
    const std::uint32_t sum = text * weight + pixel * (255u - weight) + 0x00800080u;
    return ((sum + ((sum >> 8) & lanes)) >> 8) & lanes;
}

// Over an opaque pixel the result stays opaque, and straight interpolation by coverage
// is the whole rule, done for all four channels at once (the alpha of both is 255).
void blendOverOpaque(std::uint32_t* pixels, const std::uint8_t* coverage, std::int64_t count,
                     std::uint32_t color) noexcept {
    constexpr std::uint32_t lanes = 0x00FF00FFu;
    const std::uint32_t text = color | 0xFF000000u;
    const std::uint32_t textRedBlue = text & lanes;
    const std::uint32_t textGreenAlpha = (text >> 8) & lanes;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint32_t a = coverage[i];
        const std::uint32_t d = pixels[i];
        pixels[i] = mixLanes(textRedBlue, d & lanes, a) | mixLanes(textGreenAlpha, (d >> 8) & lanes, a) << 8;
    }
}

// Pixels are stored with straight (not premultiplied) alpha, so over a translucent pixel
// each channel is the average of the two colours weighted by their contributions to the
// resulting alpha: a colour laid with alpha a over a transparent pixel keeps its exact
// value with a as its alpha, rather than being darkened towards the transparent pixel's.
// Alpha 0 over any pixel leaves it exactly as it was.
constexpr std::uint32_t layOver(std::uint32_t pixel, std::uint32_t color, std::uint32_t alpha) noexcept {
    const std::uint32_t colorWeight = alpha * 255u;
    const std::uint32_t pixelWeight = channel(pixel, 3) * (255u - alpha);
    const std::uint32_t total = colorWeight + pixelWeight;
    if (total == 0u) {
        return pixel;
    }
    std::uint32_t out = ((total + 127u) / 255u) << 24;
    for (int c = 0; c < 3; ++c) {
        out |= ((channel(color, c) * colorWeight + channel(pixel, c) * pixelWeight + total / 2u) / total) << (8 * c);
    }
    return out;
}

// Covered pixels of a transparent image take the exact text colour with the coverage
// as alpha.
void blendOverTranslucent(std::uint32_t* pixels, const std::uint8_t* coverage, std::int64_t count,
                          std::uint32_t color) noexcept {
    for (std::int64_t i = 0; i < count; ++i) {
        pixels[i] = layOver(pixels[i], color, coverage[i]);
    }
}

bool allOpaque(const std::uint32_t* pixels, std::int64_t count) noexcept {
    std::uint32_t alpha = 0xFF000000u;
    for (std::int64_t i = 0; i < count; ++i) {
        alpha &= pixels[i];
    }
    return alpha == 0xFF000000u;
}

bool allEqual(const std::uint32_t* pixels, std::int64_t count, std::uint32_t value) noexcept {
    std::uint32_t difference = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        difference |= pixels[i] ^ value;
    }
    return difference == 0;
}

// The blend of every coverage value over one background pixel, by the same rules as the
// blend of a row of that pixel, so that a table lookup gives exactly the blended pixel.
class CoverageTable {
public:
    const std::uint32_t* lookup(std::uint32_t color, std::uint32_t background) noexcept {
        if (!filled_ || color != color_ || background != background_) {
            fill(color, background);
        }
        return pixels_.data();
    }

private:
    void fill(std::uint32_t color, std::uint32_t background) noexcept {
        std::array<std::uint8_t, 256> ramp{};
        for (std::size_t a = 0; a < ramp.size(); ++a) {
            ramp[a] = static_cast<std::uint8_t>(a);
        }
        pixels_.fill(background);
        const auto count = static_cast<std::int64_t>(pixels_.size());
        if (allOpaque(pixels_.data(), count)) {
            blendOverOpaque(pixels_.data(), ramp.data(), count, color);
        } else {
            blendOverTranslucent(pixels_.data(), ramp.data(), count, color);
        }
        color_ = color;
        background_ = background;
        filled_ = true;
    }

    std::array<std::uint32_t, 256> pixels_{};
    std::uint32_t color_ = 0;
    std::uint32_t background_ = 0;
    bool filled_ = false;
};

// The part of a coverage map that falls on the target.
struct Placement {
    std::int64_t firstColumn = 0;
    std::int64_t count = 0;
    std::int64_t firstRow = 0;
    std::int64_t endRow = 0;
};

// Text nearly always lands on a plain background: one colour under the whole glyph. Then
// each pixel is the table entry of its coverage, with no arithmetic and no branch.
void blendOverPlain(const PixelView& target, std::int64_t left, std::int64_t top, const CoverageMap& coverage,
                    const Placement& placed, ColorRef color, std::uint32_t background) noexcept {
    thread_local CoverageTable table;
    const std::uint32_t* const blended = table.lookup(color, background);
    for (std::int64_t row = placed.firstRow; row < placed.endRow; ++row) {
        std::uint32_t* const pixels = target.row(static_cast<std::int32_t>(top + row)) + left + placed.firstColumn;
        const std::uint8_t* const weights = coverage.data + row * coverage.pitch + placed.firstColumn;
        for (std::int64_t i = 0; i < placed.count; ++i) {
            pixels[i] = blended[weights[i]];
        }
    }
}

// The one colour under the whole placement, if there is one.
bool plainUnder(const PixelView& target, std::int64_t left, std::int64_t top, const Placement& placed,
                std::uint32_t& background) noexcept {
    const auto rowAt = [&](std::int64_t row) {
        return target.row(static_cast<std::int32_t>(top + row)) + left + placed.firstColumn;
    };
    background = rowAt(placed.firstRow)[0];
    for (std::int64_t row = placed.firstRow; row < placed.endRow; ++row) {
        if (!allEqual(rowAt(row), placed.count, background)) {
            return false;
        }
    }
    return true;
}

void blendByRows(const PixelView& target, std::int64_t left, std::int64_t top, const CoverageMap& coverage,
                 const Placement& placed, ColorRef color) noexcept {
    for (std::int64_t row = placed.firstRow; row < placed.endRow; ++row) {
        std::uint32_t* pixels = target.row(static_cast<std::int32_t>(top + row)) + left + placed.firstColumn;
        const std::uint8_t* weights = coverage.data + row * coverage.pitch + placed.firstColumn;
        if (allOpaque(pixels, placed.count)) {
            blendOverOpaque(pixels, weights, placed.count, color);
        } else {
            blendOverTranslucent(pixels, weights, placed.count, color);
        }
    }
}

}  // namespace

void compositeOver(std::uint32_t* target, const std::uint32_t* source, std::int64_t count) noexcept {
    const auto compositeAt = [&](std::int64_t i) {
        const std::uint32_t alpha = channel(source[i], 3);
        if (alpha == 255u) {
            target[i] = source[i];
        } else if (alpha != 0u) {
            target[i] = layOver(target[i], source[i], alpha);
        }
    };
    // Backwards when target lies after source, so that a composite within one row never
    // reads a pixel it has already written.
    if (std::less<const std::uint32_t*>{}(source, target)) {
        for (std::int64_t i = count; i-- > 0;) {
            compositeAt(i);
        }
    } else {
        for (std::int64_t i = 0; i < count; ++i) {
            compositeAt(i);
        }
    }
}

void blendCoverage(const PixelView& target, std::int64_t left, std::int64_t top, const CoverageMap& coverage,
                   ColorRef color, PlainBackground* plain) noexcept {
    if (target.empty() || coverage.data == nullptr) {
        return;
    }
    Placement placed;
    placed.firstColumn = std::max<std::int64_t>(0, -left);
    const std::int64_t endColumn = std::min<std::int64_t>(coverage.width, target.width - left);
    placed.firstRow = std::max<std::int64_t>(0, -top);
    placed.endRow = std::min<std::int64_t>(coverage.rows, target.height - top);
    if (placed.firstColumn >= endColumn || placed.firstRow >= placed.endRow) {
        return;
    }
    placed.count = endColumn - placed.firstColumn;
    const std::int64_t firstX = left + placed.firstColumn;
    const std::int64_t firstY = top + placed.firstRow;
    const std::int64_t endY = top + placed.endRow;
    const bool known = plain != nullptr && !plain->empty() && firstY >= plain->top && endY <= plain->bottom &&
                       firstX >= plain->inkedRight;
    if (plain != nullptr && firstY < plain->bottom && endY > plain->top) {
        plain->inkedRight = std::max(plain->inkedRight, left + endColumn);
    }
    std::uint32_t background = known ? plain->pixel : 0;
    if (known || plainUnder(target, left, top, placed, background)) {
        blendOverPlain(target, left, top, coverage, placed, color, background);
    } else {
        blendByRows(target, left, top, coverage, placed, color);
    }
}

}  // namespace barcode
