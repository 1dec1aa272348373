#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace barcode {

// What became of one label of a run.
struct LabelOutcome {
    enum class Kind : std::uint8_t { Written, Skipped, Failed };
    Kind kind = Kind::Written;
    std::string message;             // the reason, when Failed
    std::vector<std::string> notes;  // warnings to show the user, in any case
};

// Makes labels of a run by index; one per thread, so that each keeps its own renderer
// and image buffer from one label to the next.
class LabelMaker {
public:
    LabelMaker() = default;
    LabelMaker(const LabelMaker&) = delete;
    LabelMaker& operator=(const LabelMaker&) = delete;
    virtual ~LabelMaker() = default;

    [[nodiscard]] virtual LabelOutcome make(std::uint32_t index) = 0;
};

struct LabelRunOptions {
    std::uint32_t count = 0;
    unsigned threads = 1;    // 1 makes every label on the calling thread
    bool keepGoing = false;  // a failed label does not stop the others
    // Checked between labels; true ends the run after the labels being made.
    std::function<bool()> stopRequested = [] { return false; };
};

// Told on the calling thread, one outcome at a time, in order of completion.
using OutcomeObserver = std::function<void(std::uint32_t index, const LabelOutcome& outcome)>;

struct LabelRunSummary {
    std::uint32_t written = 0;
    std::uint32_t skipped = 0;
    std::vector<std::uint32_t> failed;  // indices, ascending
    bool stopped = false;               // stopRequested ended the run early
    unsigned threads = 1;               // the threads that made labels
};

// Makes labels 0 .. count-1 on options.threads threads, each label by the maker of the
// thread it lands on; the makers are created by makeMaker, one per thread, before any
// label is made. A thread that cannot start is no failure: the run uses those that did
// (summary.threads), or the calling thread when none did. Labels are handed out in ascending order, so that a failure stops the
// run (unless keepGoing) with no label after it started, save those already under way.
// The worker threads block every signal they do not bring on themselves (faults, a file
// too large, a broken pipe), so that a stop signal is handled by the calling thread only
// and never cuts a worker's call short.
[[nodiscard]] LabelRunSummary runLabels(const LabelRunOptions& options,
                                        const std::function<std::unique_ptr<LabelMaker>()>& makeMaker,
                                        const OutcomeObserver& observe);

// The processors this process may run on (its affinity mask), at least 1.
[[nodiscard]] unsigned availableProcessors() noexcept;

// Threads for a run of count labels: requested, or with 0 every available processor but
// one for a handful of labels, where starting threads costs more than it saves; never
// more than there are labels.
[[nodiscard]] unsigned threadsForRun(std::uint32_t count, unsigned requested) noexcept;

}  // namespace barcode
