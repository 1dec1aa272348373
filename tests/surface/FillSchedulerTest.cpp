#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "surface/raster/FillScheduler.h"

namespace barcode::testing {
namespace {

// A grid of pixel values standing in for an image. It starts with every cell distinct,
// so that a row copied from the wrong row, or a cell left unpainted, shows.
struct Grid {
    Grid(std::int32_t width, std::int32_t height) : width(width), height(height), cells(cellCount(width, height)) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            cells[i] = 0x80000000u + static_cast<std::uint32_t>(i);
        }
    }

    static std::size_t cellCount(std::int32_t width, std::int32_t height) {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    }
    std::uint32_t* row(std::int64_t y) { return cells.data() + y * width; }
    void fill(const PendingFill& fill, std::int64_t top, std::int64_t bottom) {
        for (std::int64_t y = top; y < bottom; ++y) {
            std::fill_n(row(y) + fill.left, fill.width, fill.pixel);
        }
    }
    bool sameRows(Grid& other, std::int64_t top, std::int64_t bottom) {
        return std::equal(row(top), row(bottom), other.row(top));
    }

    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint32_t> cells;
};

// Paints runs the way the raster surface does: a run whose rows end alike gets its
// first row composed and copied to the rest, any other run every fill that reaches it.
// Records the runs, and checks the promises a run makes to its painter.
class GridPainter final : public RunPainter {
public:
    explicit GridPainter(Grid& grid) : grid_(grid) {}

    void paint(const RowRun& run, std::span<const PendingFill> fills) noexcept override {
        runs.push_back(run);
        EXPECT_LT(run.top, run.bottom);
        EXPECT_EQ(fills.size(), run.end - run.base);
        for (const PendingFill& fill : fills) {
            // No fill edge falls inside a run: a fill lies over all of its rows or none.
            const bool overFirst = fill.top <= run.top && fill.bottom > run.top;
            const bool overLast = fill.top < run.bottom && fill.bottom >= run.bottom;
            EXPECT_EQ(overFirst, overLast) << "fill rows " << fill.top << ".." << fill.bottom;
            EXPECT_EQ(run.reaches(fill), overFirst);
        }
        const std::int64_t composed = run.alike() ? run.top + 1 : run.bottom;
        for (const PendingFill& fill : fills) {
            if (run.reaches(fill)) {
                grid_.fill(fill, run.top, composed);
            }
        }
        for (std::int64_t y = composed; y < run.bottom; ++y) {
            std::copy_n(grid_.row(run.top), grid_.width, grid_.row(y));
        }
    }

    std::vector<RowRun> runs;

private:
    Grid& grid_;
};

// The scheduler's grid next to one that takes every fill at once.
class Scheduled {
public:
    Scheduled(std::int32_t width, std::int32_t height) : scheduled(width, height), direct(width, height), painter(scheduled) {
        scheduler.reset(width, height);
    }

    void add(const PendingFill& fill) {
        scheduler.add(fill.left, fill.width, fill.top, fill.bottom, fill.pixel, painter);
        direct.fill(fill, fill.top, fill.bottom);
    }

    Grid scheduled;
    Grid direct;
    GridPainter painter;
    FillScheduler scheduler;
};

PendingFill wholeImage(std::int32_t width, std::int32_t height, std::uint32_t pixel) {
    return {0, width, 0, height, pixel};
}

TEST(FillScheduler, RunsEndAtEveryFillEdgeAndTellWhichRowsEndAlike) {
    Scheduled image(10, 10);
    image.add(wholeImage(10, 10, 1));
    image.add({2, 2, 2, 8, 2});   // a bar
    image.add({5, 1, 5, 10, 3});  // a bar reaching the bottom
    image.add({0, 10, 9, 10, 4}); // a band over whole rows
    image.scheduler.paintRows(0, 10, image.painter);

    struct Expected {
        std::int64_t top, bottom;
        bool alike, plain;
    };
    const std::vector<Expected> expected = {
        {0, 2, false, true}, {2, 5, true, false}, {5, 8, true, false}, {8, 9, false, false}, {9, 10, false, true}};
    ASSERT_EQ(image.painter.runs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const RowRun& run = image.painter.runs[i];
        EXPECT_EQ(run.top, expected[i].top) << "run " << i;
        EXPECT_EQ(run.bottom, expected[i].bottom) << "run " << i;
        EXPECT_EQ(run.alike(), expected[i].alike) << "run " << i;
        EXPECT_EQ(run.plain, expected[i].plain) << "run " << i;
    }
    EXPECT_EQ(image.painter.runs.back().base, 3u);  // the last fill over whole rows
    EXPECT_TRUE(image.scheduled.sameRows(image.direct, 0, 10));
}

// Runs that are not based on a fill over whole rows must not be copied row to row: their
// rows start out different.
TEST(FillScheduler, RowsWithoutAFillOverWholeRowsAreNotAlike) {
    Scheduled image(6, 8);
    image.add({1, 2, 0, 8, 7});
    image.add({0, 5, 2, 6, 8});  // not the whole width
    image.scheduler.flush(image.painter);
    for (const RowRun& run : image.painter.runs) {
        EXPECT_FALSE(run.alike()) << "rows " << run.top << ".." << run.bottom;
    }
    EXPECT_TRUE(image.scheduled.sameRows(image.direct, 0, 8));
}

TEST(FillScheduler, PaintRowsReportsOnePixelOnlyWhenEveryRowEndsAsIt) {
    Scheduled image(8, 6);
    image.add(wholeImage(8, 6, 5));
    image.add({0, 8, 4, 6, 5});  // same pixel, whole rows
    EXPECT_EQ(image.scheduler.paintRows(0, 6, image.painter), std::optional<std::uint32_t>(5));
    image.add({0, 8, 5, 6, 6});  // another pixel on the last row
    EXPECT_EQ(image.scheduler.paintRows(0, 5, image.painter), std::optional<std::uint32_t>(5));
    EXPECT_EQ(image.scheduler.paintRows(0, 6, image.painter), std::nullopt);
    image.add({3, 1, 0, 2, 5});  // a bar, even of the same pixel, is no longer plain
    EXPECT_EQ(image.scheduler.paintRows(0, 2, image.painter), std::nullopt);
    EXPECT_EQ(image.scheduler.paintRows(2, 5, image.painter), std::optional<std::uint32_t>(5));
    EXPECT_TRUE(image.scheduled.sameRows(image.direct, 0, 6));
}

TEST(FillScheduler, AFillOverTheWholeImageDropsEverythingWaiting) {
    Scheduled image(5, 5);
    for (std::uint32_t i = 0; i < 10; ++i) {
        image.add({static_cast<std::int32_t>(i % 5), 1, 0, 5, i});
    }
    image.add(wholeImage(5, 5, 99));
    EXPECT_TRUE(image.painter.runs.empty());
    ASSERT_EQ(image.scheduler.pending().size(), 1u);
    EXPECT_EQ(image.scheduler.pending()[0].pixel, 99u);
}

TEST(FillScheduler, AFullQueueSendsItsFillsOutBeforeTakingAnother) {
    Scheduled image(600, 3);
    for (std::size_t i = 0; i < FillScheduler::capacity; ++i) {
        image.add({static_cast<std::int32_t>(i), 1, 0, 3, static_cast<std::uint32_t>(i)});
    }
    EXPECT_TRUE(image.painter.runs.empty());
    EXPECT_EQ(image.scheduler.pending().size(), FillScheduler::capacity);
    image.add({590, 4, 1, 2, 1000});
    EXPECT_FALSE(image.painter.runs.empty());
    ASSERT_EQ(image.scheduler.pending().size(), 1u);
    EXPECT_EQ(image.scheduler.pending()[0].pixel, 1000u);
    image.scheduler.flush(image.painter);
    EXPECT_TRUE(image.scheduled.sameRows(image.direct, 0, 3));
}

// Settling rows in the middle of a tall fill cuts it in two in its place, so that the
// fills after it still paint over it.
TEST(FillScheduler, SettlingCutsFillsReachingPastBothEndsInTheirPlace) {
    Scheduled image(4, 10);
    image.add({0, 2, 0, 10, 1});
    image.add({1, 2, 0, 4, 2});  // ends inside the settled rows
    image.add({0, 1, 0, 10, 3});
    image.scheduler.settle(3, 6, image.painter);
    EXPECT_TRUE(image.scheduled.sameRows(image.direct, 3, 6));

    struct Rows {
        std::int32_t top, bottom;
        std::uint32_t pixel;
    };
    const std::vector<Rows> expected = {{0, 3, 1}, {6, 10, 1}, {0, 3, 2}, {0, 3, 3}, {6, 10, 3}};
    const std::span<const PendingFill> pending = image.scheduler.pending();
    ASSERT_EQ(pending.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(pending[i].top, expected[i].top) << "fill " << i;
        EXPECT_EQ(pending[i].bottom, expected[i].bottom) << "fill " << i;
        EXPECT_EQ(pending[i].pixel, expected[i].pixel) << "fill " << i;
    }
    image.scheduler.flush(image.painter);
    EXPECT_TRUE(image.scheduled.sameRows(image.direct, 0, 10));
}

// With no room left for the parts of cut fills, the whole image goes out instead.
TEST(FillScheduler, SettlingWithoutRoomToCutSendsEverythingOut) {
    Scheduled image(600, 20);
    for (std::size_t i = 0; i < FillScheduler::capacity; ++i) {
        image.add({static_cast<std::int32_t>(i), 1, 0, 20, static_cast<std::uint32_t>(i)});
    }
    image.scheduler.settle(8, 10, image.painter);
    EXPECT_TRUE(image.scheduler.pending().empty());
    EXPECT_TRUE(image.scheduled.sameRows(image.direct, 0, 20));
}

TEST(FillScheduler, SettledRowsArePaintedOnceAndAPlainBackgroundNamesTheirPixel) {
    Scheduled image(8, 12);
    image.add(wholeImage(8, 12, 4));
    image.add({2, 1, 0, 3, 9});  // a bar above the text rows
    image.scheduler.settle(5, 8, image.painter);
    const PlainBackground plain = image.scheduler.plainBackground();
    EXPECT_EQ(plain.top, 5);
    EXPECT_EQ(plain.bottom, 8);
    EXPECT_EQ(plain.pixel, 4u);
    const std::size_t runs = image.painter.runs.size();
    image.scheduler.settle(6, 8, image.painter);
    EXPECT_EQ(image.painter.runs.size(), runs);  // nothing left to paint there

    // Adjoining rows of the same pixel join the plain background; the bar's rows do not.
    image.scheduler.settle(8, 10, image.painter);
    EXPECT_EQ(image.scheduler.plainBackground().bottom, 10);
    image.scheduler.settle(2, 5, image.painter);
    EXPECT_TRUE(image.scheduler.plainBackground().empty());
    EXPECT_EQ(image.scheduler.settledRows().top, 2);
    EXPECT_EQ(image.scheduler.settledRows().bottom, 10);

    // A fill over settled rows makes them wait again.
    image.add({0, 8, 9, 10, 5});
    EXPECT_EQ(image.scheduler.settledRows().bottom, 0);
    image.scheduler.settle(9, 10, image.painter);
    EXPECT_TRUE(image.scheduled.sameRows(image.direct, 2, 10));
}

// Random sequences of fills, settles and reads, against the grid that takes every fill
// at once: whatever the scheduler has painted must be up to date, and no waiting fill
// may reach a settled row.
TEST(FillScheduler, RandomSequencesPaintWhatEveryFillAtOnceWouldPaint) {
    std::mt19937 random(20240611);
    const auto between = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    for (int sequence = 0; sequence < 400; ++sequence) {
        const auto width = static_cast<std::int32_t>(between(1, 40));
        const auto height = static_cast<std::int32_t>(between(1, 40));
        Scheduled image(width, height);
        // Few pixels, so that plain rows happen; distinct ones now and then.
        const auto pixel = [&] { return static_cast<std::uint32_t>(between(0, 3) == 0 ? between(10, 1000) : between(0, 2)); };
        const int steps = static_cast<int>(between(1, 1200));
        for (int step = 0; step < steps; ++step) {
            const std::int64_t kind = between(0, 99);
            if (kind < 70) {
                const std::int64_t top = between(0, height - 1);
                const std::int64_t left = between(0, width - 1);
                const bool wholeRows = between(0, 4) == 0;
                const PendingFill fill{
                    wholeRows ? 0 : static_cast<std::int32_t>(left),
                    wholeRows ? width : static_cast<std::int32_t>(between(1, width - left)),
                    static_cast<std::int32_t>(top), static_cast<std::int32_t>(between(top + 1, height)), pixel()};
                image.add(between(0, 50) == 0 ? wholeImage(width, height, pixel()) : fill);
            } else if (kind < 90) {
                const std::int64_t top = between(-3, height + 2);
                const std::int64_t bottom = between(top - 2, height + 3);
                image.scheduler.settle(top, bottom, image.painter);
                const std::int64_t first = std::clamp<std::int64_t>(top, 0, height);
                const std::int64_t end = std::clamp<std::int64_t>(bottom, first, height);
                ASSERT_TRUE(image.scheduled.sameRows(image.direct, first, end))
                    << "sequence " << sequence << " step " << step << " settled " << top << ".." << bottom;
                const RowSpan settled = image.scheduler.settledRows();
                if (first < end) {
                    ASSERT_TRUE(settled.top <= first && settled.bottom >= end) << "sequence " << sequence;
                }
                ASSERT_TRUE(image.scheduled.sameRows(image.direct, settled.top, settled.bottom))
                    << "sequence " << sequence << " step " << step;
                const PlainBackground& plain = image.scheduler.plainBackground();
                for (std::int64_t y = plain.top; y < plain.bottom; ++y) {
                    ASSERT_TRUE(std::all_of(image.scheduled.row(y), image.scheduled.row(y) + width,
                                            [&](std::uint32_t cell) { return cell == plain.pixel; }))
                        << "sequence " << sequence << " step " << step << " plain row " << y;
                }
            } else if (kind < 98) {
                const std::int64_t top = between(0, height - 1);
                const std::int64_t bottom = between(top + 1, height);
                const std::optional<std::uint32_t> plain = image.scheduler.paintRows(top, bottom, image.painter);
                ASSERT_TRUE(image.scheduled.sameRows(image.direct, top, bottom)) << "sequence " << sequence;
                if (plain) {
                    ASSERT_TRUE(std::all_of(image.scheduled.row(top), image.scheduled.row(bottom),
                                            [&](std::uint32_t cell) { return cell == *plain; }))
                        << "sequence " << sequence << " step " << step;
                }
            } else {
                image.scheduler.flush(image.painter);
                ASSERT_TRUE(image.scheduler.pending().empty());
                ASSERT_TRUE(image.scheduled.sameRows(image.direct, 0, height)) << "sequence " << sequence;
            }
            const RowSpan settled = image.scheduler.settledRows();
            for (const PendingFill& fill : image.scheduler.pending()) {
                ASSERT_FALSE(fill.top < settled.bottom && fill.bottom > settled.top)
                    << "sequence " << sequence << " step " << step << ": a fill waits over settled rows";
            }
        }
        image.scheduler.flush(image.painter);
        ASSERT_TRUE(image.scheduled.sameRows(image.direct, 0, height)) << "sequence " << sequence;
    }
}

}  // namespace
}  // namespace barcode::testing
