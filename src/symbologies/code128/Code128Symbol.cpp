/*
 * Turns message items into Code 128 symbol values, values into bar modules, and values back into
 * the bytes a reader reports. Planner picks the values by dynamic programming: one column per
 * position in the items, one cell per encoder state, each cell keeping the cheapest step that
 * reaches it. Columns are worked left to right, then the steps are followed back from the last
 * one. Reader replays finished values, and modulesOf adds the check character and stop pattern to
 * them.
 */
#include "symbologies/code128/Code128Symbol.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "symbologies/code128/Code128Patterns.h"

namespace barcode::code128 {
namespace {

// The order matters: startA + set gives the start values 103 to 105, Reader subtracts startA to
// get the set back, and State::index needs 0 to 2.
enum CodeSet : std::uint8_t { SetA, SetB, SetC };

// A state of the encoder between two items: the code set in use and whether the FNC4
// latch is on (every character of A and B then stands for itself plus 128, and a single
// FNC4 before one takes it back).
struct State {
    CodeSet set;
    bool extended;

    // stateAt is the inverse: set B with the latch on is 2 * 1 + 1 = 3, and 3 / 2 = 1 with an odd
    // remainder gives B extended again.
    [[nodiscard]] std::size_t index() const noexcept { return 2 * static_cast<std::size_t>(set) + (extended ? 1 : 0); }
};

constexpr std::size_t stateCount = 6;

constexpr State stateAt(std::size_t index) noexcept {
    return {static_cast<CodeSet>(index / 2), index % 2 == 1};
}

// How the cheapest way found so far reaches a state: from which state, how many items
// back (0 to 2), with which symbol values. Twelve bytes, as a long text takes one per
// state and item.
struct Step {
    // The number of symbol values written so far, start character included; INT32_MAX marks a
    // state not reached yet.
    std::int32_t cost = INT32_MAX;
    std::uint8_t itemsBack = 0;
    // stateCount is no real state: it marks the step that writes the start character and ends the
    // walk in trace.
    std::uint8_t fromState = stateCount;
    std::uint8_t valueCount = 0;
    std::array<std::uint8_t, 3> values{};
};

using Column = std::array<Step, stateCount>;

constexpr bool encodableIn(CodeSet set, int low) noexcept {
    return set == SetA ? low <= 95 : low >= 32;
}

// Needs encodableIn to hold. In set A the control characters follow the others, so 9 becomes 73,
// while 'A' (65) becomes 33 in either set.
constexpr int valueIn(CodeSet set, int low) noexcept {
    return set == SetA && low < 32 ? low + 64 : low - 32;
}

constexpr int fnc4In(CodeSet set) noexcept { return set == SetA ? fnc4InA : fnc4InB; }

constexpr int switchTo(CodeSet to) noexcept {
    return to == SetC ? codeC : to == SetA ? codeA : codeB;
}

constexpr bool isDigitItem(Item item) noexcept { return item >= '0' && item <= '9'; }

class Planner {
public:
    explicit Planner(std::span<const Item> items) : items_(items), columns_(items.size() + 1) {}

    std::vector<int> run() {
        for (const CodeSet set : {SetA, SetB, SetC}) {
            reach(0, stateCount, 0, State{set, false}, 0, {startA + set});
        }
        for (std::size_t i = 0; i <= items_.size(); ++i) {
            // Earlier columns are finished by now, so no later step can lower a cost here.
            // Switches must be settled first, because consume extends the costs it finds.
            relaxWithin(i);
            if (i < items_.size()) {
                consume(i);
            }
        }
        return trace();
    }

private:
    // Records a way to arrive at a state only if it is strictly cheaper, so the first of equally
    // cheap ways stays. As each step adds at least one value, steps within one column cannot form
    // a loop. values may hold three entries at most, the size of Step::values.
    void reach(std::size_t fromItem, std::size_t fromState, std::size_t toItem, State to, int baseCost,
               std::initializer_list<int> values) {
        Step& step = columns_[toItem][to.index()];
        const int cost = baseCost + static_cast<int>(values.size());
        if (cost >= step.cost) {
            return;
        }
        step = Step{cost, static_cast<std::uint8_t>(toItem - fromItem), static_cast<std::uint8_t>(fromState),
                    static_cast<std::uint8_t>(values.size()), {}};
        std::transform(values.begin(), values.end(), step.values.begin(),
                       [](int value) { return static_cast<std::uint8_t>(value); });
    }

    // Switching code sets and the latch changes no item; a chain of them is at most
    // three long (out of C, toggle the latch, back to C), so a few rounds settle them.
    void relaxWithin(std::size_t i) {
        for (int round = 0; round < 3; ++round) {
            for (std::size_t s = 0; s < stateCount; ++s) {
                const int cost = columns_[i][s].cost;
                // Nothing leads on from an unreached state, and adding to INT32_MAX would
                // overflow.
                if (cost == INT32_MAX) {
                    continue;
                }
                const State from = stateAt(s);
                for (const CodeSet set : {SetA, SetB, SetC}) {
                    if (set != from.set) {
                        reach(i, s, i, State{set, from.extended}, cost, {switchTo(set)});
                    }
                }
                // Two FNC4 toggle the latch. Set C has no FNC4, so the latch changes only in A or
                // B, yet it is kept through a stay in C.
                if (from.set != SetC) {
                    reach(i, s, i, State{from.set, !from.extended}, cost, {fnc4In(from.set), fnc4In(from.set)});
                }
            }
        }
    }

    void consume(std::size_t i) {
        for (std::size_t s = 0; s < stateCount; ++s) {
            if (columns_[i][s].cost != INT32_MAX) {
                consumeFrom(i, stateAt(s));
            }
        }
    }

    void consumeFrom(std::size_t i, State state) {
        const int cost = columns_[i][state.index()].cost;
        const Item item = items_[i];
        const std::size_t s = state.index();
        if (item == fnc1Item) {
            reach(i, s, i + 1, state, cost, {fnc1});
            return;
        }
        if (state.set == SetC) {
            // Two digits make one value, so "1234" costs 3 values with its start character against
            // 5 in set B. Any other item has no way on from C; relaxWithin has already opened A
            // and B at this position.
            if (isDigitItem(item) && i + 1 < items_.size() && isDigitItem(items_[i + 1])) {
                reach(i, s, i + 2, state, cost, {10 * (item - '0') + (items_[i + 1] - '0')});
            }
            return;
        }
        if (item >= fnc2Item) {
            const int function = item == fnc2Item ? fnc2 : item == fnc3Item ? fnc3 : fnc4In(state.set);
            reach(i, s, i + 1, state, cost, {function});
            return;
        }
        consumeByte(i, state, cost);
    }

    void consumeByte(std::size_t i, State state, int cost) {
        const int low = items_[i] & 0x7f;
        const bool high = items_[i] >= 0x80;
        const std::size_t s = state.index();
        if (encodableIn(state.set, low)) {
            if (high == state.extended) {
                reach(i, s, i + 1, state, cost, {valueIn(state.set, low)});
            } else {
                // Byte 233 has low 105: in set B with the latch off it is written as FNC4 and 73,
                // with the latch on as 73 alone.
                reach(i, s, i + 1, state, cost, {fnc4In(state.set), valueIn(state.set, low)});
            }
            return;
        }
        // Shift borrows the other set for one character. A byte that would need a single FNC4 as
        // well gets no step here; it is reached by switching sets first.
        const CodeSet other = state.set == SetA ? SetB : SetA;
        if (high == state.extended) {
            reach(i, s, i + 1, state, cost, {shift, valueIn(other, low)});
        }
    }

    std::vector<int> trace() const {
        const Column& last = columns_.back();
        // Ties go to the lowest state index: a lone "A" costs the same in A and B and is written
        // in set A, as 103, 33.
        std::size_t state = static_cast<std::size_t>(
            std::min_element(last.begin(), last.end(), [](const Step& a, const Step& b) { return a.cost < b.cost; }) -
            last.begin());
        std::size_t item = items_.size();
        std::vector<int> values;
        while (state != stateCount) {
            const Step& step = columns_[item][state];
            for (std::size_t v = step.valueCount; v > 0; --v) {
                values.push_back(step.values[v - 1]);
            }
            item -= step.itemsBack;
            state = step.fromState;
        }
        std::reverse(values.begin(), values.end());
        return values;
    }

    std::span<const Item> items_;
    std::vector<Column> columns_;
};

// Each call starts with a bar. Characters join up because their six elements end in a space.
void appendWidths(std::string_view widths, ModuleString& modules) {
    bool bar = true;
    for (const char width : widths) {
        modules.append(static_cast<std::size_t>(width - '0'), bar ? '1' : '0');
        bar = !bar;
    }
}

// Follows values as a reader does, one symbol character at a time.
class Reader {
public:
    explicit Reader(int start) : set_(static_cast<CodeSet>(start - startA)) {}

    void read(int value) {
        const CodeSet set = shifted_ ? (set_ == SetA ? SetB : SetA) : set_;
        shifted_ = false;
        if (value == fnc1) {
            if (!marksApplication()) {
                data_.push_back('\x1d');
            }
        } else if (set == SetC) {
            readInC(value);
        } else {
            readInAOrB(set, value);
        }
        first_ = false;
    }

    [[nodiscard]] const std::string& data() const noexcept { return data_; }

private:
    // FNC1 first marks GS1 data; right after a single letter or digit pair it marks an
    // industry application the letter or pair names. Readers report neither FNC1.
    [[nodiscard]] bool marksApplication() const noexcept {
        if (first_) {
            return true;
        }
        const char c = data_.empty() ? '\0' : data_[0];
        const bool letter = data_.size() == 1 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
        const bool digitPair = data_.size() == 2;
        // dataCharacters_ counts symbol characters, not bytes: "42" as one value of set C is a
        // pair, but '4' and '2' in set B are two characters, and an FNC1 after them is reported as
        // GS.
        return dataCharacters_ == 1 && (letter || digitPair);
    }

    void readInC(int value) {
        if (value < 100) {
            data_.push_back(static_cast<char>('0' + value / 10));
            data_.push_back(static_cast<char>('0' + value % 10));
            ++dataCharacters_;
        } else {
            set_ = value == codeA ? SetA : SetB;
        }
    }

    void readInAOrB(CodeSet set, int value) {
        if (value < fnc3) {
            const int low = set == SetB ? value + 32 : value < 64 ? value + 32 : value - 64;
            // The top bit is set when exactly one of latch and single FNC4 is in force.
            data_.push_back(static_cast<char>(low + (latched_ != fnc4Pending_ ? 0x80 : 0)));
            ++dataCharacters_;
            fnc4Pending_ = false;
        } else if (value == shift) {
            shifted_ = true;
        } else if (value == codeC) {
            set_ = SetC;
        } else if (value == fnc4In(set)) {
            // A second FNC4 before any data flips the latch. This case must precede the switch
            // below: 100 is FNC4 in B but a switch to B in A, and 101 is FNC4 in A but a switch to
            // A in B.
            latched_ = fnc4Pending_ ? !latched_ : latched_;
            fnc4Pending_ = !fnc4Pending_;
        } else if (value == codeA || value == codeB) {
            set_ = set == SetA ? SetB : SetA;
        }
    }

    CodeSet set_;
    bool shifted_ = false;
    bool latched_ = false;
    bool fnc4Pending_ = false;
    bool first_ = true;
    std::size_t dataCharacters_ = 0;
    std::string data_;
};

}  // namespace

std::vector<int> symbolValues(std::span<const Item> items) { return Planner(items).run(); }

std::string readerData(std::span<const int> values) {
    if (values.empty()) {
        return {};
    }
    // The first value must be 103 to 105, since Reader turns it into a code set.
    Reader reader(values.front());
    for (const int value : values.subspan(1)) {
        reader.read(value);
    }
    return reader.data();
}

ModuleString modulesOf(std::span<const int> values) {
    ModuleString modules;
    modules.reserve(11 * (values.size() + 1) + stopWidths.size() * 2);
    long sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The start value and the one after it both weigh 1, the next 2: 105, 12, 34 give 105 + 12
        // + 68 = 185, and 185 % 103 = 82 is the check value. Values must be 0 to 105 to index the
        // table.
        sum += static_cast<long>(std::max<std::size_t>(i, 1)) * values[i];
        appendWidths(characterWidths[static_cast<std::size_t>(values[i])], modules);
    }
    appendWidths(characterWidths[static_cast<std::size_t>(sum % checkModulus)], modules);
    appendWidths(stopWidths, modules);
    return modules;
}

}  // namespace barcode::code128
