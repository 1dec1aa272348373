#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "surface/raster/CoverageBlend.h"
#include "surface/raster/RasterFont.h"

namespace barcode {

// A fill clipped to the image: columns [left, left + width), rows [top, bottom).
struct PendingFill {
    std::int32_t left;
    std::int32_t width;
    std::int32_t top;
    std::int32_t bottom;
    std::uint32_t pixel;
};

// Rows [top, bottom) that take the same waiting fills: those of [base, end) that
// reach them. When based, base covers whole rows, so the rows end alike; when plain
// as well, base is the only fill over them.
struct RowRun {
    std::int64_t top = 0;
    std::int64_t bottom = 0;
    std::size_t base = 0;
    std::size_t end = 0;
    bool based = false;
    bool plain = false;

    [[nodiscard]] bool alike() const noexcept { return based && !plain && bottom - top > 1; }
    // Whether fill, one of [base, end), lies over the run's rows (over all of them, as
    // no fill edge falls inside a run).
    [[nodiscard]] bool reaches(const PendingFill& fill) const noexcept {
        return fill.top <= top && fill.bottom > top;
    }
};

// The pixel side of a FillScheduler: what the owner of the image does with a run.
class RunPainter {
public:
    // Applies to rows [run.top, run.bottom) the fills that reach them, in the order of
    // fills, which are those of [run.base, run.end).
    virtual void paint(const RowRun& run, std::span<const PendingFill> fills) noexcept = 0;

protected:
    RunPainter() = default;
    RunPainter(const RunPainter&) = default;
    RunPainter& operator=(const RunPainter&) = default;
    ~RunPainter() = default;
};

// Decides when the fills on an image of one's own reach its pixels, and in what runs of
// rows. They wait until the pixels are next read or drawn over with text, then go out
// run by run: a symbol's bars are many narrow, tall fills, which filled one by one would
// each walk the whole height of the image through the cache. Rows brought up to date
// for text are settled: no fill waits for them any more, and while every one of them
// ended as one pixel, the plain background says so to the text drawn over them.
class FillScheduler {
public:
    static constexpr std::size_t capacity = 512;

    // Left uninitialised: a surface is made for every draw, and only the first count_
    // entries are ever read.
    FillScheduler() noexcept {}

    // An image of width x height, with no fill waiting and no row settled.
    void reset(std::int32_t width, std::int32_t height) noexcept;
    // Queues a fill, already clipped to the image and not empty. One over the whole
    // image paints over everything waiting; one that finds no room sends all the
    // waiting fills out first.
    void add(std::int32_t left, std::int32_t width, std::int32_t top, std::int32_t bottom, std::uint32_t pixel,
             RunPainter& painter) noexcept;
    // Sends every waiting fill out; every row is settled afterwards.
    void flush(RunPainter& painter) noexcept;
    // Brings rows [top, bottom) up to date; the fills keep waiting elsewhere.
    void settle(std::int64_t top, std::int64_t bottom, RunPainter& painter) noexcept;
    // Paints rows [top, bottom) run by run, and the fills keep waiting. The pixel every
    // row ends as, if they all end as one.
    std::optional<std::uint32_t> paintRows(std::int64_t top, std::int64_t bottom, RunPainter& painter) const noexcept;

    [[nodiscard]] std::span<const PendingFill> pending() const noexcept { return {pending_.data(), count_}; }
    [[nodiscard]] RowSpan settledRows() const noexcept { return settledRows_; }
    // Text blended over the settled rows keeps this up to date.
    [[nodiscard]] PlainBackground& plainBackground() noexcept { return plain_; }

private:
    [[nodiscard]] RowRun runAt(std::int64_t top, std::int64_t limit) const noexcept;
    std::optional<std::uint32_t> settleRows(std::int64_t top, std::int64_t bottom, RunPainter& painter) noexcept;
    [[nodiscard]] RowSpan roomToKeepRowsOutside(std::int64_t top, std::int64_t bottom) const noexcept;
    void keepRowsOutside(std::int64_t top, std::int64_t bottom) noexcept;

    std::array<PendingFill, capacity> pending_;
    std::size_t count_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    RowSpan settledRows_;    // rows that no fill waits for
    PlainBackground plain_;  // settled rows of one colour
};

// Inline: a symbol queues a fill for every bar.
inline void FillScheduler::add(std::int32_t left, std::int32_t width, std::int32_t top, std::int32_t bottom,
                               std::uint32_t pixel, RunPainter& painter) noexcept {
    if (width == width_ && top == 0 && bottom == height_) {
        count_ = 0;  // everything waiting is painted over
    } else if (count_ == pending_.size()) {
        flush(painter);
    }
    // Member by member: a whole record built aside and copied in would be read back
    // wider than it was written, which stalls the store.
    PendingFill& fill = pending_[count_++];
    fill.left = left;
    fill.width = width;
    fill.top = top;
    fill.bottom = bottom;
    fill.pixel = pixel;
    if (top < settledRows_.bottom && bottom > settledRows_.top) {
        settledRows_ = RowSpan{};
    }
    if (top < plain_.bottom && bottom > plain_.top) {
        plain_ = PlainBackground{};
    }
}

}  // namespace barcode
