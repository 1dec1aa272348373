/*
 * Turns data bytes into the bits of a QR Code's data. A search over the bytes finds the cheapest
 * mode for each one, neighbours of equal mode merge into segments, and each segment is then
 * written as mode, count and packed characters. The costs in the search must equal the bits the
 * append functions write, or the chosen split is no longer the shortest. The version matters only
 * through the width of the count fields.
 */
#include "symbologies/matrix/QrDataStream.h"

#include <array>
#include <limits>
#include <optional>
#include <string_view>

namespace barcode {

void QrBits::append(std::uint32_t value, std::int32_t count) {
    // Bits of value above count are dropped: 5 in 4 bits is stored as 0, 1, 0, 1.
    for (std::int32_t bit = count - 1; bit >= 0; --bit) {
        bits_.push_back(static_cast<std::uint8_t>((value >> bit) & 1U));
    }
}

std::vector<std::uint8_t> QrBits::bytes() const {
    // Rounds up to whole bytes: 12 bits give 2 bytes, the last four bits staying zero.
    std::vector<std::uint8_t> packed((bits_.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits_.size(); ++i) {
        packed[i / 8] = static_cast<std::uint8_t>(packed[i / 8] | (bits_[i] << (7 - i % 8)));
    }
    return packed;
}

namespace {

constexpr char fnc1Byte = '\x1d';
constexpr std::string_view alphanumericSet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
constexpr std::uint32_t fnc1FirstIndicator = 0b0101;

std::int32_t sizeClass(std::int32_t version) noexcept { return version <= 9 ? 0 : (version <= 26 ? 1 : 2); }

std::int32_t countBits(QrMode mode, std::int32_t version) noexcept {
    // Rows follow the order of QrMode and columns the size class, so a numeric count at version 10
    // takes 12 bits. Reordering the enum would break this table and the one in modeIndicator.
    constexpr std::array<std::array<std::int32_t, 3>, 3> widths{{{10, 12, 14}, {9, 11, 13}, {8, 16, 16}}};
    return widths[static_cast<std::size_t>(mode)][static_cast<std::size_t>(sizeClass(version))];
}

std::uint32_t modeIndicator(QrMode mode) noexcept {
    constexpr std::array<std::uint32_t, 3> indicators{0b0001, 0b0010, 0b0100};
    return indicators[static_cast<std::size_t>(mode)];
}

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

bool isAlphanumeric(char c, QrDataKind kind) noexcept {
    // The separator is accepted because appendAlphanumeric replaces it; the two functions must
    // treat it alike.
    if (kind == QrDataKind::Gs1 && (c == fnc1Byte || c == '%')) {
        return c == fnc1Byte;
    }
    return alphanumericSet.find(c) != std::string_view::npos;
}

// The search keeps, for each place in the data, the cheapest stream ending in each of
// these states: a mode and how many characters of its last incomplete group it holds.
// Whole groups cost the same whatever the split, so these costs are exact.
enum State : std::uint8_t { Numeric0, Numeric1, Numeric2, Alphanumeric0, Alphanumeric1, Byte0, stateCount };

QrMode modeOf(std::uint8_t state) noexcept {
    // The comparisons rely on State listing the numeric states first, then the alphanumeric ones,
    // then bytes.
    if (state <= Numeric2) {
        return QrMode::Numeric;
    }
    return state <= Alphanumeric1 ? QrMode::Alphanumeric : QrMode::Byte;
}

struct Step {
    std::uint8_t state = 0;
    std::int64_t bits = 0;
};

// One more digit, or alphanumeric character, after state in the same segment.
Step numericAfter(std::uint8_t state) noexcept {
    // One digit takes 4 bits, two take 7 and three take 10, so the steps cost 4, 3 and 3, and the
    // third returns to Numeric0.
    constexpr std::array<Step, 3> steps{{{Numeric1, 4}, {Numeric2, 3}, {Numeric0, 3}}};
    return steps[state - Numeric0];
}

Step alphanumericAfter(std::uint8_t state) noexcept {
    // A lone character takes 6 bits and a pair 11, so the second adds 5.
    return state == Alphanumeric0 ? Step{Alphanumeric1, 6} : Step{Alphanumeric0, 5};
}

// The first state of mode's segment holding c, and the bits it took with its header;
// nothing when c has no place in mode.
std::optional<Step> extend(std::uint8_t from, QrMode mode, char c, QrDataKind kind, std::int32_t version) noexcept {
    // Staying in a mode costs no new header. The test against stateCount must come first, since
    // modeOf would take that value for bytes and the first byte segment would get its header free.
    // A first digit at version 1 costs 4 + 10 + 4 = 18 bits and leads to Numeric1.
    const bool continues = from != stateCount && modeOf(from) == mode;
    Step step{continues ? from : static_cast<std::uint8_t>(mode == QrMode::Numeric        ? Numeric0
                                                           : mode == QrMode::Alphanumeric ? Alphanumeric0
                                                                                          : Byte0),
              continues ? 0 : 4 + countBits(mode, version)};
    switch (mode) {
        case QrMode::Numeric: {
            if (!isDigit(c)) {
                return std::nullopt;
            }
            const Step digit = numericAfter(step.state);
            return Step{digit.state, step.bits + digit.bits};
        }
        case QrMode::Alphanumeric: {
            if (!isAlphanumeric(c, kind)) {
                return std::nullopt;
            }
            const Step character = alphanumericAfter(step.state);
            return Step{character.state, step.bits + character.bits};
        }
        case QrMode::Byte: return Step{Byte0, step.bits + 8};
    }
    return std::nullopt;
}

constexpr std::int64_t unreachable = std::numeric_limits<std::int64_t>::max();
constexpr std::array<QrMode, 3> modes{QrMode::Numeric, QrMode::Alphanumeric, QrMode::Byte};

// The mode of each byte of the data on the shortest stream.
std::vector<QrMode> cheapestModes(std::string_view data, QrDataKind kind, std::int32_t version) {
    // Costs are kept for the latest byte only, while cameFrom keeps the predecessor for every byte
    // so the path can be traced back. For "A1" at version 1, one alphanumeric segment costs 4 + 9
    // + 11 = 24 bits and one byte segment 4 + 8 + 16 = 28, so both characters become alphanumeric.
    std::array<std::int64_t, stateCount> cost{};
    cost.fill(unreachable);
    std::vector<std::array<std::uint8_t, stateCount>> cameFrom(data.size());
    constexpr std::uint8_t noSegment = stateCount;  // before the first byte
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::array<std::int64_t, stateCount> next{};
        next.fill(unreachable);
        const auto consider = [&](std::uint8_t from, std::int64_t fromCost) {
            for (const QrMode mode : modes) {
                const std::optional<Step> step = extend(from, mode, data[i], kind, version);
                if (step && fromCost + step->bits < next[step->state]) {
                    next[step->state] = fromCost + step->bits;
                    cameFrom[i][step->state] = from;
                }
            }
        };
        if (i == 0) {
            consider(noSegment, 0);
        } else {
            for (std::uint8_t from = 0; from < stateCount; ++from) {
                // An unreachable state must be skipped, because adding bits to the maximum value
                // would overflow.
                if (cost[from] != unreachable) {
                    consider(from, cost[from]);
                }
            }
        }
        cost = next;
    }
    // Byte mode takes any character, so data that is not empty leaves at least one state with a
    // real cost.
    std::uint8_t state = 0;
    for (std::uint8_t candidate = 1; candidate < stateCount; ++candidate) {
        if (cost[candidate] < cost[state]) {
            state = candidate;
        }
    }
    std::vector<QrMode> chosen(data.size());
    // Walks from the last byte to the first: the state after byte i gives its mode, then cameFrom
    // gives the state before it. Empty data skips the loop.
    for (std::size_t i = data.size(); i-- > 0;) {
        chosen[i] = modeOf(state);
        state = cameFrom[i][state];
    }
    return chosen;
}

std::uint32_t alphanumericValue(char c) noexcept {
    // Holds only for characters isAlphanumeric accepts, with the separator already replaced; for
    // others find returns npos, which is no value.
    return static_cast<std::uint32_t>(alphanumericSet.find(c));
}

void appendNumeric(QrBits& bits, std::string_view digits) {
    for (std::size_t i = 0; i < digits.size(); i += 3) {
        const std::string_view group = digits.substr(i, 3);
        std::uint32_t value = 0;
        for (const char digit : group) {
            value = value * 10 + static_cast<std::uint32_t>(digit - '0');
        }
        // Groups of 3, 2 and 1 digits take 10, 7 and 4 bits: "12345" becomes 123 in 10 bits and 45
        // in 7. The fixed width also preserves leading zeros.
        bits.append(value, static_cast<std::int32_t>(group.size()) * 3 + 1);
    }
}

void appendAlphanumeric(QrBits& bits, std::string_view text, QrDataKind kind) {
    std::vector<std::uint32_t> values;
    for (const char c : text) {
        values.push_back(alphanumericValue(kind == QrDataKind::Gs1 && c == fnc1Byte ? '%' : c));
    }
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        // The largest pair, 44 * 45 + 44 = 2024, fits 11 bits; "AB" gives 10 * 45 + 11 = 461.
        bits.append(values[i] * 45 + values[i + 1], 11);
    }
    if (values.size() % 2 == 1) {
        bits.append(values.back(), 6);
    }
}

void appendBytes(QrBits& bits, std::string_view bytes) {
    for (const char byte : bytes) {
        bits.append(static_cast<unsigned char>(byte), 8);
    }
}

}  // namespace

std::vector<QrSegment> shortestSegments(std::string_view data, QrDataKind kind, std::int32_t version) {
    const std::vector<QrMode> chosen = cheapestModes(data, kind, version);
    std::vector<QrSegment> segments;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        // Merging neighbours of equal mode matches the search, which charges a header only where
        // the mode changes.
        if (segments.empty() || segments.back().mode != chosen[i]) {
            segments.push_back({chosen[i], i, 0});
        }
        ++segments.back().length;
    }
    return segments;
}

QrBits dataBitStream(std::string_view data, QrDataKind kind, std::int32_t version) {
    QrBits bits;
    if (kind == QrDataKind::Gs1) {
        // These four bits come before the first segment and are left out of the search, as they
        // cost the same for every split.
        bits.append(fnc1FirstIndicator, 4);
    }
    // A segment too long for its count field is longer than the largest version of the
    // size class holds, so such a stream is never drawn, whatever its count says.
    for (const QrSegment& segment : shortestSegments(data, kind, version)) {
        const std::string_view part = data.substr(segment.begin, segment.length);
        bits.append(modeIndicator(segment.mode), 4);
        // The count is of characters, not bits, and its width must come from the same version the
        // search used.
        bits.append(static_cast<std::uint32_t>(segment.length), countBits(segment.mode, version));
        switch (segment.mode) {
            case QrMode::Numeric: appendNumeric(bits, part); break;
            case QrMode::Alphanumeric: appendAlphanumeric(bits, part, kind); break;
            case QrMode::Byte: appendBytes(bits, part); break;
        }
    }
    return bits;
}

}  // namespace barcode
