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

void copyRows(const PixelView& source, const PixelView& destination, const CopySpan& columns,
              const CopySpan& rows) noexcept {
    const auto sourceRow = [&](std::int64_t row) {
        return source.row(static_cast<std::int32_t>(rows.source + row)) + columns.source;
    };
    const auto destinationRow = [&](std::int64_t row) {
        return destination.row(static_cast<std::int32_t>(rows.destination + row)) + columns.destination;
    };
    const auto bytes = static_cast<std::size_t>(columns.length) * sizeof(std::uint32_t);
    if (columns.length == source.stride && columns.length == destination.stride) {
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

// Copies source row rows.source to every destination row of rows.
void copyRepeated(const PixelView& source, const PixelView& destination, const CopySpan& columns,
                  const CopySpan& rows) noexcept {
    const std::uint32_t* const from = source.row(static_cast<std::int32_t>(rows.source)) + columns.source;
    const auto bytes = static_cast<std::size_t>(columns.length) * sizeof(std::uint32_t);
    for (std::int64_t row = 0; row < rows.length; ++row) {
        std::memcpy(destination.row(static_cast<std::int32_t>(rows.destination + row)) + columns.destination, from,
                    bytes);
    }
}

// Whether two views may reach the same pixel.
bool sharePixels(const PixelView& a, const PixelView& b) noexcept {
    const auto end = [](const PixelView& view) { return view.row(view.height - 1) + view.width; };
    const std::less<const std::uint32_t*> before;
    return before(a.pixels, end(b)) && before(b.pixels, end(a));
}

}  // namespace

// Defined here, not defaulted in the class, so that making a surface does not clear the
// waiting fills' storage.
RasterSurface::RasterSurface() noexcept {}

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
    if (!ownsImage()) {
        fillSpans(selected_.row(static_cast<std::int32_t>(rows.first)) + columns.first, selected_.stride,
                  rows.length(), columns.length(), opaque(color));
        return;
    }
    if (columns.length() == selected_.width && rows.length() == selected_.height) {
        pendingCount_ = 0;  // everything waiting is painted over
    } else if (pendingCount_ == pending_.size()) {
        flushFills();
    }
    // Member by member: a whole record built aside and copied in would be read back
    // wider than it was written, which stalls the store.
    PendingFill& fill = pending_[pendingCount_++];
    fill.left = static_cast<std::int32_t>(columns.first);
    fill.width = static_cast<std::int32_t>(columns.length());
    fill.top = static_cast<std::int32_t>(rows.first);
    fill.bottom = static_cast<std::int32_t>(rows.end);
    fill.pixel = opaque(color);
    if (fill.top < settledRows_.bottom && fill.bottom > settledRows_.top) {
        settledRows_ = RowSpan{};
    }
    if (fill.top < plain_.bottom && fill.bottom > plain_.top) {
        plain_ = PlainBackground{};
    }
}

void RasterSurface::fillBand(const PendingFill& fill, std::int64_t top, std::int64_t bottom) noexcept {
    fillSpans(selected_.row(static_cast<std::int32_t>(top)) + fill.left, selected_.stride, bottom - top, fill.width,
              fill.pixel);
}

std::int64_t RasterSurface::rowsPerBand() const noexcept {
    const auto rowBytes = static_cast<std::int64_t>(selected_.stride * sizeof(std::uint32_t));
    return rowBytes <= 0 ? 1 : std::max<std::int64_t>(1, fillBandBytes / rowBytes);
}

void RasterSurface::flushFills() noexcept {
    applyRows(0, selected_.height);
    pendingCount_ = 0;
    plain_ = PlainBackground{};
    settledRows_ = RowSpan{0, selected_.height};
}

// Brings rows [top, bottom) up to date before text is blended into them; the fills keep
// waiting elsewhere. Rows next to or over the settled ones join them, and a plain
// background grows with them while the new rows take the same colour.
void RasterSurface::flushRows(std::int64_t top, std::int64_t bottom) noexcept {
    top = std::max<std::int64_t>(top, 0);
    bottom = std::min<std::int64_t>(bottom, selected_.height);
    if (top >= bottom || (top >= settledRows_.top && bottom <= settledRows_.bottom)) {
        return;
    }
    const bool joins = settledRows_.top < settledRows_.bottom && top <= settledRows_.bottom && bottom >= settledRows_.top;
    if (!joins) {
        settledRows_ = RowSpan{top, top};
        plain_ = PlainBackground{top, top, 0, 0};
    }
    bool plain = !plain_.empty() || !joins;
    const auto settle = [&](std::int64_t first, std::int64_t end) {
        const std::optional<std::uint32_t> pixel = settleRows(first, end);
        plain = plain && pixel && (plain_.empty() || *pixel == plain_.pixel);
        if (plain) {
            plain_.pixel = *pixel;
        }
    };
    if (top < settledRows_.top) {
        settle(top, settledRows_.top);
    }
    if (bottom > settledRows_.bottom) {
        settle(std::max(top, settledRows_.bottom), bottom);
    }
    settledRows_ = RowSpan{std::min(top, settledRows_.top), std::max(bottom, settledRows_.bottom)};
    plain_ = plain ? PlainBackground{settledRows_.top, settledRows_.bottom, plain_.inkedRight, plain_.pixel}
                   : PlainBackground{};
}

// Applies the waiting fills to rows [top, bottom) and takes those rows out of them. The
// pixel every row ends as, if they all end as one.
std::optional<std::uint32_t> RasterSurface::settleRows(std::int64_t top, std::int64_t bottom) noexcept {
    const std::span<const PendingFill> fills(pending_.data(), pendingCount_);
    const bool reached = std::any_of(fills.begin(), fills.end(), [&](const PendingFill& fill) {
        return fill.top < bottom && fill.bottom > top;
    });
    if (!reached) {
        return std::nullopt;  // settled before, perhaps with text
    }
    const RowSpan rows = roomToKeepRowsOutside(top, bottom);
    const std::optional<std::uint32_t> pixel = applyRows(rows.top, rows.bottom);
    keepRowsOutside(rows.top, rows.bottom);
    return rows.top == top && rows.bottom == bottom ? pixel : std::nullopt;
}

// The rows given, clipped to the image, or the whole image when there is no room to cut
// in two every fill that reaches past both ends of them.
RowSpan RasterSurface::roomToKeepRowsOutside(std::int64_t top, std::int64_t bottom) const noexcept {
    const std::span<const PendingFill> fills(pending_.data(), pendingCount_);
    const auto cuts = static_cast<std::size_t>(std::count_if(fills.begin(), fills.end(), [&](const PendingFill& fill) {
        return fill.top < top && fill.bottom > bottom;
    }));
    if (pendingCount_ + cuts > pending_.size()) {
        return {0, selected_.height};
    }
    return {std::max<std::int64_t>(top, 0), std::min<std::int64_t>(bottom, selected_.height)};
}

// Rows from top up to the next fill edge (at most limit) all take the same fills.
RasterSurface::RowRun RasterSurface::runAt(std::int64_t top, std::int64_t limit) const noexcept {
    RowRun run{top, limit, 0, 0, false, false};
    std::size_t laterFills = 0;
    for (std::size_t i = 0; i < pendingCount_; ++i) {
        const PendingFill& fill = pending_[i];
        if (fill.top > top) {
            run.bottom = std::min<std::int64_t>(run.bottom, fill.top);
        } else if (fill.bottom > top) {
            run.bottom = std::min<std::int64_t>(run.bottom, fill.bottom);
            run.end = i + 1;
            if (fill.width == selected_.width) {
                run.base = i;
                run.based = true;
                laterFills = 0;
            } else {
                ++laterFills;
            }
        }
    }
    run.plain = run.based && laterFills == 0;
    return run;
}

// The first row of run, with the fills from its base on.
void RasterSurface::composeFirstRow(const RowRun& run) noexcept {
    const std::span<const PendingFill> painted(pending_.data() + run.base, run.end - run.base);
    for (const PendingFill& fill : painted) {
        if (fill.top <= run.top && fill.bottom > run.top) {
            fillBand(fill, run.top, run.top + 1);
        }
    }
}

// The fills of run on rows [top, bottom) of it. Rows that end alike are copied from the
// run's first row, which is composed when the run's first band comes.
void RasterSurface::applyRun(const RowRun& run, std::int64_t top, std::int64_t bottom) noexcept {
    if (!run.alike()) {
        const std::span<const PendingFill> painted(pending_.data() + run.base, run.end - run.base);
        for (const PendingFill& fill : painted) {
            if (fill.top <= run.top && fill.bottom > run.top) {
                fillBand(fill, top, bottom);
            }
        }
        return;
    }
    if (top == run.top) {
        composeFirstRow(run);
        ++top;
    }
    const std::uint32_t* const first = selected_.row(static_cast<std::int32_t>(run.top));
    const auto bytes = static_cast<std::size_t>(selected_.width) * sizeof(std::uint32_t);
    for (std::int64_t row = top; row < bottom; ++row) {
        std::memcpy(selected_.row(static_cast<std::int32_t>(row)), first, bytes);
    }
}

// Run by run, and within a run band by band so that a band's rows stay in the cache
// while every fill over them is applied. Between two fill edges every row takes the
// same fills, in the order they were asked for, so each pixel ends as the last fill over
// it left it; and from the last fill over whole rows onward such rows even end alike,
// so the first of them is composed and copied to the rest, row by row rather than bar
// by bar. The fills keep waiting.
std::optional<std::uint32_t> RasterSurface::applyRows(std::int64_t top, std::int64_t bottom) noexcept {
    const std::int64_t bandRows = rowsPerBand();
    std::optional<std::uint32_t> plainPixel;
    bool plain = true;
    for (std::int64_t row = top; row < bottom;) {
        const RowRun run = runAt(row, bottom);
        for (std::int64_t bandTop = run.top; bandTop < run.bottom; bandTop += bandRows) {
            applyRun(run, bandTop, std::min(run.bottom, bandTop + bandRows));
        }
        if (run.plain && (!plainPixel || *plainPixel == pending_[run.base].pixel)) {
            plainPixel = pending_[run.base].pixel;
        } else {
            plain = false;
        }
        row = run.bottom;
    }
    return plain ? plainPixel : std::nullopt;
}

// Takes rows [top, bottom) out of the waiting fills. A fill reaching past both ends is
// cut in two, both parts in its place, so that the order of the fills holds; the caller
// has made room for the parts.
void RasterSurface::keepRowsOutside(std::int64_t top, std::int64_t bottom) noexcept {
    std::size_t kept = 0;
    std::size_t cuts = 0;
    for (std::size_t i = 0; i < pendingCount_; ++i) {
        PendingFill fill = pending_[i];
        if (fill.top >= top && fill.bottom <= bottom) {
            continue;  // wholly applied
        }
        if (fill.top < top && fill.bottom > bottom) {
            ++cuts;
        } else {
            if (fill.top < top) {
                fill.bottom = static_cast<std::int32_t>(std::min<std::int64_t>(fill.bottom, top));
            }
            if (fill.bottom > bottom) {
                fill.top = static_cast<std::int32_t>(std::max<std::int64_t>(fill.top, bottom));
            }
        }
        pending_[kept++] = fill;
    }
    // From the back, so that the parts never overwrite a fill not yet moved.
    std::size_t write = kept + cuts;
    for (std::size_t read = kept; read-- > 0;) {
        const PendingFill fill = pending_[read];
        if (fill.top < top && fill.bottom > bottom) {
            pending_[--write] = PendingFill{fill.left, fill.width, static_cast<std::int32_t>(bottom), fill.bottom,
                                            fill.pixel};
            pending_[--write] = PendingFill{fill.left, fill.width, fill.top, static_cast<std::int32_t>(top),
                                            fill.pixel};
        } else {
            pending_[--write] = fill;
        }
    }
    pendingCount_ = kept + cuts;
}

Font RasterSurface::createFont(const FontRequest& request) { return RasterFont::create(request); }

Font* RasterSurface::selectFont(Font* font) { return std::exchange(font_, font); }

void RasterSurface::setTextColor(ColorRef color) { textColor_ = color; }

// Text is always drawn transparently, the only way the drawing code ever draws it.
void RasterSurface::setTransparentText() {}

void RasterSurface::drawText(std::int32_t x, std::int32_t y, std::string_view text) {
    const auto* font = font_ != nullptr ? dynamic_cast<const RasterFont*>(font_->object()) : nullptr;
    if (font != nullptr) {
        const RowSpan rows = font->inkRows(y, text);
        flushRows(rows.top, rows.bottom);
        font->drawText(selected_, x, y, text, textColor_, &plain_);
    }
}

void RasterSurface::releaseFont(Font& font) { font.deleteObject(); }

std::unique_ptr<DrawSurface> RasterSurface::createCompatibleSurface(std::int32_t width, std::int32_t height) {
    auto surface = std::make_unique<RasterSurface>();
    surface->selectNewImage(RasterImage::uninitialized(width, height));
    return surface;
}

// Images that share no pixel are copied run by run. Rows that end alike go to target
// straight from the run's composed first row; the other rows are filled and copied band
// by band, so that the copy reads what the fills left in the cache. The fills keep
// waiting, as applying them again gives the same pixels, and only rows that are read
// again ever need them.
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
    if (sharePixels(selected_, destination)) {
        flushFills();
        copyRows(selected_, destination, columns, rows);
        return;
    }
    const std::int64_t bandRows = rowsPerBand();
    const std::int64_t shift = rows.destination - rows.source;
    for (std::int64_t row = rows.source; row < rows.source + rows.length;) {
        const RowRun run = runAt(row, rows.source + rows.length);
        if (run.alike()) {
            composeFirstRow(run);
            copyRepeated(selected_, destination, columns, CopySpan{run.top, run.top + shift, run.bottom - run.top});
        } else {
            for (std::int64_t bandTop = run.top; bandTop < run.bottom; bandTop += bandRows) {
                const CopySpan band{bandTop, bandTop + shift, std::min(bandRows, run.bottom - bandTop)};
                applyRun(run, band.source, band.source + band.length);
                copyRows(selected_, destination, columns, band);
            }
        }
        row = run.bottom;
    }
}

void RasterSurface::releaseImage() {
    selected_ = kept_;
    image_ = RasterImage{};
    pendingCount_ = 0;
    settledRows_ = RowSpan{};
    plain_ = PlainBackground{};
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
    settledRows_ = RowSpan{};
    plain_ = PlainBackground{};
    if (ownsImage()) {
        pending_[pendingCount_++] = PendingFill{0, selected_.width, 0, selected_.height, 0};
    }
}

}  // namespace barcode
