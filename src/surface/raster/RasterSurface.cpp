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

// Rows of an image whose every pixel is opaque are copied as they are; others are
// composited over the destination.
enum class Transfer { Copy, Composite };

void transferRow(std::uint32_t* destination, const std::uint32_t* source, std::int64_t count,
                 Transfer transfer) noexcept {
    if (transfer == Transfer::Copy) {
        std::memmove(destination, source, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
    } else {
        compositeOver(destination, source, count);
    }
}

void copyRows(const PixelView& source, const PixelView& destination, const CopySpan& columns, const CopySpan& rows,
              Transfer transfer) noexcept {
    const auto sourceRow = [&](std::int64_t row) {
        return source.row(static_cast<std::int32_t>(rows.source + row)) + columns.source;
    };
    const auto destinationRow = [&](std::int64_t row) {
        return destination.row(static_cast<std::int32_t>(rows.destination + row)) + columns.destination;
    };
    if (transfer == Transfer::Copy && columns.length == source.stride && columns.length == destination.stride) {
        transferRow(destinationRow(0), sourceRow(0), columns.length * rows.length, transfer);
        return;  // whole rows of both images: one block
    }
    // Rows go bottom-up when the destination lies after the source, so that a copy within
    // one image never reads a row it has already overwritten.
    const bool bottomUp = std::less<>{}(sourceRow(0), destinationRow(0));
    for (std::int64_t i = 0; i < rows.length; ++i) {
        const std::int64_t row = bottomUp ? rows.length - 1 - i : i;
        transferRow(destinationRow(row), sourceRow(row), columns.length, transfer);
    }
}

// Copies source row rows.source to every destination row of rows, in another image.
void copyRepeated(const PixelView& source, const PixelView& destination, const CopySpan& columns,
                  const CopySpan& rows, Transfer transfer) noexcept {
    const std::uint32_t* const from = source.row(static_cast<std::int32_t>(rows.source)) + columns.source;
    const auto bytes = static_cast<std::size_t>(columns.length) * sizeof(std::uint32_t);
    for (std::int64_t row = 0; row < rows.length; ++row) {
        std::uint32_t* const to =
            destination.row(static_cast<std::int32_t>(rows.destination + row)) + columns.destination;
        if (transfer == Transfer::Copy) {
            std::memcpy(to, from, bytes);
        } else {
            compositeOver(to, from, columns.length);
        }
    }
}

// Whether two views may reach the same pixel.
bool sharePixels(const PixelView& a, const PixelView& b) noexcept {
    const auto end = [](const PixelView& view) { return view.row(view.height - 1) + view.width; };
    const std::less<const std::uint32_t*> before;
    return before(a.pixels, end(b)) && before(b.pixels, end(a));
}

// Rows of this many bytes at most are filled together, so that they stay in the
// first-level cache while every waiting fill crosses them.
constexpr std::int64_t fillBandBytes = 16 * 1024;

std::int64_t rowsPerBand(const PixelView& image) noexcept {
    const auto rowBytes = static_cast<std::int64_t>(image.stride * sizeof(std::uint32_t));
    return rowBytes <= 0 ? 1 : std::max<std::int64_t>(1, fillBandBytes / rowBytes);
}

void fillBand(const PixelView& image, const PendingFill& fill, std::int64_t top, std::int64_t bottom) noexcept {
    fillSpans(image.row(static_cast<std::int32_t>(top)) + fill.left, image.stride, bottom - top, fill.width,
              fill.pixel);
}

// The first row of run, with its fills.
void composeFirstRow(const PixelView& image, const RowRun& run, std::span<const PendingFill> fills) noexcept {
    for (const PendingFill& fill : fills) {
        if (run.reaches(fill)) {
            fillBand(image, fill, run.top, run.top + 1);
        }
    }
}

// The fills of run on rows [top, bottom) of it. Rows that end alike are copied from the
// run's first row, which is composed when the run's first band comes.
void applyRun(const PixelView& image, const RowRun& run, std::span<const PendingFill> fills, std::int64_t top,
              std::int64_t bottom) noexcept {
    if (!run.alike()) {
        for (const PendingFill& fill : fills) {
            if (run.reaches(fill)) {
                fillBand(image, fill, top, bottom);
            }
        }
        return;
    }
    if (top == run.top) {
        composeFirstRow(image, run, fills);
        ++top;
    }
    const std::uint32_t* const first = image.row(static_cast<std::int32_t>(run.top));
    const auto bytes = static_cast<std::size_t>(image.width) * sizeof(std::uint32_t);
    for (std::int64_t row = top; row < bottom; ++row) {
        std::memcpy(image.row(static_cast<std::int32_t>(row)), first, bytes);
    }
}

// Applies runs band by band, so that a band's rows stay in the cache while every fill
// over them is applied; rows that end alike go row by row rather than bar by bar.
class BandPainter final : public RunPainter {
public:
    explicit BandPainter(const PixelView& image) noexcept : image_(image) {}

    void paint(const RowRun& run, std::span<const PendingFill> fills) noexcept override {
        const std::int64_t bandRows = rowsPerBand(image_);
        for (std::int64_t bandTop = run.top; bandTop < run.bottom; bandTop += bandRows) {
            applyRun(image_, run, fills, bandTop, std::min(run.bottom, bandTop + bandRows));
        }
    }

private:
    PixelView image_;
};

// Copies runs of source rows to destination, an image that shares no pixel with source.
// Rows that end alike go to destination straight from the run's composed first row; the
// other rows are filled and copied band by band, so that the copy reads what the fills
// left in the cache.
class CopyPainter final : public RunPainter {
public:
    CopyPainter(const PixelView& source, const PixelView& destination, const CopySpan& columns, std::int64_t shift,
                Transfer transfer) noexcept
        : source_(source), destination_(destination), columns_(columns), shift_(shift),
          bandRows_(rowsPerBand(source)), transfer_(transfer) {}

    void paint(const RowRun& run, std::span<const PendingFill> fills) noexcept override {
        if (run.alike()) {
            composeFirstRow(source_, run, fills);
            copyRepeated(source_, destination_, columns_, CopySpan{run.top, run.top + shift_, run.bottom - run.top},
                         transfer_);
            return;
        }
        for (std::int64_t bandTop = run.top; bandTop < run.bottom; bandTop += bandRows_) {
            const CopySpan band{bandTop, bandTop + shift_, std::min(bandRows_, run.bottom - bandTop)};
            applyRun(source_, run, fills, band.source, band.source + band.length);
            copyRows(source_, destination_, columns_, band, transfer_);
        }
    }

private:
    PixelView source_;
    PixelView destination_;
    CopySpan columns_;
    std::int64_t shift_;
    std::int64_t bandRows_;
    Transfer transfer_;
};

}  // namespace

// Defined here, not defaulted in the class, so that making a surface does not clear the
// waiting fills' storage.
RasterSurface::RasterSurface() noexcept {}

RasterSurface::RasterSurface(const PixelView& target) noexcept : selected_(target), kept_(target) {
    scheduler_.reset(target.width, target.height);
}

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
        opaque_ = true;  // fills are opaque, and so is text blended over them
    }
    BandPainter painter(selected_);
    scheduler_.add(static_cast<std::int32_t>(columns.first), static_cast<std::int32_t>(columns.length()),
                   static_cast<std::int32_t>(rows.first), static_cast<std::int32_t>(rows.end), opaque(color), painter);
}

void RasterSurface::flushFills() noexcept {
    BandPainter painter(selected_);
    scheduler_.flush(painter);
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
        BandPainter painter(selected_);
        scheduler_.settle(rows.top, rows.bottom, painter);
        font->drawText(selected_, x, y, text, textColor_, &scheduler_.plainBackground());
    }
}

void RasterSurface::releaseFont(Font& font) { font.deleteObject(); }

std::unique_ptr<DrawSurface> RasterSurface::createCompatibleSurface(std::int32_t width, std::int32_t height) {
    auto surface = std::make_unique<RasterSurface>();
    surface->selectNewImage(RasterImage::uninitialized(width, height));
    return surface;
}

// Pixels are composited over the target, which is a copy for every opaque pixel; while
// the whole image is known to be opaque, rows are copied as they are. Images that share
// no pixel are copied run by run. The fills keep waiting, as applying
// them again gives the same pixels, and only rows that are read again ever need them.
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
    const Transfer transfer = opaque_ ? Transfer::Copy : Transfer::Composite;
    if (sharePixels(selected_, destination)) {
        flushFills();
        copyRows(selected_, destination, columns, rows, transfer);
        return;
    }
    CopyPainter painter(selected_, destination, columns, rows.destination - rows.source, transfer);
    scheduler_.paintRows(rows.source, rows.source + rows.length, painter);
}

void RasterSurface::releaseImage() {
    selected_ = kept_;
    image_ = RasterImage{};
    opaque_ = false;
    scheduler_.reset(selected_.width, selected_.height);
}

PixelView RasterSurface::pixels() noexcept {
    flushFills();
    return selected_;
}

// The image is made uncleared: its clear to transparent waits with the fills, and the
// background that nearly every draw fills first replaces it unseen.
void RasterSurface::selectNewImage(RasterImage image) noexcept {
    kept_ = selected_;
    image_ = std::move(image);
    selected_ = image_.view();
    opaque_ = false;
    scheduler_.reset(selected_.width, selected_.height);
    if (ownsImage()) {
        BandPainter painter(selected_);
        scheduler_.add(0, selected_.width, 0, selected_.height, 0, painter);
    }
}

}  // namespace barcode
