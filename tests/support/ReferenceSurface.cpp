#include "support/ReferenceSurface.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "surface/raster/RasterFont.h"

namespace barcode::testing {
namespace {

// The offsets [first, end) from start along one axis that land inside [0, extent).
struct Offsets {
    std::int64_t first, end;
};

Offsets offsetsInside(std::int64_t start, std::int64_t length, std::int64_t extent) {
    return {std::max<std::int64_t>(0, -start), std::min(length, extent - start)};
}

// The same for a copy, whose offsets must land inside the source and the destination.
Offsets offsetsInsideBoth(std::int64_t from, std::int64_t to, std::int64_t length, std::int64_t fromExtent,
                          std::int64_t toExtent) {
    const Offsets source = offsetsInside(from, length, fromExtent);
    const Offsets destination = offsetsInside(to, length, toExtent);
    return {std::max(source.first, destination.first), std::min(source.end, destination.end)};
}

// Source over target with straight alpha, channel by channel: each colour weighted by
// its share of the resulting alpha, every division rounded to nearest.
std::uint32_t sourceOver(std::uint32_t source, std::uint32_t target) {
    const auto channel = [](std::uint32_t pixel, int index) { return pixel >> (8 * index) & 0xFFu; };
    const std::uint32_t sourceWeight = channel(source, 3) * 255u;
    const std::uint32_t targetWeight = channel(target, 3) * (255u - channel(source, 3));
    const std::uint32_t total = sourceWeight + targetWeight;
    if (total == 0) {
        return target;  // nothing over nothing
    }
    std::uint32_t result = (total + 127u) / 255u << 24;
    for (int c = 0; c < 3; ++c) {
        result |= (channel(source, c) * sourceWeight + channel(target, c) * targetWeight + total / 2u) / total << (8 * c);
    }
    return result;
}

}  // namespace

void ReferenceSurface::fillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                ColorRef color) {
    const Offsets rows = offsetsInside(y, height, selected_.height);
    const Offsets columns = offsetsInside(x, width, selected_.width);
    for (std::int64_t row = rows.first; row < rows.end; ++row) {
        for (std::int64_t column = columns.first; column < columns.end; ++column) {
            selected_.row(static_cast<std::int32_t>(y + row))[x + column] = color | 0xFF000000u;
        }
    }
}

Font ReferenceSurface::createFont(const FontRequest& request) { return RasterFont::create(request); }

Font* ReferenceSurface::selectFont(Font* font) { return std::exchange(font_, font); }

void ReferenceSurface::drawText(std::int32_t x, std::int32_t y, std::string_view text) {
    const auto* font = font_ != nullptr ? dynamic_cast<const RasterFont*>(font_->object()) : nullptr;
    if (font != nullptr && !selected_.empty()) {
        font->drawText(selected_, x, y, text, textColor_);
    }
}

std::unique_ptr<DrawSurface> ReferenceSurface::createCompatibleSurface(std::int32_t width, std::int32_t height) {
    auto surface = std::make_unique<ReferenceSurface>();
    surface->kept_ = surface->selected_;
    surface->image_ = RasterImage(width, height);
    surface->selected_ = surface->image_.view();
    return surface;
}

// The source pixels are read whole before any is written, so that a copy within one
// image reads the pixels as they were; each is then laid over its target pixel.
void ReferenceSurface::copyTo(DrawSurface& target, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, std::int32_t srcX, std::int32_t srcY) {
    const PixelView destination = target.pixels();
    if (selected_.empty() || destination.empty()) {
        return;
    }
    const Offsets rows = offsetsInsideBoth(srcY, y, height, selected_.height, destination.height);
    const Offsets columns = offsetsInsideBoth(srcX, x, width, selected_.width, destination.width);
    std::vector<std::uint32_t> copied;
    for (std::int64_t row = rows.first; row < rows.end; ++row) {
        for (std::int64_t column = columns.first; column < columns.end; ++column) {
            copied.push_back(selected_.row(static_cast<std::int32_t>(srcY + row))[srcX + column]);
        }
    }
    auto next = copied.begin();
    for (std::int64_t row = rows.first; row < rows.end; ++row) {
        for (std::int64_t column = columns.first; column < columns.end; ++column) {
            std::uint32_t& pixel = destination.row(static_cast<std::int32_t>(y + row))[x + column];
            pixel = sourceOver(*next++, pixel);
        }
    }
}

void ReferenceSurface::releaseImage() {
    selected_ = kept_;
    image_ = RasterImage{};
}

}  // namespace barcode::testing
