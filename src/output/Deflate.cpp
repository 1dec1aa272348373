#include "output/Deflate.h"

#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace barcode {
namespace {

static_assert(std::endian::native == std::endian::little, "bits are stored as little-endian words");

// Matches shorter than three bytes do not exist; four-byte hashes find the rest.
constexpr std::size_t minimumMatch = 3;
constexpr std::size_t hashedBytes = 3;
// Hash tables of 2^10 to 2^15 entries: about one entry for every sixteen bytes of the
// stream. A label of 40 KB, most of it repeated rows, hashes a few thousand bytes: its
// file comes out as small as with twice the entries, which touch 11 more fresh pages.
constexpr unsigned fewestHashBits = 10;
constexpr unsigned mostHashBits = 15;
constexpr std::size_t windowMask = RowDeflater::windowBytes - 1;
// A copy from the row above this long is taken without a search; a copy this long
// ends the search; positions inside a copy longer than insertedMatch are not hashed.
// Measured on labels (EAN-13, Code 39, QR Code): eight chain steps instead of four, or
// hashing inside copies of up to eight bytes, save under 1% of the bytes for 4% more
// time each; searching even after a good copy from above saves 0.5% for 2%.
constexpr std::size_t goodMatch = 8;
constexpr std::size_t niceMatch = 64;
constexpr std::size_t insertedMatch = 4;
constexpr unsigned chainSteps = 4;
// A three-byte copy from far away costs more bits than the three bytes.
constexpr std::size_t shortMatchReach = 4096;

// The window holds the last windowBytes of the stream and as much again of new bytes;
// comparisons read eight bytes at a time and may look a word past the end.
constexpr std::size_t windowCapacity = 2 * RowDeflater::windowBytes;
constexpr std::size_t windowSlack = RowDeflater::maximumMatch + 8;

constexpr unsigned maximumCodeBits = 15;
constexpr unsigned maximumCodeLengthBits = 7;
constexpr std::size_t endOfBlock = 256;
constexpr std::size_t firstLengthSymbol = 257;
// Literal/length symbols a dynamic block may use (286 and 287 belong to no code).
constexpr std::size_t usedLiteralLengthSymbols = 286;
constexpr std::size_t codeLengthSymbols = 19;
constexpr std::size_t largestStoredBlock = 65535;

// CINFO 7 (a 32 KiB window), deflate, FLEVEL 1 (a fast compressor), no dictionary; the
// header read as a big-endian number is a multiple of 31.
constexpr std::uint8_t zlibMethod = 0x78;
constexpr std::uint8_t zlibFlags = 0x5E;
static_assert((zlibMethod * 256 + zlibFlags) % 31 == 0);

struct CodeRange {
    std::uint16_t base;
    std::uint8_t extraBits;
};

// Lengths 3 to 258 as symbols 257 to 285, and distances 1 to 32768 as symbols 0 to 29.
constexpr std::array<CodeRange, 29> lengthRanges = {{
    {3, 0},   {4, 0},   {5, 0},   {6, 0},   {7, 0},   {8, 0},   {9, 0},   {10, 0},  {11, 1},  {13, 1},
    {15, 1},  {17, 1},  {19, 2},  {23, 2},  {27, 2},  {31, 2},  {35, 3},  {43, 3},  {51, 3},  {59, 3},
    {67, 4},  {83, 4},  {99, 4},  {115, 4}, {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0},
}};
constexpr std::array<CodeRange, RowDeflater::distanceSymbols> distanceRanges = {{
    {1, 0},     {2, 0},     {3, 0},     {4, 0},     {5, 1},     {7, 1},     {9, 2},     {13, 2},
    {17, 3},    {25, 3},    {33, 4},    {49, 4},    {65, 5},    {97, 5},    {129, 6},   {193, 6},
    {257, 7},   {385, 7},   {513, 8},   {769, 8},   {1025, 9},  {1537, 9},  {2049, 10}, {3073, 10},
    {4097, 11}, {6145, 11}, {8193, 12}, {12289, 12}, {16385, 13}, {24577, 13},
}};

// The index into lengthRanges of every length; 258 has a symbol of its own, although
// the symbol before it could state it too.
constexpr std::array<std::uint8_t, RowDeflater::maximumMatch + 1> lengthCodes = [] {
    std::array<std::uint8_t, RowDeflater::maximumMatch + 1> codes{};
    for (std::size_t code = 0; code < lengthRanges.size(); ++code) {
        const std::size_t first = lengthRanges[code].base;
        const std::size_t end = std::min(first + (std::size_t{1} << lengthRanges[code].extraBits), codes.size());
        for (std::size_t length = first; length < end; ++length) {
            codes[length] = static_cast<std::uint8_t>(code);
        }
    }
    return codes;
}();

// Distances double with every second symbol from the fifth on: the symbol is twice the
// position of the highest bit of distance - 1, plus the bit below it.
constexpr std::size_t distanceCode(std::size_t distance) noexcept {
    const std::size_t offset = distance - 1;
    if (offset < 4) {
        return offset;
    }
    const auto highBit = static_cast<std::size_t>(std::bit_width(offset) - 1);
    return 2 * highBit + ((offset >> (highBit - 1)) & 1);
}
static_assert(distanceCode(5) == 4 && distanceCode(8) == 5 && distanceCode(24577) == 29 &&
              distanceCode(32768) == 29 && distanceCode(24576) == 28);

// A prefix code: each symbol's length in bits and its code, bit-reversed because
// deflate sends the first bit of a code in the lowest bit.
template <std::size_t N>
struct PrefixCode {
    std::array<std::uint8_t, N> lengths{};
    std::array<std::uint16_t, N> codes{};
};

constexpr std::array<std::uint8_t, 256> reversedBytes = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            table[byte] = static_cast<std::uint8_t>(table[byte] | ((byte >> bit) & 1) << (7 - bit));
        }
    }
    return table;
}();

constexpr std::uint16_t reversed(std::uint32_t code, unsigned length) noexcept {
    const std::uint32_t both = std::uint32_t{reversedBytes[code & 0xFF]} << 8 | reversedBytes[(code >> 8) & 0xFF];
    return static_cast<std::uint16_t>(both >> (16 - length));
}

// The canonical code for the lengths: shorter codes first, and within one length in
// symbol order.
template <std::size_t N>
constexpr void assignCodes(PrefixCode<N>& code) noexcept {
    std::array<std::uint32_t, maximumCodeBits + 2> perLength{};
    for (const std::uint8_t length : code.lengths) {
        ++perLength[length];
    }
    perLength[0] = 0;
    std::array<std::uint32_t, maximumCodeBits + 2> next{};
    for (unsigned length = 1; length <= maximumCodeBits; ++length) {
        next[length] = (next[length - 1] + perLength[length - 1]) << 1;
    }
    for (std::size_t symbol = 0; symbol < N; ++symbol) {
        const unsigned length = code.lengths[symbol];
        if (length != 0) {
            code.codes[symbol] = reversed(next[length]++, length);
        }
    }
}

constexpr PrefixCode<RowDeflater::literalLengthSymbols> fixedLiteralCode = [] {
    PrefixCode<RowDeflater::literalLengthSymbols> code;
    for (std::size_t symbol = 0; symbol < code.lengths.size(); ++symbol) {
        code.lengths[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
    }
    assignCodes(code);
    return code;
}();

constexpr PrefixCode<RowDeflater::distanceSymbols> fixedDistanceCode = [] {
    PrefixCode<RowDeflater::distanceSymbols> code;
    code.lengths.fill(5);
    assignCodes(code);
    return code;
}();

// Huffman's code for leaves sorted by weight, as the depth of each leaf: the two
// lightest nodes are joined again and again, and since joined nodes come out no lighter
// than the ones before, the leaves and the joined nodes are two queues already in order.
// Returns the greatest depth.
template <std::size_t N>
unsigned huffmanDepths(const std::uint32_t* weights, std::size_t n, std::uint8_t* depths) {
    std::array<std::uint32_t, 2 * N> nodeWeight;
    std::array<std::uint16_t, 2 * N> parent;
    std::array<std::uint16_t, 2 * N> depth;
    std::copy_n(weights, n, nodeWeight.begin());
    std::size_t leaf = 0;
    std::size_t joined = n;
    const std::size_t root = 2 * n - 2;
    for (std::size_t node = n; node <= root; ++node) {
        std::uint32_t sum = 0;
        for (int child = 0; child < 2; ++child) {
            const bool takeLeaf = leaf < n && (joined == node || nodeWeight[leaf] <= nodeWeight[joined]);
            const std::size_t lightest = takeLeaf ? leaf++ : joined++;
            sum += nodeWeight[lightest];
            parent[lightest] = static_cast<std::uint16_t>(node);
        }
        nodeWeight[node] = sum;
    }
    depth[root] = 0;
    unsigned deepest = 0;
    for (std::size_t node = root; node-- > 0;) {
        depth[node] = static_cast<std::uint16_t>(depth[parent[node]] + 1);
        deepest = std::max<unsigned>(deepest, depth[node]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        depths[i] = static_cast<std::uint8_t>(std::min<unsigned>(depth[i], 255));
    }
    return deepest;
}

// Order in which a dynamic block lists the lengths of the code-length code.
constexpr std::array<std::uint8_t, codeLengthSymbols> codeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

struct CodeLengthSymbol {
    std::uint8_t symbol;
    std::uint8_t extra;  // the repeat count's extra bits
};
constexpr std::array<std::uint8_t, codeLengthSymbols> codeLengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                              0, 0, 0, 0, 0, 0, 2, 3, 7};

// The code lengths of both codes as one sequence, runs of zeros and of repeated lengths
// shortened with symbols 16 to 18 (which may run from the one code into the other).
std::size_t runLengthCoded(const std::uint8_t* lengths, std::size_t count, CodeLengthSymbol* out) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < count;) {
        const std::uint8_t length = lengths[i];
        std::size_t run = 1;
        while (i + run < count && lengths[i + run] == length) {
            ++run;
        }
        i += run;
        if (length == 0) {
            for (; run >= 11; run -= std::min<std::size_t>(run, 138)) {
                out[written++] = {18, static_cast<std::uint8_t>(std::min<std::size_t>(run, 138) - 11)};
            }
            if (run >= 3) {
                out[written++] = {17, static_cast<std::uint8_t>(run - 3)};
                run = 0;
            }
        } else {
            out[written++] = {length, 0};
            --run;
            for (; run >= 3; run -= std::min<std::size_t>(run, 6)) {
                out[written++] = {16, static_cast<std::uint8_t>(std::min<std::size_t>(run, 6) - 3)};
            }
        }
        for (; run > 0; --run) {
            out[written++] = {length, 0};
        }
    }
    return written;
}

template <std::size_t N>
std::size_t usedSymbols(const std::array<std::uint8_t, N>& lengths, std::size_t atLeast) noexcept {
    std::size_t used = N;
    while (used > atLeast && lengths[used - 1] == 0) {
        --used;
    }
    return used;
}

template <std::size_t N>
std::uint64_t codedBits(const std::array<std::uint32_t, N>& counts, const std::array<std::uint8_t, N>& lengths) {
    std::uint64_t bits = 0;
    for (std::size_t symbol = 0; symbol < N; ++symbol) {
        bits += std::uint64_t{counts[symbol]} * lengths[symbol];
    }
    return bits;
}

// The header of a dynamic block, ready to be written, and what it costs.
struct DynamicCodes {
    PrefixCode<RowDeflater::literalLengthSymbols> literals;
    PrefixCode<RowDeflater::distanceSymbols> distances;
    PrefixCode<codeLengthSymbols> codeLengths;
    std::array<CodeLengthSymbol, usedLiteralLengthSymbols + RowDeflater::distanceSymbols> sequence;
    std::size_t sequenceSize = 0;
    std::size_t literalCount = 0;
    std::size_t distanceCount = 0;
    std::size_t codeLengthCount = 0;
    std::uint64_t headerBits = 0;
};

void buildDynamicCodes(const std::array<std::uint32_t, RowDeflater::literalLengthSymbols>& literalCounts,
                       const std::array<std::uint32_t, RowDeflater::distanceSymbols>& distanceCounts,
                       DynamicCodes& codes) {
    limitedCodeLengths(std::span(literalCounts).first(usedLiteralLengthSymbols), maximumCodeBits,
                       codes.literals.lengths);
    limitedCodeLengths(distanceCounts, maximumCodeBits, codes.distances.lengths);
    codes.literalCount = usedSymbols(codes.literals.lengths, firstLengthSymbol);
    codes.distanceCount = usedSymbols(codes.distances.lengths, 1);

    std::array<std::uint8_t, usedLiteralLengthSymbols + RowDeflater::distanceSymbols> allLengths{};
    std::copy_n(codes.literals.lengths.begin(), codes.literalCount, allLengths.begin());
    std::copy_n(codes.distances.lengths.begin(), codes.distanceCount, allLengths.begin() + static_cast<std::ptrdiff_t>(codes.literalCount));
    codes.sequenceSize =
        runLengthCoded(allLengths.data(), codes.literalCount + codes.distanceCount, codes.sequence.data());

    std::array<std::uint32_t, codeLengthSymbols> sequenceCounts{};
    std::uint64_t extraBits = 0;
    for (std::size_t i = 0; i < codes.sequenceSize; ++i) {
        ++sequenceCounts[codes.sequence[i].symbol];
        extraBits += codeLengthExtraBits[codes.sequence[i].symbol];
    }
    limitedCodeLengths(sequenceCounts, maximumCodeLengthBits, codes.codeLengths.lengths);
    codes.codeLengthCount = codeLengthSymbols;
    while (codes.codeLengthCount > 4 && codes.codeLengths.lengths[codeLengthOrder[codes.codeLengthCount - 1]] == 0) {
        --codes.codeLengthCount;
    }
    assignCodes(codes.literals);
    assignCodes(codes.distances);
    assignCodes(codes.codeLengths);
    codes.headerBits = 5 + 5 + 4 + 3 * codes.codeLengthCount + codedBits(sequenceCounts, codes.codeLengths.lengths) + extraBits;
}

// Adler-32 of data with checksum before followed by copies of a piece with checksum
// piece: each copy adds the piece's byte sum to the first half, and to the second the
// first half as it stood times the piece's length, plus the piece's own second half
// less its length.
std::uint32_t adlerAfterCopies(std::uint32_t before, std::uint32_t piece, std::size_t pieceBytes,
                               std::uint64_t copies) noexcept {
    constexpr std::uint64_t modulus = 65521;
    const std::uint64_t n = pieceBytes % modulus;
    const std::uint64_t k = copies % modulus;
    const std::uint64_t pairs = (copies * (copies - 1) / 2) % modulus;  // copies before each copy, summed
    const std::uint64_t beforeA = before & 0xFFFF;
    const std::uint64_t beforeB = before >> 16;
    const std::uint64_t sum = ((piece & 0xFFFF) + modulus - 1) % modulus;
    const std::uint64_t weighted = ((piece >> 16) + modulus - n) % modulus;
    const std::uint64_t a = (beforeA + k * sum) % modulus;
    const std::uint64_t b =
        (beforeB + (k * n % modulus) * beforeA + (n * sum % modulus) * pairs + k * weighted) % modulus;
    return static_cast<std::uint32_t>(b << 16 | a);
}

std::uint32_t adlerOf(std::span<const std::uint8_t> bytes) noexcept {
    return static_cast<std::uint32_t>(adler32_z(1, bytes.data(), bytes.size()));
}

// How many of the first limit bytes at current equal those at before, eight at a time.
inline std::size_t matchLength(const std::uint8_t* current, const std::uint8_t* before, std::size_t limit) noexcept {
    std::size_t length = 0;
    for (; length + 8 <= limit; length += 8) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, current + length, 8);
        std::memcpy(&b, before + length, 8);
        if (a != b) {
            return length + static_cast<std::size_t>(std::countr_zero(a ^ b)) / 8;
        }
    }
    while (length < limit && current[length] == before[length]) {
        ++length;
    }
    return length;
}

unsigned hashBitsFor(std::uint64_t expectedBytes) noexcept {
    if (expectedBytes == 0) {
        return mostHashBits;
    }
    const auto bits = static_cast<unsigned>(std::bit_width(expectedBytes / 16));
    return std::clamp(bits, fewestHashBits, mostHashBits);
}

}  // namespace

void* mapZeroedPages(std::size_t bytes) {
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return pages;
}

void unmapPages(void* pages, std::size_t bytes) noexcept { ::munmap(pages, bytes); }

// Huffman's code is optimal; when it needs longer codes than allowed, which takes counts
// as lopsided as Fibonacci numbers, the counts are flattened (halved, kept above zero)
// until it fits, which costs a little of the optimum and ends at worst with equal
// counts. A code with one symbol or none still gets two lengths of 1, so that every
// code is complete.
void limitedCodeLengths(std::span<const std::uint32_t> counts, unsigned maxBits, std::span<std::uint8_t> lengths) {
    constexpr std::size_t capacity = RowDeflater::literalLengthSymbols;
    struct Leaf {
        std::uint32_t count;
        std::uint16_t symbol;
    };
    std::array<Leaf, capacity> leaves;
    std::size_t n = 0;
    for (std::size_t symbol = 0; symbol < counts.size(); ++symbol) {
        if (counts[symbol] != 0) {
            leaves[n++] = {counts[symbol], static_cast<std::uint16_t>(symbol)};
        }
    }
    std::fill(lengths.begin(), lengths.end(), std::uint8_t{0});
    if (n < 2) {
        const std::size_t only = n == 1 ? leaves[0].symbol : 0;
        lengths[only] = 1;
        lengths[only == 0 ? 1 : 0] = 1;
        return;
    }
    std::sort(leaves.begin(), leaves.begin() + static_cast<std::ptrdiff_t>(n), [](const Leaf& a, const Leaf& b) {
        return a.count != b.count ? a.count < b.count : a.symbol < b.symbol;
    });
    std::array<std::uint32_t, capacity> weights;
    for (std::size_t i = 0; i < n; ++i) {
        weights[i] = leaves[i].count;
    }
    std::array<std::uint8_t, capacity> depths;
    while (huffmanDepths<capacity>(weights.data(), n, depths.data()) > maxBits) {
        for (std::size_t i = 0; i < n; ++i) {
            weights[i] = (weights[i] + 1) / 2;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        lengths[leaves[i].symbol] = depths[i];
    }
}

// Bits into bytes, the first bit in the lowest place, a 32-bit word at a time; the
// caller makes room first.
struct RowDeflater::BitPacker {
    std::uint64_t buffer;
    unsigned count;
    std::uint8_t* out;

    void put(std::uint32_t bits, unsigned length) noexcept {
        buffer |= std::uint64_t{bits} << count;
        count += length;
        if (count >= 32) {
            const auto word = static_cast<std::uint32_t>(buffer);
            std::memcpy(out, &word, sizeof word);
            out += sizeof word;
            buffer >>= 32;
            count -= 32;
        }
    }

    void alignToByte() noexcept {
        for (; count > 0; count = count > 8 ? count - 8 : 0) {
            *out++ = static_cast<std::uint8_t>(buffer);
            buffer >>= 8;
        }
        buffer = 0;
    }

    // After alignToByte only.
    void putByte(std::uint8_t byte) noexcept { *out++ = byte; }
};

RowDeflater::RowDeflater()
    : window_(windowCapacity + windowSlack),
      head_(std::size_t{1} << mostHashBits),
      previous_(windowBytes),
      symbols_(blockSymbols) {}

void RowDeflater::start(std::size_t rowBytes, Sink sink, std::uint64_t expectedBytes) {
    sink_ = std::move(sink);
    // Entries beyond the table left by a stream with a larger one go unread; those
    // inside it point at earlier streams, which lie outside this stream's window.
    hashBits_ = hashBitsFor(expectedBytes);
    rowBytes_ = std::max<std::size_t>(rowBytes, 1);
    lastRowAdler_ = 1;
    adler_ = 1;
    repeatedRows_ = 0;
    base_ += filled_;
    filled_ = 0;
    pendingRepeats_ = 0;
    symbolCount_ = 0;
    literalFrequencies_.fill(0);
    distanceFrequencies_.fill(0);
    blockStart_ = base_;
    blockBytes_ = 0;
    outUsed_ = 0;
    bitBuffer_ = 0;
    bitCount_ = 0;
    BitPacker bits = packer(16);
    bits.putByte(zlibMethod);
    bits.putByte(zlibFlags);
    keep(bits);
}

void RowDeflater::addRow(std::span<const std::uint8_t> row, bool repeatsLast) {
    if (row.empty()) {
        return;
    }
    if (repeatsLast && rowBytes_ <= windowBytes) {
        addRepeatedRow(row);
        return;
    }
    endRepeats();
    lastRowAdler_ = adlerOf(row);
    adler_ = adlerAfterCopies(adler_, lastRowAdler_, row.size(), 1);
    addNewBytes(row.data(), row.size());
}

void RowDeflater::finish() {
    endRepeats();
    writeBlock(true);
    BitPacker bits = packer(64);
    bits.alignToByte();
    for (int shift = 24; shift >= 0; shift -= 8) {
        bits.putByte(static_cast<std::uint8_t>(adler_ >> shift));
    }
    keep(bits);
    pass(0);
}

void RowDeflater::appendToWindow(const std::uint8_t* bytes, std::size_t count) {
    if (filled_ + count > windowCapacity) {
        slideWindow();
    }
    std::memcpy(window_.data() + filled_, bytes, count);
    filled_ += count;
}

// Keeps the last windowBytes, the farthest a copy may reach.
void RowDeflater::slideWindow() {
    const std::size_t dropped = filled_ - windowBytes;
    std::memmove(window_.data(), window_.data() + dropped, windowBytes);
    base_ += dropped;
    filled_ = windowBytes;
}

// The row is the one before it again: its bytes go into the window for later copies,
// and become copies from one row back as the run goes on. A run of repeated rows
// repeats with the row's period, so copies run across rows, each as long as deflate
// allows; a little is held back so that the last copy of the run is never shorter
// than three bytes.
void RowDeflater::addRepeatedRow(std::span<const std::uint8_t> row) {
    appendToWindow(row.data(), row.size());
    ++repeatedRows_;
    pendingRepeats_ += row.size();
    constexpr std::size_t heldBack = maximumMatch + minimumMatch;
    while (pendingRepeats_ >= heldBack) {
        addMatch(maximumMatch, rowBytes_);
        pendingRepeats_ -= maximumMatch;
    }
}

// Writes what is left of a run of repeated rows and adds the run to the checksum.
void RowDeflater::endRepeats() {
    if (repeatedRows_ == 0) {
        return;
    }
    adler_ = adlerAfterCopies(adler_, lastRowAdler_, rowBytes_, repeatedRows_);
    repeatedRows_ = 0;
    if (pendingRepeats_ > maximumMatch) {
        addMatch(pendingRepeats_ - minimumMatch, rowBytes_);
        addMatch(minimumMatch, rowBytes_);
    } else if (pendingRepeats_ >= minimumMatch) {
        addMatch(pendingRepeats_, rowBytes_);
    } else {
        for (std::size_t index = filled_ - pendingRepeats_; index < filled_; ++index) {
            addLiteral(window_[index]);
        }
    }
    pendingRepeats_ = 0;
}

void RowDeflater::addNewBytes(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
        const std::size_t piece = std::min(count - done, windowBytes);
        appendToWindow(bytes + done, piece);
        matchWindowBytes(filled_ - piece, filled_);
        done += piece;
    }
}

inline void RowDeflater::addLiteral(std::uint8_t byte) {
    symbols_[symbolCount_++] = {byte, 0};
    ++literalFrequencies_[byte];
    ++blockBytes_;
    if (symbolCount_ == blockSymbols) [[unlikely]] {
        writeBlock(false);
    }
}

inline void RowDeflater::addMatch(std::size_t length, std::size_t distance) {
    symbols_[symbolCount_++] = {static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)};
    ++literalFrequencies_[firstLengthSymbol + lengthCodes[length]];
    ++distanceFrequencies_[distanceCode(distance)];
    blockBytes_ += length;
    if (symbolCount_ == blockSymbols) [[unlikely]] {
        writeBlock(false);
    }
}

// Greedy matching. Most of a row that is not a repeat is still the row above it, so the
// copy from there is tried first and taken as it is when long enough; otherwise the
// hash chain is searched for a longer copy, and failing both the byte is a literal.
void RowDeflater::matchWindowBytes(std::size_t from, std::size_t to) {
    const std::uint8_t* const window = window_.data();
    const bool rowAboveReachable = rowBytes_ <= windowBytes;
    for (std::size_t at = from; at < to;) {
        const std::size_t limit = std::min(maximumMatch, to - at);
        std::size_t bestLength = 0;
        std::size_t bestDistance = 0;
        if (rowAboveReachable && at >= rowBytes_) {
            bestLength = matchLength(window + at, window + at - rowBytes_, limit);
            bestDistance = rowBytes_;
        }
        if (bestLength < goodMatch && limit >= hashedBytes) {
            const auto position = static_cast<std::uint32_t>(base_ + at);
            const std::size_t reach = std::min(windowBytes, at);
            std::uint32_t candidate = insertHash(at);
            const std::size_t enough = std::min(niceMatch, limit);
            for (unsigned step = 0; step < chainSteps && bestLength < enough; ++step) {
                const std::uint32_t distance = position - candidate;
                if (distance == 0 || distance > reach) {
                    break;
                }
                const std::uint8_t* earlier = window + at - distance;
                if (earlier[bestLength] == window[at + bestLength]) {
                    const std::size_t length = matchLength(window + at, earlier, limit);
                    if (length > bestLength) {
                        bestLength = length;
                        bestDistance = distance;
                    }
                }
                candidate = previous_[candidate & windowMask];
            }
        }
        const bool worthACopy =
            bestLength > minimumMatch || (bestLength == minimumMatch && bestDistance <= shortMatchReach);
        if (!worthACopy) {
            addLiteral(window[at]);
            ++at;
            continue;
        }
        addMatch(bestLength, bestDistance);
        if (bestLength <= insertedMatch) {
            for (std::size_t inside = at + 1; inside < at + bestLength && inside + hashedBytes <= to; ++inside) {
                insertHash(inside);
            }
        }
        at += bestLength;
    }
}

std::uint32_t RowDeflater::hashOf(const std::uint8_t* bytes) const noexcept {
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return ((word & 0xFFFFFF) * 0x9E3779B1u) >> (32 - hashBits_);
}

// Puts the position at the head of its chain; returns the position that was there.
std::uint32_t RowDeflater::insertHash(std::size_t index) noexcept {
    const auto position = static_cast<std::uint32_t>(base_ + index);
    std::uint32_t& head = head_[hashOf(window_.data() + index)];
    const std::uint32_t before = head;
    previous_[position & windowMask] = before;
    head = position;
    return before;
}


// Writes the block gathered so far in whichever of the three forms is shortest: codes
// built for it, the fixed codes, or its bytes as they are (when the window still holds
// them).
void RowDeflater::writeBlock(bool last) {
    literalFrequencies_[endOfBlock] = 1;
    std::uint64_t extraBits = 0;
    for (std::size_t code = 0; code < lengthRanges.size(); ++code) {
        extraBits += std::uint64_t{literalFrequencies_[firstLengthSymbol + code]} * lengthRanges[code].extraBits;
    }
    for (std::size_t code = 0; code < distanceSymbols; ++code) {
        extraBits += std::uint64_t{distanceFrequencies_[code]} * distanceRanges[code].extraBits;
    }
    DynamicCodes dynamic;
    buildDynamicCodes(literalFrequencies_, distanceFrequencies_, dynamic);
    const std::uint64_t dynamicBits = 3 + dynamic.headerBits +
                                      codedBits(literalFrequencies_, dynamic.literals.lengths) +
                                      codedBits(distanceFrequencies_, dynamic.distances.lengths) + extraBits;
    const std::uint64_t fixedBits = 3 + codedBits(literalFrequencies_, fixedLiteralCode.lengths) +
                                    codedBits(distanceFrequencies_, fixedDistanceCode.lengths) + extraBits;
    const std::uint64_t storedPieces =
        std::max<std::uint64_t>(1, (blockBytes_ + largestStoredBlock - 1) / largestStoredBlock);
    const std::uint64_t storedBits = storedPieces * (3 + 7 + 32) + 8 * std::uint64_t{blockBytes_};

    if (blockStart_ >= base_ && storedBits < std::min(dynamicBits, fixedBits)) {
        writeStored(last, storedBits);
    } else if (fixedBits <= dynamicBits) {
        BitPacker bits = packer(fixedBits);
        bits.put(last ? 0b011 : 0b010, 3);
        writeSymbols(bits, fixedLiteralCode, fixedDistanceCode);
        keep(bits);
    } else {
        BitPacker bits = packer(dynamicBits);
        bits.put(last ? 0b101 : 0b100, 3);
        bits.put(static_cast<std::uint32_t>(dynamic.literalCount - firstLengthSymbol), 5);
        bits.put(static_cast<std::uint32_t>(dynamic.distanceCount - 1), 5);
        bits.put(static_cast<std::uint32_t>(dynamic.codeLengthCount - 4), 4);
        for (std::size_t i = 0; i < dynamic.codeLengthCount; ++i) {
            bits.put(dynamic.codeLengths.lengths[codeLengthOrder[i]], 3);
        }
        for (std::size_t i = 0; i < dynamic.sequenceSize; ++i) {
            const CodeLengthSymbol entry = dynamic.sequence[i];
            bits.put(dynamic.codeLengths.codes[entry.symbol] | std::uint32_t{entry.extra}
                                                                   << dynamic.codeLengths.lengths[entry.symbol],
                     dynamic.codeLengths.lengths[entry.symbol] + codeLengthExtraBits[entry.symbol]);
        }
        writeSymbols(bits, dynamic.literals, dynamic.distances);
        keep(bits);
    }

    symbolCount_ = 0;
    literalFrequencies_.fill(0);
    distanceFrequencies_.fill(0);
    blockStart_ += blockBytes_;
    blockBytes_ = 0;
    pass(sinkBytes);
}

// The block's bytes from the window, in as many stored blocks as their size needs.
void RowDeflater::writeStored(bool last, std::uint64_t bits) {
    BitPacker packed = packer(bits);
    const std::uint8_t* bytes = window_.data() + (blockStart_ - base_);
    std::size_t left = blockBytes_;
    do {
        const std::size_t piece = std::min(left, largestStoredBlock);
        left -= piece;
        packed.put(last && left == 0 ? 1 : 0, 3);
        packed.alignToByte();
        const auto length = static_cast<std::uint16_t>(piece);
        for (const std::uint16_t word : {length, static_cast<std::uint16_t>(~length)}) {
            packed.putByte(static_cast<std::uint8_t>(word));
            packed.putByte(static_cast<std::uint8_t>(word >> 8));
        }
        std::memcpy(packed.out, bytes, piece);
        packed.out += piece;
        bytes += piece;
    } while (left > 0);
    keep(packed);
}

template <typename LiteralCode, typename DistanceCode>
void RowDeflater::writeSymbols(BitPacker& bits, const LiteralCode& literals, const DistanceCode& distances) const {
    for (std::size_t i = 0; i < symbolCount_; ++i) {
        const Symbol symbol = symbols_[i];
        if (symbol.distance == 0) {
            bits.put(literals.codes[symbol.lengthOrLiteral], literals.lengths[symbol.lengthOrLiteral]);
            continue;
        }
        const std::size_t lengthCode = lengthCodes[symbol.lengthOrLiteral];
        const std::size_t lengthSymbol = firstLengthSymbol + lengthCode;
        bits.put(literals.codes[lengthSymbol] |
                     static_cast<std::uint32_t>(symbol.lengthOrLiteral - lengthRanges[lengthCode].base)
                         << literals.lengths[lengthSymbol],
                 literals.lengths[lengthSymbol] + lengthRanges[lengthCode].extraBits);
        const std::size_t distanceSymbol = distanceCode(symbol.distance);
        bits.put(distances.codes[distanceSymbol] |
                     static_cast<std::uint32_t>(symbol.distance - distanceRanges[distanceSymbol].base)
                         << distances.lengths[distanceSymbol],
                 distances.lengths[distanceSymbol] + distanceRanges[distanceSymbol].extraBits);
    }
    bits.put(literals.codes[endOfBlock], literals.lengths[endOfBlock]);
}

// Room in the output for that many more bits, and a packer that writes there.
RowDeflater::BitPacker RowDeflater::packer(std::uint64_t bits) {
    const std::size_t needed = outUsed_ + static_cast<std::size_t>(bits / 8) + 16;
    if (out_.size() < needed) {
        out_.resize(std::max(needed, 2 * out_.size()));
    }
    return {bitBuffer_, bitCount_, out_.data() + outUsed_};
}

// Gives the whole bytes to the sink once there are atLeast of them.
void RowDeflater::pass(std::size_t atLeast) {
    if (outUsed_ >= atLeast) {
        sink_(std::span(out_.data(), outUsed_));
        outUsed_ = 0;
    }
}

void RowDeflater::keep(const BitPacker& bits) noexcept {
    bitBuffer_ = bits.buffer;
    bitCount_ = bits.count;
    outUsed_ = static_cast<std::size_t>(bits.out - out_.data());
}

}  // namespace barcode
