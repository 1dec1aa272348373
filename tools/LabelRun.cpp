#include "LabelRun.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace barcode {
namespace {

// Below this many labels a run stays on one thread.
constexpr std::uint32_t handful = 8;

// How often the calling thread looks for a stop request while it waits.
constexpr auto stopPollInterval = std::chrono::milliseconds(20);

LabelOutcome madeSafely(LabelMaker& maker, std::uint32_t index) {
    try {
        return maker.make(index);
    } catch (const std::exception& error) {
        return {LabelOutcome::Kind::Failed, error.what(), {}};
    }
}

class Tally {
public:
    explicit Tally(bool keepGoing) : keepGoing_(keepGoing) {}

    // False when the run stops after this outcome.
    bool note(std::uint32_t index, const LabelOutcome& outcome) {
        switch (outcome.kind) {
            case LabelOutcome::Kind::Written: ++summary_.written; break;
            case LabelOutcome::Kind::Skipped: ++summary_.skipped; break;
            case LabelOutcome::Kind::Failed: summary_.failed.push_back(index); return keepGoing_;
        }
        return true;
    }

    LabelRunSummary finish(bool stopped) {
        std::sort(summary_.failed.begin(), summary_.failed.end());
        summary_.stopped = stopped;
        return std::move(summary_);
    }

private:
    bool keepGoing_;
    LabelRunSummary summary_;
};

LabelRunSummary runOnCallingThread(const LabelRunOptions& options, LabelMaker& maker, const OutcomeObserver& observe) {
    Tally tally(options.keepGoing);
    for (std::uint32_t index = 0; index < options.count; ++index) {
        if (options.stopRequested()) {
            return tally.finish(true);
        }
        const LabelOutcome outcome = madeSafely(maker, index);
        observe(index, outcome);
        if (!tally.note(index, outcome)) {
            break;
        }
    }
    return tally.finish(options.stopRequested());
}

// Every signal but those a thread brings on itself, which go to that thread: the faults,
// and a write beyond the file size limit or into a closed pipe, which ends the run as
// the same write on the calling thread would.
sigset_t signalsForWorkers() {
    sigset_t set;
    sigfillset(&set);
    for (const int own : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, SIGXFSZ, SIGPIPE}) {
        sigdelset(&set, own);
    }
    return set;
}

// Blocks signals on the calling thread for as long as it lives, so that threads started
// meanwhile inherit the mask.
class BlockedSignals {
public:
    BlockedSignals() {
        const sigset_t blocked = signalsForWorkers();
        pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
    }
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;
    ~BlockedSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_{};
};

// Outcomes travel from the workers to the calling thread through here.
class OutcomeQueue {
public:
    explicit OutcomeQueue(unsigned workers) : running_(workers) {}

    void push(std::uint32_t index, LabelOutcome outcome) {
        {
            const std::lock_guard lock(mutex_);
            ready_.emplace_back(index, std::move(outcome));
        }
        changed_.notify_one();
    }

    void workerDone() {
        {
            const std::lock_guard lock(mutex_);
            --running_;
        }
        changed_.notify_one();
    }

    // Waits a while for outcomes; false once every worker has finished and every
    // outcome has been taken.
    bool take(std::deque<std::pair<std::uint32_t, LabelOutcome>>& taken) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, stopPollInterval, [this] { return !ready_.empty() || running_ == 0; });
        taken.swap(ready_);
        return !taken.empty() || running_ > 0;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::uint32_t, LabelOutcome>> ready_;
    unsigned running_;
};

LabelRunSummary runOnWorkers(const LabelRunOptions& options, std::vector<std::unique_ptr<LabelMaker>>& makers,
                             const OutcomeObserver& observe) {
    std::atomic<std::uint32_t> next{0};
    std::atomic<bool> halted{false};
    OutcomeQueue queue(static_cast<unsigned>(makers.size()));
    const auto work = [&](LabelMaker& maker) {
        while (!halted.load(std::memory_order_relaxed)) {
            const std::uint32_t index = next.fetch_add(1, std::memory_order_relaxed);
            if (index >= options.count) {
                break;
            }
            LabelOutcome outcome = madeSafely(maker, index);
            // The worker that fails stops the others at once, not when the calling
            // thread gets round to the outcome.
            if (outcome.kind == LabelOutcome::Kind::Failed && !options.keepGoing) {
                halted = true;
            }
            queue.push(index, std::move(outcome));
        }
        queue.workerDone();
    };
    std::vector<std::thread> workers;
    {
        const BlockedSignals blocked;
        workers.reserve(makers.size());
        for (const auto& maker : makers) {
            workers.emplace_back(work, std::ref(*maker));
        }
    }
    Tally tally(options.keepGoing);
    bool stopped = false;
    std::deque<std::pair<std::uint32_t, LabelOutcome>> taken;
    while (queue.take(taken)) {
        for (const auto& [index, outcome] : taken) {
            observe(index, outcome);
            if (!tally.note(index, outcome)) {
                halted = true;
            }
        }
        taken.clear();
        if (!stopped && options.stopRequested()) {
            stopped = true;
            halted = true;
        }
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    return tally.finish(stopped || options.stopRequested());
}

}  // namespace

LabelRunSummary runLabels(const LabelRunOptions& options,
                          const std::function<std::unique_ptr<LabelMaker>()>& makeMaker,
                          const OutcomeObserver& observe) {
    const unsigned threads = std::max(1u, std::min<unsigned>(options.threads, std::max(options.count, 1u)));
    std::vector<std::unique_ptr<LabelMaker>> makers;
    makers.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) {
        makers.push_back(makeMaker());
    }
    if (threads == 1) {
        return runOnCallingThread(options, *makers.front(), observe);
    }
    return runOnWorkers(options, makers, observe);
}

unsigned availableProcessors() noexcept {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        if (const int count = CPU_COUNT(&set); count > 0) {
            return static_cast<unsigned>(count);
        }
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned threadsForRun(std::uint32_t count, unsigned requested) noexcept {
    if (requested == 0 && count <= handful) {
        return 1;
    }
    const unsigned wanted = requested == 0 ? availableProcessors() : requested;
    return std::max(1u, std::min<unsigned>(wanted, count));
}

}  // namespace barcode
