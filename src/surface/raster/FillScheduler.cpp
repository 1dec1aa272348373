#include "surface/raster/FillScheduler.h"

#include <algorithm>

namespace barcode {

void FillScheduler::reset(std::int32_t width, std::int32_t height) noexcept {
    count_ = 0;
    width_ = width;
    height_ = height;
    settledRows_ = RowSpan{};
    plain_ = PlainBackground{};
}

void FillScheduler::flush(RunPainter& painter) noexcept {
    paintRows(0, height_, painter);
    count_ = 0;
    plain_ = PlainBackground{};
    settledRows_ = RowSpan{0, height_};
}

// Rows next to or over the settled ones join them, and a plain background grows with
// them while the new rows take the same colour.
void FillScheduler::settle(std::int64_t top, std::int64_t bottom, RunPainter& painter) noexcept {
    top = std::max<std::int64_t>(top, 0);
    bottom = std::min<std::int64_t>(bottom, height_);
    if (top >= bottom || (top >= settledRows_.top && bottom <= settledRows_.bottom)) {
        return;
    }
    const bool joins = settledRows_.top < settledRows_.bottom && top <= settledRows_.bottom && bottom >= settledRows_.top;
    if (!joins) {
        settledRows_ = RowSpan{top, top};
        plain_ = PlainBackground{top, top, 0, 0};
    }
    bool plain = !plain_.empty() || !joins;
    const auto settlePart = [&](std::int64_t first, std::int64_t end) {
        const std::optional<std::uint32_t> pixel = settleRows(first, end, painter);
        plain = plain && pixel && (plain_.empty() || *pixel == plain_.pixel);
        if (plain) {
            plain_.pixel = *pixel;
        }
    };
    if (top < settledRows_.top) {
        settlePart(top, settledRows_.top);
    }
    if (bottom > settledRows_.bottom) {
        settlePart(std::max(top, settledRows_.bottom), bottom);
    }
    settledRows_ = RowSpan{std::min(top, settledRows_.top), std::max(bottom, settledRows_.bottom)};
    plain_ = plain ? PlainBackground{settledRows_.top, settledRows_.bottom, plain_.inkedRight, plain_.pixel}
                   : PlainBackground{};
}

// Applies the waiting fills to rows [top, bottom) and takes those rows out of them. The
// pixel every row ends as, if they all end as one.
std::optional<std::uint32_t> FillScheduler::settleRows(std::int64_t top, std::int64_t bottom,
                                                       RunPainter& painter) noexcept {
    const std::span<const PendingFill> fills = pending();
    const bool reached = std::any_of(fills.begin(), fills.end(), [&](const PendingFill& fill) {
        return fill.top < bottom && fill.bottom > top;
    });
    if (!reached) {
        return std::nullopt;  // settled before, perhaps with text
    }
    const RowSpan rows = roomToKeepRowsOutside(top, bottom);
    const std::optional<std::uint32_t> pixel = paintRows(rows.top, rows.bottom, painter);
    keepRowsOutside(rows.top, rows.bottom);
    return rows.top == top && rows.bottom == bottom ? pixel : std::nullopt;
}

// The rows given, clipped to the image, or the whole image when there is no room to cut
// in two every fill that reaches past both ends of them.
RowSpan FillScheduler::roomToKeepRowsOutside(std::int64_t top, std::int64_t bottom) const noexcept {
    const std::span<const PendingFill> fills = pending();
    const auto cuts = static_cast<std::size_t>(std::count_if(fills.begin(), fills.end(), [&](const PendingFill& fill) {
        return fill.top < top && fill.bottom > bottom;
    }));
    if (count_ + cuts > pending_.size()) {
        return {0, height_};
    }
    return {std::max<std::int64_t>(top, 0), std::min<std::int64_t>(bottom, height_)};
}

// Rows from top up to the next fill edge (at most limit) all take the same fills.
RowRun FillScheduler::runAt(std::int64_t top, std::int64_t limit) const noexcept {
    RowRun run{top, limit, 0, 0, false, false};
    std::size_t laterFills = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        const PendingFill& fill = pending_[i];
        if (fill.top > top) {
            run.bottom = std::min<std::int64_t>(run.bottom, fill.top);
        } else if (fill.bottom > top) {
            run.bottom = std::min<std::int64_t>(run.bottom, fill.bottom);
            run.end = i + 1;
            if (fill.width == width_) {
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

// Between two fill edges every row takes the same fills, in the order they were asked
// for, so each pixel ends as the last fill over it left it; and from the last fill over
// whole rows onward such rows even end alike, which the painter may use to compose one
// row and copy it to the rest.
std::optional<std::uint32_t> FillScheduler::paintRows(std::int64_t top, std::int64_t bottom,
                                                      RunPainter& painter) const noexcept {
    std::optional<std::uint32_t> plainPixel;
    bool plain = true;
    for (std::int64_t row = top; row < bottom;) {
        const RowRun run = runAt(row, bottom);
        painter.paint(run, std::span<const PendingFill>(pending_.data() + run.base, run.end - run.base));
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
void FillScheduler::keepRowsOutside(std::int64_t top, std::int64_t bottom) noexcept {
    std::size_t kept = 0;
    std::size_t cuts = 0;
    for (std::size_t i = 0; i < count_; ++i) {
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
    count_ = kept + cuts;
}

}  // namespace barcode
