#include "surface/raster/RasterSurface.h"

#include <algorithm>
#include <cstring>
#include <functional>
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
    const std::uint32_t pixel = opaque(color);
    for (std::int64_t row = rows.first; row < rows.end; ++row) {
        std::fill_n(selected_.row(static_cast<std::int32_t>(row)) + columns.first, columns.length(), pixel);
    }
}

Font RasterSurface::createFont(const FontRequest& request) { return RasterFont::create(request); }

Font* RasterSurface::selectFont(Font* font) { return std::exchange(font_, font); }

void RasterSurface::setTextColor(ColorRef color) { textColor_ = color; }

// Text is always drawn transparently, the only way the drawing code ever draws it.
void RasterSurface::setTransparentText() {}

void RasterSurface::drawText(std::int32_t x, std::int32_t y, std::string_view text) {
    const auto* font = font_ != nullptr ? dynamic_cast<const RasterFont*>(font_->object()) : nullptr;
    if (font != nullptr) {
        font->drawText(selected_, x, y, text, textColor_);
    }
}

void RasterSurface::releaseFont(Font& font) { font.deleteObject(); }

std::unique_ptr<DrawSurface> RasterSurface::createCompatibleSurface(std::int32_t width, std::int32_t height) {
    auto surface = std::make_unique<RasterSurface>();
    surface->selectNewImage(RasterImage(width, height));
    return surface;
}

void RasterSurface::copyTo(DrawSurface& target, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, std::int32_t srcX, std::int32_t srcY) {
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
}

void RasterSurface::selectNewImage(RasterImage image) noexcept {
    kept_ = selected_;
    image_ = std::move(image);
    selected_ = image_.view();
}

}  // namespace barcode
