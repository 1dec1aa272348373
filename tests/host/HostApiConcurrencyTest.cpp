// Calls on one renderer at the same time: one of them runs, the others get BR_ERROR_BUSY
// and change nothing. A renderer used by one thread at a time never gives BUSY.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <iostream>
#include <latch>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/barcoderender.h"
#include "fixtures/WrittenBackText.h"

namespace barcode::testing {
namespace {

// Fill values for pixels and buffers. A call that gives BUSY must leave them in place.
constexpr std::uint32_t canaryPixel = 0x5A5A5A5Au;
constexpr char canaryByte = '#';
constexpr int threadCount = 16;
// With 16 threads this makes 2400 draws, and with six counted calls a round, 14400 calls in all.
constexpr int roundsPerThread = 150;

struct RendererDeleter {
    void operator()(br_renderer* renderer) const noexcept { br_renderer_destroy(renderer); }
};
using RendererHandle = std::unique_ptr<br_renderer, RendererDeleter>;

struct Job {
    std::int32_t symbology;
    // Points at a string literal, so a job can be shared by the threads and outlast any call.
    std::string_view text;
};

constexpr std::array<Job, 4> jobs = {{
    {BR_UPC_A, "12345678901"},
    {BR_CODE_39, "HOST-39"},
    {BR_EAN_13, "400638133393"},
    {BR_INTERLEAVED_2_OF_5, "1234567890"},
}};

constexpr std::int32_t imageWidth = 160;
constexpr std::int32_t imageHeight = 60;
constexpr br_rect imageRect{0, 0, imageWidth, imageHeight};

br_settings settingsOf(const Job& job) {
    br_settings settings{};
    settings.symbology = job.symbology;
    settings.backColor = 0xFFFFFF;
    settings.text = job.text.data();
    settings.textLength = static_cast<std::int32_t>(job.text.size());
    return settings;
}

using Pixels = std::vector<std::uint32_t>;

// The image must hold at least 160 * 60 pixels. The rectangle covers it whole, with a stride of
// 640 bytes.
std::int32_t drawInto(br_renderer* renderer, Pixels& pixels, const Job& job) {
    const br_settings settings = settingsOf(job);
    return br_draw(renderer, pixels.data(), imageWidth, imageHeight, imageWidth * 4, &imageRect, &settings);
}

// What every call gives when it runs alone, found before any thread starts.
struct Expected {
    std::vector<Pixels> images;             // by job
    std::vector<std::string> names;         // by job
    std::vector<std::string> defaultTexts;  // by job
    std::vector<std::string> rendererTexts; // any the renderer may hold: its default, any job's
};

// Takes either br_symbology_name or br_default_text, which have the same signature. A failure
// becomes a text such as "error" with its code, which the later comparisons would then count as
// wrong.
std::string readText(std::int32_t (*call)(const br_renderer*, std::int32_t, char*, std::int32_t),
                     const br_renderer* renderer, std::int32_t index) {
    char out[64];
    const std::int32_t length = call(renderer, index, out, sizeof out);
    return length < 0 ? "error " + std::to_string(length) : std::string(out, static_cast<std::size_t>(length));
}

Expected expectedResults() {
    Expected expected;
    const RendererHandle renderer(br_renderer_create());
    char out[64];
    const std::int32_t length = br_renderer_text(renderer.get(), out, sizeof out);
    // Read before the first draw, while the renderer still holds its default text. A negative
    // length is cut to 0, as it would turn into a huge size in the conversion.
    expected.rendererTexts.emplace_back(out, static_cast<std::size_t>(std::max(length, 0)));
    for (const Job& job : jobs) {
        // Starts from the same fill as the threads use, so pixels a draw leaves alone compare
        // equal as well.
        Pixels pixels(imageWidth * imageHeight, canaryPixel);
        EXPECT_EQ(drawInto(renderer.get(), pixels, job), BR_OK);
        expected.images.push_back(pixels);
        expected.names.push_back(readText(br_symbology_name, renderer.get(), job.symbology));
        expected.defaultTexts.push_back(readText(br_default_text, renderer.get(), job.symbology));
        expected.rendererTexts.push_back(writtenBackText(job.symbology, job.text));
    }
    return expected;
}

// What one thread saw. wrong counts results that were neither the call's own nor BUSY,
// and BUSY results that changed the host's pixels or buffer.
struct Tally {
    int done = 0;
    int busy = 0;
    int wrong = 0;
    int drawsDone = 0;

    Tally& operator+=(const Tally& other) {
        done += other.done;
        busy += other.busy;
        wrong += other.wrong;
        drawsDone += other.drawsDone;
        return *this;
    }
};

// A BUSY result must leave the output as it was; any other must be the expected one.
void count(Tally& tally, std::int32_t result, bool asExpected, bool untouched) {
    if (result == BR_ERROR_BUSY) {
        ++tally.busy;
        tally.wrong += untouched ? 0 : 1;
    } else {
        ++tally.done;
        tally.wrong += asExpected ? 0 : 1;
    }
}

// Every entry point that takes a renderer, over and over, on renderer.
Tally hammer(br_renderer* renderer, const Expected& expected, int thread) {
    Tally tally;
    Pixels pixels(imageWidth * imageHeight);
    for (int round = 0; round < roundsPerThread; ++round) {
        // Threads start on different jobs and move on each round: thread 0 begins with job 0,
        // thread 5 with job 1. Neighbours thus draw different symbols on a shared renderer at
        // about the same time.
        const std::size_t jobIndex = static_cast<std::size_t>(thread + round) % jobs.size();
        const Job& job = jobs[jobIndex];

        // The buffer is reused, so without the refill the image of an earlier round would look
        // like a write by a call that gave BUSY.
        std::fill(pixels.begin(), pixels.end(), canaryPixel);
        const std::int32_t drawn = drawInto(renderer, pixels, job);
        const bool allCanary = std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == canaryPixel; });
        count(tally, drawn, drawn == BR_OK && pixels == expected.images[jobIndex], allCanary);
        tally.drawsDone += drawn == BR_OK ? 1 : 0;

        char out[64];
        std::fill(std::begin(out), std::end(out), canaryByte);
        const std::int32_t length = br_renderer_text(renderer, out, sizeof out);
        const std::string text(out, static_cast<std::size_t>(std::max(length, 0)));
        // On a shared renderer another thread may have drawn since this one did, so any text from
        // the list is right, not just this job's.
        count(tally, length,
              length >= 0 && std::find(expected.rendererTexts.begin(), expected.rendererTexts.end(), text) !=
                                 expected.rendererTexts.end(),
              out[0] == canaryByte);

        const std::int32_t size = br_renderer_text(renderer, nullptr, 0);
        // A size query has no output to spoil, so untouched is simply true. The same goes for the
        // count below.
        count(tally, size, size >= 0, true);

        const std::int32_t symbologies = br_symbology_count(renderer);
        count(tally, symbologies, symbologies == 11, true);

        for (const bool name : {true, false}) {
            std::fill(std::begin(out), std::end(out), canaryByte);
            const std::int32_t written = name ? br_symbology_name(renderer, job.symbology, out, sizeof out)
                                              : br_default_text(renderer, job.symbology, out, sizeof out);
            // Unlike the renderer's text, names and default texts depend only on the symbology, so
            // exactly one answer is right.
            const std::string& wanted = name ? expected.names[jobIndex] : expected.defaultTexts[jobIndex];
            count(tally, written,
                  written >= 0 && std::string_view(out, static_cast<std::size_t>(written)) == wanted,
                  out[0] == canaryByte);
        }
    }
    return tally;
}

// Runs hammer on threadCount threads at once, each on the renderer rendererFor gives it.
template <typename RendererFor>
Tally hammerFromThreads(const Expected& expected, RendererFor rendererFor) {
    // One slot for each thread, made before they start, so each writes its own without a lock and
    // the vector does not move.
    std::vector<Tally> tallies(threadCount);
    // Holds the threads until all have arrived, so that their calls overlap. The count must equal
    // the number of threads started, or they would wait for good.
    std::latch start(threadCount);
    {
        // The threads are joined when this vector goes out of scope, so the tallies are complete
        // before they are added up. The references the lambda captures stay valid for the same
        // reason.
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < threadCount; ++thread) {
            // The thread number is captured by value because the loop changes it while threads are
            // starting.
            threads.emplace_back([&, thread] {
                br_renderer* renderer = rendererFor(thread);
                start.arrive_and_wait();
                tallies[static_cast<std::size_t>(thread)] = hammer(renderer, expected, thread);
            });
        }
    }
    Tally total;
    for (const Tally& tally : tallies) {
        total += tally;
    }
    return total;
}

TEST(HostApiConcurrency, CallsOnASharedRendererRunOrGiveBusy) {
    const Expected expected = expectedResults();
    const RendererHandle shared(br_renderer_create());
    ASSERT_NE(shared, nullptr);

    // Every thread gets the same renderer, so the calls compete for it.
    const Tally total = hammerFromThreads(expected, [&](int) { return shared.get(); });

    EXPECT_EQ(total.wrong, 0);
    // A call is only turned away while another runs, so some draws always get through.
    EXPECT_GT(total.drawsDone, 0);
    // The number of BUSY results depends on scheduling, so it is printed and not tested.
    std::cout << "shared renderer: " << total.done << " calls done, " << total.busy << " BUSY, "
              << total.drawsDone << " of " << threadCount * roundsPerThread << " draws done\n";
}

TEST(HostApiConcurrency, ARendererOfEachThreadsOwnIsNeverBusy) {
    const Expected expected = expectedResults();
    std::vector<RendererHandle> renderers;
    // All renderers are made before the first thread runs; after that the vector is only read.
    for (int thread = 0; thread < threadCount; ++thread) {
        renderers.emplace_back(br_renderer_create());
        ASSERT_NE(renderers.back(), nullptr);
    }

    const Tally total =
        hammerFromThreads(expected, [&](int thread) { return renderers[static_cast<std::size_t>(thread)].get(); });

    EXPECT_EQ(total.wrong, 0);
    EXPECT_EQ(total.busy, 0);
    // With no competition each of the 2400 draws must succeed.
    EXPECT_EQ(total.drawsDone, threadCount * roundsPerThread);
}

// Every kind of result, those decided before the renderer is taken and those after,
// leaves it free for the next call.
TEST(HostApiConcurrency, EveryResultLeavesTheRendererFree) {
    const RendererHandle renderer(br_renderer_create());
    br_renderer* r = renderer.get();
    // One pixel more than the image, so that the misaligned call, which starts one byte in, still
    // points at memory the vector owns.
    Pixels pixels(imageWidth * imageHeight + 1, canaryPixel);
    br_settings settings = settingsOf(jobs[0]);
    // The image given with it is still 160 by 60, so it is the rectangle that is too large.
    const br_rect huge{0, 0, 20000, 20000};
    char out[64];
    char tiny[2];
    br_settings tooLong = settings;
    // Claims far more text than there is, so the call must be refused before the text is read.
    tooLong.textLength = BR_MAX_TEXT_LENGTH + 1;

    struct Result {
        const char* what;
        std::int32_t result;
        std::int32_t expected;
    };
    // A braced list is evaluated from first to last, so the calls run in the order written. If one
    // left the renderer taken, the next would give BUSY in place of its own result. The text
    // length of 11 is that of the first job: the refused draws in between did not replace it.
    const std::vector<Result> results = {
        {"draw", drawInto(r, pixels, jobs[0]), BR_OK},
        {"bad stride", br_draw(r, pixels.data(), imageWidth, imageHeight, 3, &imageRect, &settings),
         BR_ERROR_BAD_STRIDE},
        {"misaligned",
         br_draw(r, reinterpret_cast<char*>(pixels.data()) + 1, imageWidth, imageHeight, imageWidth * 4, &imageRect,
                 &settings),
         BR_ERROR_MISALIGNED},
        {"text too long", br_draw(r, pixels.data(), imageWidth, imageHeight, imageWidth * 4, &imageRect, &tooLong),
         BR_ERROR_TOO_LARGE},
        {"area too large", br_draw(r, pixels.data(), imageWidth, imageHeight, imageWidth * 4, &huge, &settings),
         BR_ERROR_TOO_LARGE},
        {"text", br_renderer_text(r, out, sizeof out), 11},
        {"text into a tiny buffer", br_renderer_text(r, tiny, sizeof tiny), BR_ERROR_BUFFER_TOO_SMALL},
        {"name", br_symbology_name(r, 0, out, sizeof out), 5},
        {"name out of range", br_symbology_name(r, 11, out, sizeof out), BR_ERROR_BAD_INDEX},
        {"default text out of range", br_default_text(r, -1, out, sizeof out), BR_ERROR_BAD_INDEX},
        {"default text into a tiny buffer", br_default_text(r, 0, tiny, sizeof tiny), BR_ERROR_BUFFER_TOO_SMALL},
        {"count", br_symbology_count(r), 11},
    };
    for (const Result& result : results) {
        EXPECT_EQ(result.result, result.expected) << result.what;
    }
    // Covers the last entry of the list, which has no call after it there.
    EXPECT_EQ(br_symbology_count(r), 11);
    EXPECT_EQ(drawInto(r, pixels, jobs[1]), BR_OK);
}

// The message handler runs inside the call that shows the message, so a call it makes
// on the same renderer meets the guard deterministically.
struct Reentry {
    br_renderer* same = nullptr;
    br_renderer* other = nullptr;
    // Stays empty if the handler is not called, which the comparison with five results would show.
    std::vector<std::int32_t> onSame;
    bool pixelsUntouched = false;
    std::int32_t onOther = 0;

    // Static, so that it can be passed as a C callback; the object comes back through the context
    // pointer.
    static void handler(void* context, const char*) {
        auto& reentry = *static_cast<Reentry*>(context);
        Pixels pixels(imageWidth * imageHeight, canaryPixel);
        char out[64];
        // Index 11 would give BAD_INDEX on a free renderer. BUSY here shows that the guard is met
        // before the index is judged, and no second message calls the handler again.
        reentry.onSame = {
            drawInto(reentry.same, pixels, jobs[1]),
            br_renderer_text(reentry.same, out, sizeof out),
            br_symbology_count(reentry.same),
            br_symbology_name(reentry.same, 11, out, sizeof out),
            br_default_text(reentry.same, 0, out, sizeof out),
        };
        reentry.pixelsUntouched = pixels == Pixels(imageWidth * imageHeight, canaryPixel);
        // Another renderer must still answer, as the guard belongs to one renderer and not to the
        // library.
        reentry.onOther = br_symbology_count(reentry.other);
    }
};

TEST(HostApiConcurrency, ACallFromTheMessageHandlerOnTheSameRendererIsBusy) {
    const RendererHandle same(br_renderer_create());
    const RendererHandle other(br_renderer_create());
    Reentry reentry{same.get(), other.get(), {}, false, 0};
    // The handler is set without naming a renderer, so it stays in force until it is replaced.
    ASSERT_EQ(br_set_message_handler(&Reentry::handler, &reentry), BR_OK);
    char out[64];

    // The valid indices are 0 to 10. This one fails with a message, and the handler has run by the
    // time the call returns.
    EXPECT_EQ(br_symbology_name(same.get(), 11, out, sizeof out), BR_ERROR_BAD_INDEX);
    // Cleared before the test ends, because the context points at a local variable.
    br_set_message_handler(nullptr, nullptr);

    EXPECT_EQ(reentry.onSame, std::vector<std::int32_t>(5, BR_ERROR_BUSY));
    EXPECT_TRUE(reentry.pixelsUntouched);
    EXPECT_EQ(reentry.onOther, 11);
    // The outer call gave the renderer back, even though others were turned away during it.
    EXPECT_EQ(br_symbology_count(same.get()), 11);
}

}  // namespace
}  // namespace barcode::testing
