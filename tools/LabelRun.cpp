#include "LabelRun.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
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

    void noteThreads(unsigned started) { summary_.threads = started; }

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
    void workerStarting() {
        const std::lock_guard lock(mutex_);
        ++running_;
    }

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
    unsigned running_ = 0;
};

// Each worker's stack: a label needs little of it, and a run of many workers on a host
// with a bound on address space would otherwise reserve the default eight megabytes for
// each.
constexpr std::size_t workerStackBytes = std::size_t{2} << 20;

extern "C" void* runWorkerBody(void* body) {
    try {
        (*static_cast<std::function<void()>*>(body))();
    } catch (...) {
        // The body reports its own failures; nothing may leave a thread.
    }
    return nullptr;
}

// Threads with modest stacks, joined when this goes. A thread that cannot start is no
// failure: the run goes on with those that did.
class WorkerThreads {
public:
    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads() {
        for (const pthread_t thread : threads_) {
            pthread_join(thread, nullptr);
        }
    }

    // False when the thread did not start.
    bool start(std::function<void()> body) {
        bodies_.push_back(std::move(body));
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) {
            bodies_.pop_back();
            return false;
        }
        pthread_attr_setstacksize(&attributes, workerStackBytes);
        pthread_t thread{};
        const bool started = pthread_create(&thread, &attributes, runWorkerBody, &bodies_.back()) == 0;
        pthread_attr_destroy(&attributes);
        if (!started) {
            bodies_.pop_back();
            return false;
        }
        threads_.push_back(thread);
        return true;
    }

private:
    std::list<std::function<void()>> bodies_;  // where each thread finds its body, for as long as it runs
    std::vector<pthread_t> threads_;
};

// Tells the queue that a worker is done however its loop ends.
class WorkerDone {
public:
    explicit WorkerDone(OutcomeQueue& queue) noexcept : queue_(queue) {}
    WorkerDone(const WorkerDone&) = delete;
    WorkerDone& operator=(const WorkerDone&) = delete;
    ~WorkerDone() { queue_.workerDone(); }

private:
    OutcomeQueue& queue_;
};

LabelRunSummary runOnWorkers(const LabelRunOptions& options, std::vector<std::unique_ptr<LabelMaker>>& makers,
                             const OutcomeObserver& observe) {
    std::atomic<std::uint32_t> next{0};
    std::atomic<bool> halted{false};
    OutcomeQueue queue;
    const auto work = [&](LabelMaker& maker) {
        const WorkerDone done(queue);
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
    };
    Tally tally(options.keepGoing);
    bool stopped = false;
    {
        WorkerThreads workers;
        unsigned started = 0;
        {
            const BlockedSignals blocked;
            for (const auto& maker : makers) {
                queue.workerStarting();
                if (!workers.start([&work, &maker] { work(*maker); })) {
                    queue.workerDone();
                    break;
                }
                ++started;
            }
        }
        tally.noteThreads(started);
        if (started == 0) {
            return runOnCallingThread(options, *makers.front(), observe);
        }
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
