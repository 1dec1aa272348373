#include "surface/raster/RasterSurface.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <span>
#include <utility>

#include "surface/raster/RasterFont.h"

namespace barcode {

namespace {

constexpr std::uint32_t opaque(ColorRef color) noexcept { return color | 0xFF000000u; }

// The part [first, end) of a run that lies inside [0, extent).
struct Span {
    std::int64_t first = 0;
    std::int64_t end = 0;

    [[nodiscard]] std::int64_t length() const noexcept { return end - first; }
};

Span clipSpan(std::int64_t start, std::int64_t length, std::int64_t extent) noexcept {
    return {std::max<std::int64_t>(0, start), std::min(extent, start + length)};
}

// One axis of a copy, cut to what lies inside both the source and the destination.
struct CopySpan {
    std::int64_t source = 0;
    std::int64_t destination = 0;
    std::int64_t length = 0;
};

CopySpan clipCopy(std::int64_t source, std::int64_t destination, std::int64_t length, std::int64_t sourceExtent,
                  std::int64_t destinationExtent) noexcept {
    const std::int64_t skipped = std::max({std::int64_t{0}, -source, -destination});
    source += skipped;
    destination += skipped;
    length = std::min({length - skipped, sourceExtent - source, destinationExtent - destination});
    return {source, destination, length};
}

// Narrow spans, the width of most bars, take one store of N pixels per row, or two that
// overlap where the span is longer than N; length lies in [N, 2N).
template <std::size_t N>
void fillNarrowSpans(std::uint32_t* first, std::ptrdiff_t stride, std::int64_t rows, std::int64_t length,
                     std::uint32_t pixel) noexcept {
    std::array<std::uint32_t, N> block;
    block.fill(pixel);
    std::uint32_t* const end = first + rows * stride;
    if (length == static_cast<std::int64_t>(N)) {
        for (std::uint32_t* row = first; row != end; row += stride) {
            std::memcpy(row, block.data(), sizeof block);
        }
        return;
    }
    const std::int64_t lastBlock = length - static_cast<std::int64_t>(N);
    for (std::uint32_t* row = first; row != end; row += stride) {
        std::memcpy(row, block.data(), sizeof block);
        std::memcpy(row + lastBlock, block.data(), sizeof block);
    }
}

// A run of pixels; memset is the fastest store there is, for the pixels whose four bytes
// are alike, which include white and the cleared pixel.
void fillRun(std::uint32_t* first, std::int64_t count, std::uint32_t pixel) noexcept {
    if (pixel == (pixel & 0xFFu) * 0x01010101u) {
        std::memset(first, static_cast<int>(pixel & 0xFFu), static_cast<std::size_t>(count) * sizeof pixel);
    } else {
        std::fill_n(first, count, pixel);
    }
}

// Writes pixel to length pixels from first in each of rows rows, stride pixels apart.
void fillSpans(std::uint32_t* first, std::ptrdiff_t stride, std::int64_t rows, std::int64_t length,
               std::uint32_t pixel) noexcept {
    if (length == stride) {
        fillRun(first, rows * length, pixel);  // whole rows: one block
    } else if (length < 2) {
        fillNarrowSpans<1>(first, stride, rows, length, pixel);
    } else if (length < 4) {
        fillNarrowSpans<2>(first, stride, rows, length, pixel);
    } else if (length < 8) {
        fillNarrowSpans<4>(first, stride, rows, length, pixel);
    } else if (length < 16) {
        fillNarrowSpans<8>(first, stride, rows, length, pixel);
    } else {
        for (std::int64_t row = 0; row < rows; ++row, first += stride) {
            fillRun(first, length, pixel);
        }
    }
}

}  // namespace

RasterSurface::RasterSurface(const PixelView& target) noexcept : selected_(target), kept_(target) {}

RasterSurface::RasterSurface(RasterImage& image) noexcept : RasterSurface(image.view()) {}

void RasterSurface::fillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                             ColorRef color) {
    if (selected_.empty()) {
        return;
    }
    const Span columns = clipSpan(x, width, selected_.width);
    const Span rows = clipSpan(y, height, selected_.height);
    if (columns.length() <= 0 || rows.length() <= 0) {
        return;
    }
    const PendingFill fill{columns.first, columns.length(), rows.first, rows.end, opaque(color)};
    if (!ownsImage()) {
        fillBand(fill, fill.top, fill.bottom);
        return;
    }
    if (fill.width == selected_.width && rows.length() == selected_.height) {
        pendingCount_ = 0;  // everything waiting is painted over
    } else if (pendingCount_ == pending_.size()) {
        flushFills();
    }
    pending_[pendingCount_++] = fill;
}

void RasterSurface::fillBand(const PendingFill& fill, std::int64_t top, std::int64_t bottom) noexcept {
    fillSpans(selected_.row(static_cast<std::int32_t>(top)) + fill.left, selected_.stride, bottom - top, fill.width,
              fill.pixel);
}

// Band by band, each fill in the order it was asked for, so every pixel ends as the
// last fill over it left it.
void RasterSurface::flushFills() noexcept {
    if (pendingCount_ == 0) {
        return;
    }
    const std::span<const PendingFill> fills(pending_.data(), pendingCount_);
    std::int64_t top = selected_.height;
    std::int64_t bottom = 0;
    for (const PendingFill& fill : fills) {
        top = std::min(top, fill.top);
        bottom = std::max(bottom, fill.bottom);
    }
    const auto rowBytes = static_cast<std::int64_t>(selected_.stride * sizeof(std::uint32_t));
    const std::int64_t bandRows = std::max<std::int64_t>(1, fillBandBytes / rowBytes);
    for (std::int64_t bandTop = top; bandTop < bottom; bandTop += bandRows) {
        const std::int64_t bandBottom = std::min(bottom, bandTop + bandRows);
        for (const PendingFill& fill : fills) {
            const std::int64_t first = std::max(bandTop, fill.top);
            const std::int64_t end = std::min(bandBottom, fill.bottom);
            if (first < end) {
                fillBand(fill, first, end);
            }
        }
    }
    pendingCount_ = 0;
}

Font RasterSurface::createFont(const FontRequest& request) { return RasterFont::create(request); }

Font* RasterSurface::selectFont(Font* font) { return std::exchange(font_, font); }

void RasterSurface::setTextColor(ColorRef color) { textColor_ = color; }

// Text is always drawn transparently, the only way the drawing code ever draws it.
void RasterSurface::setTransparentText() {}

void RasterSurface::drawText(std::int32_t x, std::int32_t y, std::string_view text) {
    const auto* font = font_ != nullptr ? dynamic_cast<const RasterFont*>(font_->object()) : nullptr;
    if (font != nullptr) {
        flushFills();
        font->drawText(selected_, x, y, text, textColor_);
    }
}

void RasterSurface::releaseFont(Font& font) { font.deleteObject(); }

std::unique_ptr<DrawSurface> RasterSurface::createCompatibleSurface(std::int32_t width, std::int32_t height) {
    auto surface = std::make_unique<RasterSurface>();
    surface->selectNewImage(RasterImage::uninitialized(width, height));
    return surface;
}

void RasterSurface::copyTo(DrawSurface& target, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, std::int32_t srcX, std::int32_t srcY) {
    flushFills();
    const PixelView destination = target.pixels();
    if (selected_.empty() || destination.empty()) {
        return;
    }
    const CopySpan columns = clipCopy(srcX, x, width, selected_.width, destination.width);
    const CopySpan rows = clipCopy(srcY, y, height, selected_.height, destination.height);
    if (columns.length <= 0 || rows.length <= 0) {
        return;
    }
    const auto sourceRow = [&](std::int64_t row) {
        return selected_.row(static_cast<std::int32_t>(rows.source + row)) + columns.source;
    };
    const auto destinationRow = [&](std::int64_t row) {
        return destination.row(static_cast<std::int32_t>(rows.destination + row)) + columns.destination;
    };
    const auto bytes = static_cast<std::size_t>(columns.length) * sizeof(std::uint32_t);
    if (columns.length == selected_.stride && columns.length == destination.stride) {
        std::memmove(destinationRow(0), sourceRow(0), bytes * static_cast<std::size_t>(rows.length));
        return;  // whole rows of both images: one block
    }
    // Rows go bottom-up when the destination lies after the source, so that a copy within
    // one image never reads a row it has already overwritten.
    const bool bottomUp = std::less<>{}(sourceRow(0), destinationRow(0));
    for (std::int64_t i = 0; i < rows.length; ++i) {
        const std::int64_t row = bottomUp ? rows.length - 1 - i : i;
        std::memmove(destinationRow(row), sourceRow(row), bytes);
    }
}

void RasterSurface::releaseImage() {
    selected_ = kept_;
    image_ = RasterImage{};
    pendingCount_ = 0;
}

PixelView RasterSurface::pixels() noexcept {
    flushFills();
    return selected_;
}

// The image is made uncleared: its clear waits with the fills, and the background that
// nearly every draw fills first replaces it unseen.
void RasterSurface::selectNewImage(RasterImage image) noexcept {
    kept_ = selected_;
    image_ = std::move(image);
    selected_ = image_.view();
    pendingCount_ = 0;
    if (ownsImage()) {
        pending_[pendingCount_++] = PendingFill{0, selected_.width, 0, selected_.height, 0};
    }
}

}  // namespace barcode
