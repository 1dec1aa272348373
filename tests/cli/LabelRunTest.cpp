/*
 * Runs runLabels with a fake label maker whose results depend only on the label's index, and
 * checks the outcome counts, failures, stop requests, threads and signal masks it leaves behind.
 * Each run builds a Shared, hands it to runScripted, and every maker created for that run writes
 * its observations there. The test body reads them once runLabels has returned. The thread that
 * calls runScripted is recorded first, because the makers tell workers from the caller by
 * comparing against it.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "LabelRun.h"

namespace barcode {
namespace {

// Fails the labels listed; records which thread made each label and whether a stop
// signal could reach it there.
class ScriptedMaker : public LabelMaker {
public:
    // State of one run, kept outside the makers because the factory may be called more than once
    // and the tests read it after the run. The mutex guards made and threads. failing is filled
    // before the run and only read during it, so it is read without the lock.
    struct Shared {
        std::set<std::uint32_t> failing;
        std::mutex mutex;
        std::multiset<std::uint32_t> made;
        std::set<std::thread::id> threads;
        std::atomic<bool> interruptOpenOnWorker{false};
        std::atomic<std::size_t> largestWorkerStack{0};
    };

    explicit ScriptedMaker(Shared& shared) : shared_(shared) {}

    LabelOutcome make(std::uint32_t index) override {
        sigset_t mask;
        // With a null set, pthread_sigmask changes nothing and only reports the calling thread's
        // mask.
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        const bool onWorker = std::this_thread::get_id() != caller;
        if (onWorker && sigismember(&mask, SIGINT) == 0) {
            shared_.interruptOpenOnWorker = true;
        }
        if (onWorker) {
            noteStackSize();
        }
        {
            const std::lock_guard lock(shared_.mutex);
            shared_.made.insert(index);
            shared_.threads.insert(std::this_thread::get_id());
        }
        if (shared_.failing.count(index) != 0) {
            // The failure is returned after the index went into made, so made counts failed labels
            // too.
            return {LabelOutcome::Kind::Failed, "label " + std::to_string(index), {}};
        }
        // Even indices count as written and odd ones as skipped, so labels 0 to 999 give 500 of
        // each.
        return {index % 2 == 0 ? LabelOutcome::Kind::Written : LabelOutcome::Kind::Skipped, {}, {}};
    }

    // Must be set before a run starts; workers read it without a lock.
    static inline std::thread::id caller;

private:
    void noteStackSize() {
        pthread_attr_t attributes;
        // On failure nothing is recorded and the largest size stays 0, which the thread count test
        // would then report.
        if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
            return;
        }
        std::size_t size = 0;
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
        std::size_t largest = shared_.largestWorkerStack.load();
        // A failed exchange reloads largest with the current value, so the loop ends as soon as
        // this thread stores its size or another has stored one at least as large.
        while (size > largest && !shared_.largestWorkerStack.compare_exchange_weak(largest, size)) {
        }
    }

    Shared& shared_;
};

LabelRunSummary runScripted(ScriptedMaker::Shared& shared, LabelRunOptions options,
                            std::vector<std::uint32_t>* observed = nullptr) {
    ScriptedMaker::caller = std::this_thread::get_id();
    return runLabels(
        options, [&shared] { return std::make_unique<ScriptedMaker>(shared); },
        [&](std::uint32_t index, const LabelOutcome&) {
            // The callback stays on the calling thread, so observed can be filled without a lock.
            EXPECT_EQ(std::this_thread::get_id(), ScriptedMaker::caller) << "outcomes are told on the calling thread";
            if (observed != nullptr) {
                observed->push_back(index);
            }
        });
}

TEST(LabelRun, EveryLabelIsMadeOnceOnEveryThreadCount) {
    for (const unsigned threads : {1u, 2u, 7u, 16u}) {
        ScriptedMaker::Shared shared;
        std::vector<std::uint32_t> observed;
        const LabelRunSummary summary = runScripted(shared, {1000, threads, false}, &observed);
        EXPECT_EQ(summary.written, 500u) << threads;
        EXPECT_EQ(summary.skipped, 500u) << threads;
        EXPECT_TRUE(summary.failed.empty());
        EXPECT_FALSE(summary.stopped);
        ASSERT_EQ(shared.made.size(), 1000u);
        // Together with the size check above this rules out duplicates: 1000 entries with 1000
        // distinct values means no label was made twice.
        EXPECT_EQ(std::set<std::uint32_t>(shared.made.begin(), shared.made.end()).size(), 1000u);
        EXPECT_EQ(observed.size(), 1000u);
        // Fewer threads than asked for may make labels, as a quick worker can take the work before
        // another gets any.
        EXPECT_LE(shared.threads.size(), threads);
        EXPECT_EQ(summary.threads, threads) << "every thread asked for starts here";
        if (threads > 1) {
            EXPECT_EQ(shared.threads.count(ScriptedMaker::caller), 0u) << "workers make the labels";
            // A host's default (8 MiB) for each of many workers would exhaust a bound on
            // address space.
            EXPECT_GT(shared.largestWorkerStack.load(), 0u);
            // 4 << 20 is 4 MiB, half of the default named above.
            EXPECT_LE(shared.largestWorkerStack.load(), std::size_t{4} << 20);
        }
    }
}

TEST(LabelRun, WorkerThreadsBlockStopSignals) {
    ScriptedMaker::Shared shared;
    static_cast<void>(runScripted(shared, {200, 4, false}));
    EXPECT_FALSE(shared.interruptOpenOnWorker);
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    // This also needs SIGINT to be unblocked in the test process before the run.
    EXPECT_EQ(sigismember(&mask, SIGINT), 0) << "the calling thread gets its mask back";
}

TEST(LabelRun, AFailureStopsTheRunUnlessKeepGoing) {
    for (const unsigned threads : {1u, 4u}) {
        ScriptedMaker::Shared stopping;
        stopping.failing = {10};
        const LabelRunSummary stopped = runScripted(stopping, {10'000, threads, false});
        EXPECT_EQ(stopped.failed, std::vector<std::uint32_t>{10});
        // Only labels already handed out when the failure was seen are made after it.
        EXPECT_LT(stopping.made.size(), 10u + 64u) << threads;
        // A run ended by a failure is not reported as stopped; that flag is for a stop request.
        EXPECT_FALSE(stopped.stopped);

        ScriptedMaker::Shared going;
        going.failing = {3, 10, 999};
        const LabelRunSummary kept = runScripted(going, {1000, threads, true});
        EXPECT_EQ(kept.failed, (std::vector<std::uint32_t>{3, 10, 999})) << threads;
        // 1000 labels less the three failures leaves 997, so the labels after each failure were
        // still made.
        EXPECT_EQ(kept.written + kept.skipped, 997u);
    }
}

TEST(LabelRun, AStopRequestEndsTheRunEarly) {
    for (const unsigned threads : {1u, 4u}) {
        ScriptedMaker::Shared shared;
        LabelRunOptions options{100'000, threads, false};
        // Takes the makers' mutex because workers may be inserting into made while the size is
        // read.
        options.stopRequested = [&shared] {
            const std::lock_guard lock(shared.mutex);
            return shared.made.size() >= 100;
        };
        const LabelRunSummary summary = runScripted(shared, options);
        EXPECT_TRUE(summary.stopped) << threads;
        EXPECT_LT(shared.made.size(), 100'000u);
        // Labels in progress when the stop was seen must still be counted, or the summary would
        // fall short of what was made.
        EXPECT_EQ(summary.written + summary.skipped, shared.made.size());
    }
}

TEST(LabelRun, ThreadsForRun) {
    EXPECT_EQ(threadsForRun(1, 0), 1u);
    // A thread count of 0 leaves the choice to the function, which keeps a run this small on one
    // thread; an explicit 4 for the same five labels is honoured below.
    EXPECT_EQ(threadsForRun(5, 0), 1u);
    EXPECT_EQ(threadsForRun(5, 4), 4u) << "an explicit --jobs is taken";
    // There are never more threads than labels here: 8 asked for, 3 labels, 3 threads.
    EXPECT_EQ(threadsForRun(3, 8), 3u);
    EXPECT_EQ(threadsForRun(1000, 0), std::min(1000u, availableProcessors()));
    EXPECT_EQ(threadsForRun(1000, 1), 1u);
    EXPECT_GE(availableProcessors(), 1u);
}

}  // namespace
}  // namespace barcode
