#include "symbologies/matrix/DataMatrixEncodation.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace barcode {
namespace {

using Step = DataMatrixEncodation::Step;
using StepKind = DataMatrixEncodation::StepKind;
using Candidate = DataMatrixEncodation::Candidate;
using Ending = DataMatrixEncodation::Ending;

enum class Mode : std::uint8_t { Ascii, C40, Text, X12, Edifact };

// An encoder state is a mode and, in the modes that pack several values into their
// codewords, how many values wait for the codewords that will hold them.
constexpr std::uint8_t asciiState = 0;
constexpr std::uint8_t c40State = 1;      // + values waiting, 0 to 2
constexpr std::uint8_t textState = 4;     // + values waiting, 0 to 2
constexpr std::uint8_t x12State = 7;      // + values waiting, 0 to 2
constexpr std::uint8_t edifactState = 10;  // + values waiting, 0 to 3
constexpr std::uint8_t stateCount = 14;
constexpr std::array<Mode, 4> packingModes{Mode::C40, Mode::Text, Mode::X12, Mode::Edifact};

constexpr std::uint8_t latchC40 = 230;
constexpr std::uint8_t latchBase256 = 231;
constexpr std::uint8_t fnc1Codeword = 232;
constexpr std::uint8_t upperShift = 235;
constexpr std::uint8_t latchX12 = 238;
constexpr std::uint8_t latchText = 239;
constexpr std::uint8_t latchEdifact = 240;
constexpr std::uint8_t unlatchCodeword = 254;
constexpr std::uint8_t padCodeword = 129;
constexpr std::uint8_t firstDigitPair = 130;

// Values of C40 and Text.
constexpr std::uint8_t shift1 = 0;
constexpr std::uint8_t shift2 = 1;
constexpr std::uint8_t shift3 = 2;
constexpr std::uint8_t upperShiftValue = 30;  // after shift 2
constexpr std::uint8_t edifactUnlatch = 31;

// A Base 256 field longer than this takes two length codewords.
constexpr std::int32_t shortBase256Field = 249;
// More data codewords than the largest symbol has.
constexpr std::int32_t longestBase256Field = 1558;

constexpr Mode modeOf(std::uint8_t state) noexcept {
    if (state < c40State) {
        return Mode::Ascii;
    }
    if (state < textState) {
        return Mode::C40;
    }
    if (state < x12State) {
        return Mode::Text;
    }
    return state < edifactState ? Mode::X12 : Mode::Edifact;
}

constexpr std::uint8_t firstStateOf(Mode mode) noexcept {
    switch (mode) {
        case Mode::Ascii: return asciiState;
        case Mode::C40: return c40State;
        case Mode::Text: return textState;
        case Mode::X12: return x12State;
        case Mode::Edifact: return edifactState;
    }
    return asciiState;
}

constexpr std::int32_t waitingIn(std::uint8_t state) noexcept { return state - firstStateOf(modeOf(state)); }
constexpr std::int32_t valuesPerGroup(Mode mode) noexcept { return mode == Mode::Edifact ? 4 : 3; }
constexpr std::int32_t codewordsPerGroup(Mode mode) noexcept { return mode == Mode::Edifact ? 3 : 2; }
constexpr bool isTriples(Mode mode) noexcept { return mode == Mode::C40 || mode == Mode::Text || mode == Mode::X12; }
// EDIFACT values go six bits each into whole codewords, the unlatch among them.
constexpr std::int32_t edifactCodewordsFor(std::int32_t values) noexcept { return (values * 6 + 7) / 8; }

constexpr bool isDigit(std::uint8_t c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool isUpper(std::uint8_t c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool isLower(std::uint8_t c) noexcept { return c >= 'a' && c <= 'z'; }

// The values one character takes in a packing mode; none when the mode cannot hold it.
struct Values {
    std::array<std::uint8_t, 4> value{};
    std::int32_t count = 0;

    void add(std::int32_t v) noexcept { value[static_cast<std::size_t>(count++)] = static_cast<std::uint8_t>(v); }
};

// A character below 128 in C40 or Text: the basic set in one value, the others after a shift.
void addTextValues(Mode mode, std::uint8_t c, Values& values) noexcept {
    const bool ownCase = mode == Mode::C40 ? isUpper(c) : isLower(c);
    const bool otherCase = mode == Mode::C40 ? isLower(c) : isUpper(c);
    if (c == ' ') {
        values.add(3);
    } else if (isDigit(c)) {
        values.add(c - '0' + 4);
    } else if (ownCase) {
        values.add(c - (mode == Mode::C40 ? 'A' : 'a') + 14);
    } else if (c < 32) {
        values.add(shift1);
        values.add(c);
    } else if (c <= 47) {
        values.add(shift2);
        values.add(c - 33);
    } else if (c >= 58 && c <= 64) {
        values.add(shift2);
        values.add(c - 58 + 15);
    } else if (c >= 91 && c <= 95) {
        values.add(shift2);
        values.add(c - 91 + 22);
    } else if (c == 96) {
        values.add(shift3);
        values.add(0);
    } else if (otherCase) {
        values.add(shift3);
        values.add(c - (mode == Mode::C40 ? 'a' : 'A') + 1);
    } else {
        values.add(shift3);
        values.add(c - 123 + 27);
    }
}

Values x12Values(std::uint8_t c) noexcept {
    Values values;
    if (c == '\r') {
        values.add(0);
    } else if (c == '*') {
        values.add(1);
    } else if (c == '>') {
        values.add(2);
    } else if (c == ' ') {
        values.add(3);
    } else if (isDigit(c)) {
        values.add(c - '0' + 4);
    } else if (isUpper(c)) {
        values.add(c - 'A' + 14);
    }
    return values;
}

Values edifactValues(std::uint8_t c) noexcept {
    Values values;
    if (c >= 32 && c <= 94) {
        values.add(c & 0x3F);
    }
    return values;
}

// FNC1 goes in ASCII only: a C40 or Text shift can hold it, but dmtxread reads it there
// as other characters.
Values valuesOf(Mode mode, std::uint8_t c, bool isFnc1) noexcept {
    if (isFnc1) {
        return {};
    }
    if (mode == Mode::X12 || mode == Mode::Edifact) {
        return mode == Mode::X12 ? x12Values(c) : edifactValues(c);
    }
    Values values;
    if (c >= 128) {
        values.add(shift2);
        values.add(upperShiftValue);
        c = static_cast<std::uint8_t>(c - 128);
    }
    addTextValues(mode, c, values);
    return values;
}

constexpr std::int32_t unreached = std::numeric_limits<std::int32_t>::max();

struct Reach {
    std::int32_t cost = unreached;
    // Bytes written outside ASCII: of two ways of the same cost the one that stays in
    // ASCII longer, as most encoders write it, so that symbols of the same data agree
    // (and one reader that misses a few symbols misses the same ones).
    std::int32_t outsideAscii = 0;
    Step step;  // the step that reached the state at its lowest cost
};

// The text with what each encodation makes of its bytes.
class DataText {
public:
    DataText(std::string_view bytes, std::optional<std::uint8_t> fnc1Byte) : bytes_(bytes), fnc1Byte_(fnc1Byte) {}

    [[nodiscard]] std::int32_t length() const noexcept { return static_cast<std::int32_t>(bytes_.size()); }
    [[nodiscard]] std::uint8_t byteAt(std::int32_t position) const noexcept {
        return static_cast<std::uint8_t>(bytes_[static_cast<std::size_t>(position)]);
    }
    [[nodiscard]] bool isFnc1(std::int32_t position) const noexcept { return fnc1Byte_ == byteAt(position); }
    [[nodiscard]] std::string_view bytesAt(std::int32_t position, std::int32_t length) const noexcept {
        return bytes_.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(length));
    }
    [[nodiscard]] Values valuesAt(Mode mode, std::int32_t position) const noexcept {
        return valuesOf(mode, byteAt(position), isFnc1(position));
    }
    [[nodiscard]] std::int32_t asciiCostAt(std::int32_t position) const noexcept {
        return isFnc1(position) || byteAt(position) < 128 ? 1 : 2;
    }
    [[nodiscard]] bool isDigitPairAt(std::int32_t position) const noexcept {
        return position + 1 < length() && isDigit(byteAt(position)) && isDigit(byteAt(position + 1)) &&
               !isFnc1(position) && !isFnc1(position + 1);
    }

private:
    std::string_view bytes_;
    std::optional<std::uint8_t> fnc1Byte_;
};

// The cheapest way to every (position, state): every step moves forward through the text
// except latches and unlatches, which change the state where it is, unlatches first.
class Search {
public:
    explicit Search(const DataText& text) : text_(text), reach_(static_cast<std::size_t>(text.length()) + 1) {
        reach_[0][asciiState].cost = 0;
        for (std::int32_t position = 0; position <= text_.length(); ++position) {
            unlatchAt(position);
            latchAt(position);
            if (position < text_.length()) {
                stepAsciiFrom(position);
                stepValuesFrom(position);
                stepBase256From(position);
            }
        }
    }

    [[nodiscard]] std::int32_t costAt(std::int32_t position, std::uint8_t state) const noexcept {
        return reach_[static_cast<std::size_t>(position)][state].cost;
    }
    [[nodiscard]] const DataText& text() const noexcept { return text_; }

    // The steps from the start to (position, state), first step first.
    [[nodiscard]] std::vector<Step> pathTo(std::int32_t position, std::uint8_t state) const {
        std::vector<Step> path;
        while (position != 0 || state != asciiState) {
            const Step& step = reach_[static_cast<std::size_t>(position)][state].step;
            path.push_back(step);
            position = step.position;
            state = step.from;
        }
        std::reverse(path.begin(), path.end());
        return path;
    }

private:
    void relax(std::int32_t position, std::uint8_t state, std::int32_t cost, const Step& step) noexcept {
        const bool outside = step.kind == StepKind::Value || step.kind == StepKind::Base256;
        const std::int32_t outsideAscii =
            reach_[static_cast<std::size_t>(step.position)][step.from].outsideAscii + (outside ? step.length : 0);
        Reach& reach = reach_[static_cast<std::size_t>(position)][state];
        // Then the way whose last step starts later, which pairs digits from the front.
        const bool better = cost != reach.cost               ? cost < reach.cost
                            : outsideAscii != reach.outsideAscii ? outsideAscii < reach.outsideAscii
                                                                 : step.position > reach.step.position;
        if (better) {
            reach = {cost, outsideAscii, step};
        }
    }

    void unlatchAt(std::int32_t position) noexcept {
        for (const Mode mode : packingModes) {
            const std::int32_t last = mode == Mode::Edifact ? valuesPerGroup(mode) - 1 : 0;
            for (std::int32_t waiting = 0; waiting <= last; ++waiting) {
                const auto state = static_cast<std::uint8_t>(firstStateOf(mode) + waiting);
                const std::int32_t cost = costAt(position, state);
                if (cost == unreached) {
                    continue;
                }
                const std::int32_t unlatch = mode == Mode::Edifact ? edifactCodewordsFor(waiting + 1) : 1;
                relax(position, asciiState, cost + unlatch, {position, 0, state, asciiState, StepKind::Unlatch});
            }
        }
    }

    void latchAt(std::int32_t position) noexcept {
        const std::int32_t cost = costAt(position, asciiState);
        if (cost == unreached) {
            return;
        }
        for (const Mode mode : packingModes) {
            relax(position, firstStateOf(mode), cost + 1,
                  {position, 0, asciiState, firstStateOf(mode), StepKind::Latch});
        }
    }

    void stepAsciiFrom(std::int32_t position) noexcept {
        const std::int32_t cost = costAt(position, asciiState);
        if (cost == unreached) {
            return;
        }
        relax(position + 1, asciiState, cost + text_.asciiCostAt(position),
              {position, 1, asciiState, asciiState, StepKind::Ascii});
        if (text_.isDigitPairAt(position)) {
            relax(position + 2, asciiState, cost + 1, {position, 2, asciiState, asciiState, StepKind::Ascii});
        }
    }

    void stepValuesFrom(std::int32_t position) noexcept {
        for (std::uint8_t state = c40State; state < stateCount; ++state) {
            const std::int32_t cost = costAt(position, state);
            const Mode mode = modeOf(state);
            const Values values = text_.valuesAt(mode, position);
            if (cost == unreached || values.count == 0) {
                continue;
            }
            const std::int32_t waiting = waitingIn(state) + values.count;
            const auto next = static_cast<std::uint8_t>(firstStateOf(mode) + waiting % valuesPerGroup(mode));
            relax(position + 1, next, cost + waiting / valuesPerGroup(mode) * codewordsPerGroup(mode),
                  {position, 1, state, next, StepKind::Value});
        }
    }

    void stepBase256From(std::int32_t position) noexcept {
        const std::int32_t cost = costAt(position, asciiState);
        if (cost == unreached) {
            return;
        }
        for (std::int32_t end = position + 1; end <= text_.length() && !text_.isFnc1(end - 1); ++end) {
            const std::int32_t field = end - position;
            if (field > longestBase256Field) {
                return;
            }
            const std::int32_t header = field <= shortBase256Field ? 2 : 3;
            relax(end, asciiState, cost + header + field, {position, field, asciiState, asciiState, StepKind::Base256});
        }
    }

    DataText text_;
    std::vector<std::array<Reach, stateCount>> reach_;
};

// The codewords as they are written, with the rules that depend on the room left.
class CodewordWriter {
public:
    explicit CodewordWriter(std::int32_t capacity) : capacity_(capacity) {}

    [[nodiscard]] std::int32_t remaining() const noexcept {
        return capacity_ - static_cast<std::int32_t>(codewords_.size());
    }

    void asciiByte(std::uint8_t c, bool isFnc1) {
        if (isFnc1) {
            codewords_.push_back(fnc1Codeword);
        } else if (c < 128) {
            codewords_.push_back(static_cast<std::uint8_t>(c + 1));
        } else {
            codewords_.push_back(upperShift);
            codewords_.push_back(static_cast<std::uint8_t>(c - 127));
        }
    }

    void digitPair(std::uint8_t tens, std::uint8_t units) {
        codewords_.push_back(static_cast<std::uint8_t>(firstDigitPair + (tens - '0') * 10 + (units - '0')));
    }

    void latch(Mode mode) {
        static constexpr std::array<std::uint8_t, 5> latches{0, latchC40, latchText, latchX12, latchEdifact};
        codewords_.push_back(latches[static_cast<std::size_t>(mode)]);
        mode_ = mode;
    }

    void values(const Values& values) {
        for (std::int32_t i = 0; i < values.count; ++i) {
            waiting_.push_back(values.value[static_cast<std::size_t>(i)]);
        }
        packWholeGroups();
    }

    // The decoder returns to ASCII by itself where a group would start with too little
    // room left for one (one codeword in C40, Text and X12, two in EDIFACT): an unlatch
    // there would be read as ASCII.
    void unlatch() {
        if (isTriples(mode_)) {
            if (remaining() != 1) {
                codewords_.push_back(unlatchCodeword);
            }
        } else if (!waiting_.empty() || remaining() > 2) {
            waiting_.push_back(edifactUnlatch);
            packEdifact();
        }
        mode_ = Mode::Ascii;
    }

    // untilSymbolEnd: the length 0 that stands for the rest of the symbol, one codeword
    // where a long field's length takes two.
    void base256(std::string_view field, bool untilSymbolEnd = false) {
        codewords_.push_back(latchBase256);
        const auto length = static_cast<std::int32_t>(field.size());
        if (untilSymbolEnd) {
            randomised255(0);
        } else if (length <= shortBase256Field) {
            randomised255(length);
        } else {
            randomised255(length / 250 + shortBase256Field);
            randomised255(length % 250);
        }
        for (const char c : field) {
            randomised255(static_cast<std::uint8_t>(c));
        }
    }

    [[nodiscard]] Mode mode() const noexcept { return mode_; }

    // Pads to the capacity: the first pad as it is, the others scrambled by position.
    [[nodiscard]] std::vector<std::uint8_t> finish() {
        if (remaining() > 0) {
            codewords_.push_back(padCodeword);
        }
        while (remaining() > 0) {
            const std::int32_t position = static_cast<std::int32_t>(codewords_.size()) + 1;
            std::int32_t pad = padCodeword + (149 * position) % 253 + 1;
            if (pad > 254) {
                pad -= 254;
            }
            codewords_.push_back(static_cast<std::uint8_t>(pad));
        }
        return remaining() == 0 ? std::move(codewords_) : std::vector<std::uint8_t>{};
    }

private:
    void randomised255(std::int32_t value) {
        const std::int32_t position = static_cast<std::int32_t>(codewords_.size()) + 1;
        codewords_.push_back(static_cast<std::uint8_t>((value + (149 * position) % 255 + 1) % 256));
    }

    void packWholeGroups() {
        const auto group = static_cast<std::size_t>(valuesPerGroup(mode_));
        while (waiting_.size() >= group) {
            if (mode_ == Mode::Edifact) {
                packEdifact();
            } else {
                const std::int32_t packed = 1600 * waiting_[0] + 40 * waiting_[1] + waiting_[2] + 1;
                codewords_.push_back(static_cast<std::uint8_t>(packed / 256));
                codewords_.push_back(static_cast<std::uint8_t>(packed % 256));
                waiting_.erase(waiting_.begin(), waiting_.begin() + 3);
            }
        }
    }

    // Up to four waiting six-bit values, most significant bit first, the last codeword
    // filled with zero bits.
    void packEdifact() {
        const std::size_t count = std::min<std::size_t>(waiting_.size(), 4);
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            bits = (bits << 6) | (i < count ? waiting_[i] : 0U);
        }
        const std::int32_t codewords = edifactCodewordsFor(static_cast<std::int32_t>(count));
        for (std::int32_t i = 0; i < codewords; ++i) {
            codewords_.push_back(static_cast<std::uint8_t>(bits >> (16 - 8 * i)));
        }
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(count));
    }

    std::int32_t capacity_;
    std::vector<std::uint8_t> codewords_;
    std::vector<std::uint8_t> waiting_;
    Mode mode_ = Mode::Ascii;
};

// Codewords of the last characters in ASCII from position on.
std::int32_t asciiTailCost(const DataText& text, std::int32_t position) noexcept {
    if (text.isDigitPairAt(position) && position + 2 == text.length()) {
        return 1;
    }
    std::int32_t cost = 0;
    for (std::int32_t i = position; i < text.length(); ++i) {
        cost += text.asciiCostAt(i);
    }
    return cost;
}

// The codewords an ending adds after its state, the symbol's pads apart.
std::int32_t codewordsOfEnding(const DataText& text, std::int32_t position, std::uint8_t state, Ending ending) noexcept {
    switch (ending) {
        case Ending::Plain:
            return modeOf(state) == Mode::Edifact && waitingIn(state) > 0 ? edifactCodewordsFor(waitingIn(state) + 1)
                                                                           : 0;
        case Ending::EdifactTailInAscii: return asciiTailCost(text, position);
        case Ending::Base256ToSymbolEnd: return 2 + text.length() - position;
    }
    return 0;
}

// Where a Base 256 field that runs to the end of the symbol saves the most: it only
// saves the second length codeword of a long field, so the field is longer than
// shortBase256Field, and holds no FNC1.
std::optional<std::int32_t> cheapestBase256ToEnd(const Search& search) noexcept {
    const DataText& text = search.text();
    std::optional<std::int32_t> cheapest;
    std::int32_t lowest = unreached;
    for (std::int32_t start = text.length() - 1; start >= 0 && !text.isFnc1(start); --start) {
        const std::int32_t cost = search.costAt(start, asciiState);
        const bool isLong = text.length() - start > shortBase256Field;
        if (isLong && cost != unreached && cost + text.length() - start < lowest) {
            lowest = cost + text.length() - start;
            cheapest = start;
        }
    }
    return cheapest;
}

// The ways the data can end: in any state at the end (a C40, Text or X12 triple only
// when complete; a character left over costs no more in ASCII before the latch than
// after the triples), the last one or two characters after EDIFACT in ASCII where the
// decoder returns to ASCII by itself, and a long Base 256 field to the end.
std::vector<Candidate> candidatesOf(const Search& search) {
    const DataText& text = search.text();
    std::vector<Candidate> candidates;
    const std::int32_t end = text.length();
    const auto add = [&](std::int32_t position, std::uint8_t state, Ending ending) {
        const std::int32_t cost = position >= 0 ? search.costAt(position, state) : unreached;
        if (cost != unreached) {
            const std::int32_t tail = codewordsOfEnding(text, position, state, ending);
            candidates.push_back({position, state, ending, cost, tail, search.pathTo(position, state)});
        }
    };
    for (std::uint8_t state = 0; state < stateCount; ++state) {
        if (!isTriples(modeOf(state)) || waitingIn(state) == 0) {
            add(end, state, Ending::Plain);
        }
    }
    add(end - 1, edifactState, Ending::EdifactTailInAscii);
    add(end - 2, edifactState, Ending::EdifactTailInAscii);
    if (const std::optional<std::int32_t> start = cheapestBase256ToEnd(search)) {
        add(*start, asciiState, Ending::Base256ToSymbolEnd);
    }
    return candidates;
}

bool fitsIn(const Candidate& candidate, std::int32_t capacity) noexcept {
    const std::int32_t room = capacity - candidate.cost;
    switch (candidate.ending) {
        case Ending::Plain:
            // A partial EDIFACT group needs room for a whole group where it starts.
            return modeOf(candidate.state) == Mode::Edifact && waitingIn(candidate.state) > 0 ? room >= 3 : room >= 0;
        case Ending::EdifactTailInAscii: return candidate.tail <= room && room <= 2;
        case Ending::Base256ToSymbolEnd: return room == candidate.tail;
    }
    return false;
}

void writeStep(const DataText& text, const Step& step, CodewordWriter& writer) {
    switch (step.kind) {
        case StepKind::Ascii:
            if (step.length == 2) {
                writer.digitPair(text.byteAt(step.position), text.byteAt(step.position + 1));
            } else {
                writer.asciiByte(text.byteAt(step.position), text.isFnc1(step.position));
            }
            return;
        case StepKind::Latch: writer.latch(modeOf(step.to)); return;
        case StepKind::Unlatch: writer.unlatch(); return;
        case StepKind::Value: writer.values(text.valuesAt(writer.mode(), step.position)); return;
        case StepKind::Base256: writer.base256(text.bytesAt(step.position, step.length)); return;
    }
}

void writeEnding(const DataText& text, const Candidate& candidate, CodewordWriter& writer) {
    switch (candidate.ending) {
        case Ending::Plain:
            if (writer.mode() != Mode::Ascii && (writer.remaining() > 0 || waitingIn(candidate.state) > 0)) {
                writer.unlatch();
            }
            return;
        case Ending::EdifactTailInAscii:
            if (text.isDigitPairAt(candidate.position) && candidate.position + 2 == text.length()) {
                writer.digitPair(text.byteAt(candidate.position), text.byteAt(candidate.position + 1));
                return;
            }
            for (std::int32_t i = candidate.position; i < text.length(); ++i) {
                writer.asciiByte(text.byteAt(i), text.isFnc1(i));
            }
            return;
        case Ending::Base256ToSymbolEnd:
            writer.base256(text.bytesAt(candidate.position, text.length() - candidate.position), true);
            return;
    }
}

}  // namespace

DataMatrixEncodation::DataMatrixEncodation(std::string_view bytes, std::optional<std::uint8_t> fnc1Byte,
                                           std::vector<Candidate> candidates)
    : bytes_(bytes), fnc1Byte_(fnc1Byte), candidates_(std::move(candidates)) {}

std::optional<DataMatrixEncodation> DataMatrixEncodation::of(std::string_view bytes,
                                                             std::optional<std::uint8_t> fnc1Byte) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    std::vector<Candidate> candidates = candidatesOf(Search(DataText(bytes, fnc1Byte)));
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.cost + a.tail < b.cost + b.tail; });
    return DataMatrixEncodation(bytes, fnc1Byte, std::move(candidates));
}

const DataMatrixEncodation::Candidate* DataMatrixEncodation::candidateFor(std::int32_t capacity) const noexcept {
    const auto found = std::find_if(candidates_.begin(), candidates_.end(),
                                    [capacity](const Candidate& candidate) { return fitsIn(candidate, capacity); });
    return found == candidates_.end() ? nullptr : &*found;
}

bool DataMatrixEncodation::fits(std::int32_t capacity) const noexcept { return candidateFor(capacity) != nullptr; }

std::vector<std::uint8_t> DataMatrixEncodation::codewords(std::int32_t capacity) const {
    const Candidate* candidate = candidateFor(capacity);
    if (candidate == nullptr) {
        return {};
    }
    const DataText text(bytes_, fnc1Byte_);
    CodewordWriter writer(capacity);
    for (const Step& step : candidate->path) {
        writeStep(text, step, writer);
    }
    writeEnding(text, *candidate, writer);
    return writer.finish();
}

}  // namespace barcode
