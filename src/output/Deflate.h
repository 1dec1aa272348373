#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <type_traits>
#include <vector>

namespace barcode {

// Compresses rows of an image into a zlib stream (a deflate stream between a two-byte
// header and the Adler-32 of the data). Images repeat whole rows far more often than
// anything else, so a row equal to the one before it is written as copies of that row
// without being searched, and its checksum comes from the row it repeats; other rows
// go through a general matcher. Memory stays the same whatever the size of the image:
// a 32 KiB window, hash chains over it and blocks of a bounded number of symbols.
//
// Fresh zeroed pages for bytes bytes; throws std::bad_alloc when there are none.
[[nodiscard]] void* mapZeroedPages(std::size_t bytes);
void unmapPages(void* pages, std::size_t bytes) noexcept;

// Zeroed storage whose pages the kernel hands out one by one as they are first touched.
// A label touches a small part of the encoder's buffers, and on a virtual machine each
// fresh page costs as much as thousands of instructions; calloc would clear the whole
// block itself whenever the allocator reuses memory for it.
template <typename T>
class ZeroedArray {
    static_assert(std::is_trivial_v<T>, "zero bytes are the value of every element");

public:
    explicit ZeroedArray(std::size_t count) : bytes_(count * sizeof(T)), elements_(mapZeroedPages(bytes_)) {}
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;
    ~ZeroedArray() { unmapPages(elements_, bytes_); }

    [[nodiscard]] T* data() const noexcept { return static_cast<T*>(elements_); }
    T& operator[](std::size_t index) const noexcept { return data()[index]; }

private:
    std::size_t bytes_;
    void* elements_;
};

// One encoder writes one stream at a time; start begins a new one and keeps the
// buffers of the last.
class RowDeflater {
public:
    RowDeflater();

    // Takes the compressed bytes as they come: at least sinkBytes at a time (a block
    // or more), and what is left at the end of the stream.
    using Sink = std::function<void(std::span<const std::uint8_t>)>;
    static constexpr std::size_t sinkBytes = std::size_t{1} << 16;

    // Begins a stream whose rows are rowBytes long (at least 1). expectedBytes, the
    // stream's length where known (0 where not), sizes the hash table the stream uses:
    // a small image then touches a small table.
    void start(std::size_t rowBytes, Sink sink, std::uint64_t expectedBytes = 0);

    // Appends the next row: rowBytes bytes, or fewer for the last row of the stream.
    // repeatsLast tells that the row is the one before it again, byte for byte, as the
    // caller knows without comparing them; such a row is written without being read
    // again, and its checksum comes from the row it repeats.
    void addRow(std::span<const std::uint8_t> row, bool repeatsLast);

    // Ends the stream: its last block and the checksum.
    void finish();

    // Literal/length symbols: 256 bytes, the end of a block, 29 lengths (and the two
    // that only the fixed code has).
    static constexpr std::size_t literalLengthSymbols = 288;
    static constexpr std::size_t distanceSymbols = 30;
    // Longest match and farthest distance deflate can state.
    static constexpr std::size_t maximumMatch = 258;
    static constexpr std::size_t windowBytes = 32768;
    // Symbols held before a block is written. Enough that the code tables at the head
    // of each block cost little, few enough that the buffer stays small.
    static constexpr std::size_t blockSymbols = 16384;

private:
    // A literal byte (distance 0) or a copy of length bytes from distance back.
    struct Symbol {
        std::uint16_t lengthOrLiteral;
        std::uint16_t distance;
    };

    struct BitPacker;

    void appendToWindow(const std::uint8_t* bytes, std::size_t count);
    void slideWindow();
    void addRepeatedRow(std::span<const std::uint8_t> row);
    void endRepeats();
    void addNewBytes(const std::uint8_t* bytes, std::size_t count);
    void matchWindowBytes(std::size_t from, std::size_t to);
    std::uint32_t insertHash(std::size_t index) noexcept;
    [[nodiscard]] std::uint32_t hashOf(const std::uint8_t* bytes) const noexcept;
    void addLiteral(std::uint8_t byte);
    void addMatch(std::size_t length, std::size_t distance);
    void writeBlock(bool last);
    void writeStored(bool last, std::uint64_t bits);
    template <typename LiteralCode, typename DistanceCode>
    void writeSymbols(BitPacker& bits, const LiteralCode& literals, const DistanceCode& distances) const;
    [[nodiscard]] BitPacker packer(std::uint64_t bits);
    void keep(const BitPacker& bits) noexcept;
    void pass(std::size_t atLeast);

    std::size_t rowBytes_ = 1;
    std::uint32_t lastRowAdler_ = 1;  // of the last row that was not a repeat
    std::uint32_t adler_ = 1;         // of the stream before the current run of repeats
    std::uint64_t repeatedRows_ = 0;

    // window_[0] is stream byte base_; filled_ bytes are held, at least the last
    // windowBytes of those seen, so that every distance deflate allows can be copied.
    ZeroedArray<std::uint8_t> window_;
    std::uint64_t base_ = 0;
    std::size_t filled_ = 0;

    // Hash chains of positions as 32-bit stream offsets. Nothing is cleared between
    // streams: a stale entry points before the window or at bytes that do not match,
    // and every candidate is checked byte by byte.
    ZeroedArray<std::uint32_t> head_;
    ZeroedArray<std::uint32_t> previous_;
    unsigned hashBits_ = 0;  // of this stream: head_ is used up to 2^hashBits_ entries

    // Bytes of repeated rows not yet written as copies.
    std::size_t pendingRepeats_ = 0;

    // The block being gathered: its symbols, their counts, and where its data began.
    ZeroedArray<Symbol> symbols_;
    std::size_t symbolCount_ = 0;
    std::array<std::uint32_t, literalLengthSymbols> literalFrequencies_{};
    std::array<std::uint32_t, distanceSymbols> distanceFrequencies_{};
    std::uint64_t blockStart_ = 0;
    std::size_t blockBytes_ = 0;

    // Whole bytes not yet given to the sink, and the bits of the byte being filled.
    Sink sink_;
    std::vector<std::uint8_t> out_;
    std::size_t outUsed_ = 0;
    std::uint64_t bitBuffer_ = 0;
    unsigned bitCount_ = 0;
};

// Lengths of a complete prefix code, none longer than maxBits, for symbols with the
// given counts: near the shortest total, 0 for a symbol that never occurs.
// lengths has room for as many as counts, of which there are 2 to literalLengthSymbols,
// and maxBits must allow a code of that many symbols.
void limitedCodeLengths(std::span<const std::uint32_t> counts, unsigned maxBits, std::span<std::uint8_t> lengths);

}  // namespace barcode
