#include "output/PngWriter.h"

#include <zlib.h>

#include <array>
#include <bit>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace barcode {
namespace {

// Pixels are ColorRef | 0xFF000000, which is R, G, B, A in memory only on a
// little-endian machine; the channel masks below and RGBA rows written as stored rely
// on it.
static_assert(std::endian::native == std::endian::little, "pixels are read as R, G, B, A bytes");

constexpr std::uint8_t red(std::uint32_t pixel) noexcept { return static_cast<std::uint8_t>(pixel); }
constexpr std::uint8_t green(std::uint32_t pixel) noexcept { return static_cast<std::uint8_t>(pixel >> 8); }
constexpr std::uint8_t blue(std::uint32_t pixel) noexcept { return static_cast<std::uint8_t>(pixel >> 16); }
constexpr std::uint8_t alpha(std::uint32_t pixel) noexcept { return static_cast<std::uint8_t>(pixel >> 24); }
constexpr bool isOpaque(std::uint32_t pixel) noexcept { return alpha(pixel) == 0xFF; }
// Red equals green and green equals blue.
constexpr bool isGrey(std::uint32_t pixel) noexcept { return ((pixel ^ (pixel >> 8)) & 0xFFFF) == 0; }

bool sameRows(const std::uint32_t* a, const std::uint32_t* b, std::int32_t width) noexcept {
    return std::memcmp(a, b, static_cast<std::size_t>(width) * sizeof(std::uint32_t)) == 0;
}

// The distinct pixel values of an image, up to the 256 a palette holds, each with its
// palette index. Open addressing in four times as many slots keeps probes short.
class ColourTable {
public:
    static constexpr std::size_t capacity = 256;

    enum class Added { Already, New, Full };

    ColourTable() noexcept { slotIndex_.fill(emptySlot); }

    Added add(std::uint32_t pixel) noexcept {
        std::size_t slot = slotOf(pixel);
        while (slotIndex_[slot] != emptySlot) {
            if (slotPixel_[slot] == pixel) {
                return Added::Already;
            }
            slot = (slot + 1) % slotCount;
        }
        if (size_ == capacity) {
            return Added::Full;
        }
        slotPixel_[slot] = pixel;
        slotIndex_[slot] = static_cast<std::int16_t>(size_);
        colours_[size_++] = pixel;
        return Added::New;
    }

    // pixel must have been added.
    [[nodiscard]] std::uint8_t indexOf(std::uint32_t pixel) const noexcept {
        return static_cast<std::uint8_t>(slotIndex_[slotHolding(pixel)]);
    }

    // Renumbers the colours so that the translucent ones come first, which lets the
    // transparency chunk stop after them.
    void putTranslucentFirst() noexcept {
        std::array<std::uint32_t, capacity> ordered{};
        std::size_t next = 0;
        for (const bool translucent : {true, false}) {
            for (std::size_t index = 0; index < size_; ++index) {
                if (isOpaque(colours_[index]) != translucent) {
                    ordered[next++] = colours_[index];
                }
            }
        }
        colours_ = ordered;
        for (std::size_t index = 0; index < size_; ++index) {
            slotIndex_[slotHolding(colours_[index])] = static_cast<std::int16_t>(index);
        }
    }

    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] std::uint32_t colour(std::size_t index) const noexcept { return colours_[index]; }

private:
    static constexpr std::size_t slotCount = 4 * capacity;
    static constexpr std::int16_t emptySlot = -1;

    // Fibonacci hashing: the top bits of the product mix every bit of the pixel.
    static std::size_t slotOf(std::uint32_t pixel) noexcept {
        constexpr int slotBits = std::countr_zero(slotCount);
        return (pixel * 0x9E3779B1u) >> (32 - slotBits);
    }

    // pixel must have been added.
    [[nodiscard]] std::size_t slotHolding(std::uint32_t pixel) const noexcept {
        std::size_t slot = slotOf(pixel);
        while (slotPixel_[slot] != pixel || slotIndex_[slot] == emptySlot) {
            slot = (slot + 1) % slotCount;
        }
        return slot;
    }

    std::array<std::uint32_t, slotCount> slotPixel_{};
    std::array<std::int16_t, slotCount> slotIndex_{};
    std::array<std::uint32_t, capacity> colours_{};
    std::size_t size_ = 0;
};

// What one pass over the pixels learns about them.
struct PixelSummary {
    ColourTable colours;
    bool tooManyColours = false;  // more than a palette holds; colours is then incomplete
    bool grey = true;
    bool opaque = true;

    void note(std::uint32_t pixel) noexcept {
        grey = grey && isGrey(pixel);
        opaque = opaque && isOpaque(pixel);
    }
    // Nothing later pixels show can change the colour type.
    [[nodiscard]] bool settled() const noexcept { return tooManyColours && !grey && !opaque; }

    void see(std::uint32_t pixel) noexcept {
        if (tooManyColours) {
            note(pixel);
            return;
        }
        switch (colours.add(pixel)) {
            case ColourTable::Added::Already: return;
            case ColourTable::Added::Full: tooManyColours = true; break;
            case ColourTable::Added::New: break;
        }
        note(pixel);
    }
};

// Which rows equal the row above, found once for both the summary and the packing: a
// bit a row, at most a thirty-second of the image's own memory. Row 0 repeats nothing.
class RowRepeats {
public:
    explicit RowRepeats(const PixelView& image) : bits_((static_cast<std::size_t>(image.height) + 63) / 64) {
        for (std::int32_t y = 1; y < image.height; ++y) {
            if (sameRows(image.row(y), image.row(y - 1), image.width)) {
                bits_[static_cast<std::size_t>(y) / 64] |= std::uint64_t{1} << (y % 64);
            }
        }
    }

    [[nodiscard]] bool repeatsAbove(std::int32_t y) const noexcept {
        return (bits_[static_cast<std::size_t>(y) / 64] >> (y % 64) & 1) != 0;
    }

private:
    std::vector<std::uint64_t> bits_;
};

// Whether the four pixels at a are those at b.
bool sameFour(const std::uint32_t* a, const std::uint32_t* b) noexcept {
    return std::memcmp(a, b, 4 * sizeof(std::uint32_t)) == 0;
}

// A row that is not a repeat is still mostly the row above it, whose colours are known:
// groups of four pixels equal to those above are skipped, and so is a pixel equal to
// the one before, ahead of any table lookup.
void summariseRow(const std::uint32_t* row, const std::uint32_t* above, std::int32_t width, std::uint32_t& previous,
                  PixelSummary& summary) {
    std::uint32_t last = previous;
    const auto see = [&](std::uint32_t pixel) {
        if (pixel != last) {
            last = pixel;
            summary.see(pixel);
        }
    };
    std::int32_t x = 0;
    if (above != nullptr) {
        for (; width - x >= 4; x += 4) {
            if (!sameFour(row + x, above + x)) {
                see(row[x]);
                see(row[x + 1]);
                see(row[x + 2]);
                see(row[x + 3]);
            }
        }
    }
    for (; x < width; ++x) {
        see(row[x]);
    }
    previous = last;
}

void summarise(const PixelView& image, const RowRepeats& repeats, PixelSummary& summary) {
    std::uint32_t previous = image.row(0)[0];
    summary.see(previous);
    for (std::int32_t y = 0; y < image.height; ++y) {
        if (repeats.repeatsAbove(y)) {
            continue;
        }
        summariseRow(image.row(y), y > 0 ? image.row(y - 1) : nullptr, image.width, previous, summary);
        if (summary.settled()) {
            return;
        }
    }
}

// The colour types of the image header.
enum class ColourType : std::uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

struct PngLayout {
    ColourType colourType = ColourType::Rgba;
    int bitDepth = 8;
};

PngLayout chooseLayout(const PixelSummary& summary) noexcept {
    const std::size_t colours = summary.colours.size();
    if (!summary.tooManyColours && colours <= 16) {
        return {ColourType::Palette, colours <= 2 ? 1 : colours <= 4 ? 2 : 4};
    }
    if (summary.grey && summary.opaque) {
        return {ColourType::Grey, 8};
    }
    if (!summary.tooManyColours) {
        return {ColourType::Palette, 8};
    }
    if (summary.grey) {
        return {ColourType::GreyAlpha, 8};
    }
    return {summary.opaque ? ColourType::Rgb : ColourType::Rgba, 8};
}

constexpr std::uint8_t filterNone = 0;
constexpr std::uint8_t filterUp = 2;

// Turns image rows into rows of the layout, each after its filter type byte. A row
// equal to the one above is not packed again: the previous result is handed out once
// more.
class RowPacker {
public:
    RowPacker(const PixelView& image, const RowRepeats& repeats, const PngLayout& layout, const ColourTable& colours)
        : image_(image), repeats_(repeats), layout_(layout), colours_(colours), packed_(1 + packedBytes()) {
        packed_[0] = filterNone;
    }

    [[nodiscard]] std::size_t rowBytes() const noexcept { return packed_.size(); }
    [[nodiscard]] bool repeatsAbove(std::int32_t y) const noexcept { return repeats_.repeatsAbove(y); }

    // Rows are asked for in order: the packed row held is that of the row above.
    [[nodiscard]] std::span<const std::uint8_t> row(std::int32_t y) {
        if (!repeatsAbove(y)) {
            pack(image_.row(y), y > 0 ? image_.row(y - 1) : nullptr);
        }
        return packed_;
    }

private:
    [[nodiscard]] std::size_t packedBytes() const noexcept {
        const int bitsPerPixel = layout_.bitDepth * channelsOf(layout_.colourType);
        return (static_cast<std::size_t>(image_.width) * static_cast<std::size_t>(bitsPerPixel) + 7) / 8;
    }

    static int channelsOf(ColourType colourType) noexcept {
        switch (colourType) {
            case ColourType::GreyAlpha: return 2;
            case ColourType::Rgb: return 3;
            case ColourType::Rgba: return 4;
            default: return 1;
        }
    }

    void pack(const std::uint32_t* pixels, const std::uint32_t* above) noexcept {
        std::uint8_t* out = packed_.data() + 1;
        switch (layout_.colourType) {
            case ColourType::Palette: packIndices(pixels, above, out); break;
            case ColourType::Grey: packChannels<1>(pixels, out); break;
            case ColourType::GreyAlpha: packChannels<2>(pixels, out); break;
            case ColourType::Rgb: packChannels<3>(pixels, out); break;
            case ColourType::Rgba: std::memcpy(out, pixels, packed_.size() - 1); break;
        }
    }

    void packIndices(const std::uint32_t* pixels, const std::uint32_t* above, std::uint8_t* out) noexcept {
        switch (layout_.bitDepth) {
            case 1: packIndicesOf<1>(pixels, above, out); break;
            case 2: packIndicesOf<2>(pixels, above, out); break;
            case 4: packIndicesOf<4>(pixels, above, out); break;
            default: packIndicesOf<8>(pixels, above, out); break;
        }
    }

    // Palette indices, the leftmost pixel in the highest bits of each byte. A byte whose
    // pixels are those above it (when there is a row above) is left as it was packed for
    // that row, and a pixel equal to the one before has its index without a lookup.
    template <int depth>
    void packIndicesOf(const std::uint32_t* pixels, const std::uint32_t* above, std::uint8_t* out) const noexcept {
        constexpr int perByte = 8 / depth;
        constexpr std::size_t groupBytes = perByte * sizeof(std::uint32_t);
        const ColourTable& colours = colours_;
        std::uint32_t lastPixel = pixels[0];
        unsigned lastIndex = colours.indexOf(lastPixel);
        const auto indexOf = [&](std::uint32_t pixel) {
            if (pixel != lastPixel) {
                lastPixel = pixel;
                lastIndex = colours.indexOf(pixel);
            }
            return lastIndex;
        };
        const auto packByte = [&](const std::uint32_t* group, int count) {
            unsigned byte = 0;
            for (int k = 0; k < count; ++k) {
                byte = byte << depth | indexOf(group[k]);
            }
            return static_cast<std::uint8_t>(byte << (depth * (perByte - count)));
        };
        const std::size_t wholeBytes = static_cast<std::size_t>(image_.width / perByte);
        const std::uint32_t* group = pixels;
        for (std::size_t i = 0; i < wholeBytes; ++i, group += perByte) {
            if (above == nullptr || std::memcmp(group, above + (group - pixels), groupBytes) != 0) {
                out[i] = packByte(group, perByte);
            }
        }
        if (const int left = image_.width % perByte; left > 0) {
            out[wholeBytes] = packByte(group, left);
        }
    }

    // Grey is red, grey with alpha red and alpha, RGB the first three bytes.
    template <int channels>
    void packChannels(const std::uint32_t* pixels, std::uint8_t* out) noexcept {
        for (std::int32_t x = 0; x < image_.width; ++x) {
            const std::uint32_t pixel = pixels[x];
            *out++ = red(pixel);
            if constexpr (channels == 2) {
                *out++ = alpha(pixel);
            } else if constexpr (channels == 3) {
                *out++ = green(pixel);
                *out++ = blue(pixel);
            }
        }
    }

    PixelView image_;
    const RowRepeats& repeats_;
    PngLayout layout_;
    const ColourTable& colours_;
    std::vector<std::uint8_t> packed_;
};

// Writes chunks to the sink, each with its length and CRC-32. After the first write
// that fails the sink takes nothing more and keeps the reason.
class ChunkWriter {
public:
    explicit ChunkWriter(ByteSink& sink) noexcept : sink_(sink) {}

    void signature() {
        constexpr std::array<std::uint8_t, 8> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        put(bytes.data(), bytes.size());
    }

    void chunk(const char (&type)[5], std::span<const std::uint8_t> data) {
        std::array<std::uint8_t, 8> lead{};
        putBigEndian(lead.data(), static_cast<std::uint32_t>(data.size()));
        std::memcpy(lead.data() + 4, type, 4);
        std::uint32_t crc = static_cast<std::uint32_t>(crc32_z(0, lead.data() + 4, 4));
        if (!data.empty()) {  // zlib takes no bytes at a null pointer as a request for its initial value
            crc = static_cast<std::uint32_t>(crc32_z(crc, data.data(), data.size()));
        }
        std::array<std::uint8_t, 4> trail{};
        putBigEndian(trail.data(), crc);
        put(lead.data(), lead.size());
        put(data.data(), data.size());
        put(trail.data(), trail.size());
    }

    [[nodiscard]] bool failed() const noexcept { return sink_.failed(); }

    static void putBigEndian(std::uint8_t* out, std::uint32_t value) noexcept {
        for (int byte = 0; byte < 4; ++byte) {
            out[byte] = static_cast<std::uint8_t>(value >> (24 - 8 * byte));
        }
    }

private:
    void put(const std::uint8_t* bytes, std::size_t count) { sink_.write(bytes, count); }

    ByteSink& sink_;
};

void writeHeader(ChunkWriter& writer, const PixelView& image, const PngLayout& layout) {
    std::array<std::uint8_t, 13> header{};
    ChunkWriter::putBigEndian(header.data(), static_cast<std::uint32_t>(image.width));
    ChunkWriter::putBigEndian(header.data() + 4, static_cast<std::uint32_t>(image.height));
    header[8] = static_cast<std::uint8_t>(layout.bitDepth);
    header[9] = static_cast<std::uint8_t>(layout.colourType);
    // Compression, filter method and interlace are all 0: deflate, the five filters, none.
    writer.chunk("IHDR", header);
}

// The palette, and after it the alpha of the translucent entries, which come first.
void writePalette(ChunkWriter& writer, const ColourTable& table) {
    std::array<std::uint8_t, 3 * ColourTable::capacity> colours{};
    std::array<std::uint8_t, ColourTable::capacity> alphas{};
    std::size_t alphaCount = 0;
    for (std::size_t index = 0; index < table.size(); ++index) {
        const std::uint32_t pixel = table.colour(index);
        colours[3 * index] = red(pixel);
        colours[3 * index + 1] = green(pixel);
        colours[3 * index + 2] = blue(pixel);
        alphas[index] = alpha(pixel);
        if (!isOpaque(pixel)) {
            alphaCount = index + 1;
        }
    }
    writer.chunk("PLTE", std::span(colours).first(3 * table.size()));
    if (alphaCount > 0) {
        writer.chunk("tRNS", std::span(alphas).first(alphaCount));
    }
}

void writeResolution(ChunkWriter& writer, std::uint32_t pixelsPerMetre) {
    std::array<std::uint8_t, 9> resolution{};
    ChunkWriter::putBigEndian(resolution.data(), pixelsPerMetre);
    ChunkWriter::putBigEndian(resolution.data() + 4, pixelsPerMetre);
    resolution[8] = 1;  // the unit is the metre
    writer.chunk("pHYs", resolution);
}

int zlibStrategy(DeflateStrategy strategy) noexcept {
    switch (strategy) {
        case DeflateStrategy::Filtered: return Z_FILTERED;
        case DeflateStrategy::RunLength: return Z_RLE;
        case DeflateStrategy::Default: break;
    }
    return Z_DEFAULT_STRATEGY;
}

// One deflate stream per thread, kept from one image to the next: starting a stream
// allocates some 150 KiB at the default setting, resetting one clears its hash table
// only. Its output goes out an image data chunk at a time, so that a large image needs
// no more than the window and a chunk besides the image.
//
// zlib deflates raw here and the zlib header and the Adler-32 of the data are written
// around it: zlib would sum every byte it takes, a sixth of the time on a label, where
// a row that repeats the one before has the checksum of the rows so far combined with
// that row's own, in constant time.
class ZlibStream {
public:
    static constexpr std::size_t chunkBytes = std::size_t{1} << 16;

    ZlibStream() = default;
    ZlibStream(const ZlibStream&) = delete;
    ZlibStream& operator=(const ZlibStream&) = delete;
    ~ZlibStream() { end(); }

    // Begins a stream under compression; false when zlib has no memory for it.
    [[nodiscard]] bool start(const PngCompression& compression) {
        if (ready_ && compression.level == level_ && compression.strategy == strategy_ &&
            compression.windowBits == windowBits_ && compression.memoryLevel == memoryLevel_) {
            return deflateReset(&stream_) == Z_OK;
        }
        end();
        stream_ = {};
        if (deflateInit2(&stream_, compression.level, Z_DEFLATED, -compression.windowBits, compression.memoryLevel,
                         zlibStrategy(compression.strategy)) != Z_OK) {
            return false;
        }
        ready_ = true;
        level_ = compression.level;
        strategy_ = compression.strategy;
        windowBits_ = compression.windowBits;
        memoryLevel_ = compression.memoryLevel;
        // Left uncleared: only what zlib writes is read, and the pages a small image
        // never reaches are never touched.
        if (!output_) {
            output_.reset(new std::uint8_t[chunkBytes]);
        }
        return true;
    }

    // Begins the data of a zlib stream: its header, then the deflated rows.
    void startData(int level) noexcept {
        restartOutput();
        // Deflate with the window's size, and the level's class as the header states it.
        const unsigned method = static_cast<unsigned>(windowBits_ - 8) << 4 | 8;
        const unsigned levelClass = level == 1 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
        unsigned flags = levelClass << 6;
        flags += 31 - (method * 256 + flags) % 31;
        put(static_cast<std::uint8_t>(method));
        put(static_cast<std::uint8_t>(flags));
        checksum_ = adler32_z(0, nullptr, 0);
    }

    // Compresses bytes, whose own Adler-32 is bytesChecksum, handing each full chunk of
    // output to writer.
    void add(std::span<const std::uint8_t> bytes, uLong bytesChecksum, ChunkWriter& writer) {
        checksum_ = adler32_combine(checksum_, bytesChecksum, static_cast<z_off_t>(bytes.size()));
        deflateAll(bytes, writer);
    }

    // Ends the stream and hands out what is left of it.
    void finish(ChunkWriter& writer) {
        run({}, Z_FINISH, writer);
        for (int shift = 24; shift >= 0; shift -= 8) {
            if (stream_.avail_out == 0) {
                emit(writer);
            }
            put(static_cast<std::uint8_t>(checksum_ >> shift));
        }
        emit(writer);
    }

private:
    void put(std::uint8_t byte) noexcept {
        *stream_.next_out++ = byte;
        --stream_.avail_out;
    }

    void deflateAll(std::span<const std::uint8_t> bytes, ChunkWriter& writer) {
        // zlib counts its input in unsigned int.
        constexpr std::size_t largestPiece = UINT_MAX / 2;
        while (!bytes.empty()) {
            const std::size_t piece = std::min(bytes.size(), largestPiece);
            run(bytes.first(piece), Z_NO_FLUSH, writer);
            bytes = bytes.subspan(piece);
        }
    }

    void run(std::span<const std::uint8_t> bytes, int flush, ChunkWriter& writer) {
        stream_.next_in = const_cast<Bytef*>(bytes.data());
        stream_.avail_in = static_cast<uInt>(bytes.size());
        for (;;) {
            const int status = deflate(&stream_, flush);
            if (stream_.avail_out > 0 || status == Z_STREAM_END) {
                // Room left: zlib took all the input, and when finishing ended the stream.
                return;
            }
            emit(writer);
        }
    }

    void emit(ChunkWriter& writer) {
        const std::size_t produced = chunkBytes - stream_.avail_out;
        if (produced > 0) {
            writer.chunk("IDAT", std::span(output_.get(), produced));
        }
        restartOutput();
    }

    void restartOutput() noexcept {
        stream_.next_out = output_.get();
        stream_.avail_out = static_cast<uInt>(chunkBytes);
    }

    void end() noexcept {
        if (ready_) {
            deflateEnd(&stream_);
            ready_ = false;
        }
    }

    z_stream stream_{};
    bool ready_ = false;
    int level_ = 0;
    DeflateStrategy strategy_ = DeflateStrategy::Default;
    int windowBits_ = 0;
    int memoryLevel_ = 0;
    std::unique_ptr<std::uint8_t[]> output_;
    uLong checksum_ = 0;
};

thread_local ZlibStream zlibStream;

// Puts each packed row behind the filter type byte the compression asks for. A row
// equal to the one above is all zeros under Up, whichever the filter of the rows
// around it, and a run of them compresses to a few bytes a row.
class RowFilter {
public:
    RowFilter(PngRowFilter filter, std::size_t rowBytes)
        : filter_(filter), zeros_(rowBytes), above_(filter == PngRowFilter::Up ? rowBytes : 0), difference_(above_.size()) {
        zeros_[0] = filterUp;
        if (!difference_.empty()) {
            difference_[0] = filterUp;
        }
    }

    // row carries a filter type byte of None in front.
    [[nodiscard]] std::span<const std::uint8_t> filtered(std::span<const std::uint8_t> row, bool repeatsAbove) {
        if (filter_ == PngRowFilter::None) {
            return row;
        }
        if (repeatsAbove) {
            return zeros_;
        }
        if (filter_ == PngRowFilter::UpOnRepeats) {
            return row;
        }
        for (std::size_t i = 1; i < row.size(); ++i) {
            difference_[i] = static_cast<std::uint8_t>(row[i] - above_[i]);
        }
        std::copy(row.begin(), row.end(), above_.begin());
        return difference_;
    }

private:
    PngRowFilter filter_;
    std::vector<std::uint8_t> zeros_;
    std::vector<std::uint8_t> above_;  // under Up: the row above, zeros above the first
    std::vector<std::uint8_t> difference_;
};

void writeImageData(ChunkWriter& writer, RowPacker& rows, std::int32_t height, const PngCompression& compression) {
    if (!zlibStream.start(compression)) {
        throw std::bad_alloc();
    }
    zlibStream.startData(compression.level);
    RowFilter filter(compression.filter, rows.rowBytes());
    // A repeated row comes out of the filter as the bytes it gave for the row above,
    // in the same buffer, whose sum is known.
    const std::uint8_t* lastBytes = nullptr;
    uLong lastChecksum = 0;
    for (std::int32_t y = 0; y < height && !writer.failed(); ++y) {
        const bool repeats = rows.repeatsAbove(y);
        const std::span<const std::uint8_t> bytes = filter.filtered(rows.row(y), repeats);
        if (!repeats || bytes.data() != lastBytes) {
            lastBytes = bytes.data();
            lastChecksum = adler32_z(adler32_z(0, nullptr, 0), bytes.data(), bytes.size());
        }
        zlibStream.add(bytes, lastChecksum, writer);
    }
    zlibStream.finish(writer);
}

PngWriteResult failure(std::string reason) { return {false, std::move(reason)}; }

// Why zlib cannot take compression; empty when it can.
std::string compressionProblem(const PngCompression& compression) {
    if (compression.level < 1 || compression.level > 9) {
        return "the compression level must be 1 to 9";
    }
    if (compression.windowBits < 9 || compression.windowBits > 15) {
        return "the compression window must be 9 to 15 bits";
    }
    if (compression.memoryLevel < 1 || compression.memoryLevel > 9) {
        return "the compression memory level must be 1 to 9";
    }
    return {};
}

}  // namespace

std::optional<std::uint32_t> pixelsPerMetre(double dotsPerInch) noexcept {
    constexpr double metresPerInch = 0.0254;
    constexpr double largest = 0x7FFFFFFF;
    const double perMetre = std::round(dotsPerInch / metresPerInch);
    // Written so that NaN fails too.
    if (!(perMetre >= 1 && perMetre <= largest)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(perMetre);
}

PngWriteResult writePng(ByteSink& sink, const PixelView& image, const PngOptions& options,
                        const PngCompression& compression) {
    if (image.empty()) {
        return failure("the image is empty");
    }
    if (std::string problem = compressionProblem(compression); !problem.empty()) {
        return failure(std::move(problem));
    }
    std::optional<std::uint32_t> resolution;
    if (options.dotsPerInch) {
        resolution = pixelsPerMetre(*options.dotsPerInch);
        if (!resolution) {
            char text[40];
            std::snprintf(text, sizeof text, "%g", *options.dotsPerInch);
            return failure(std::string("a resolution of ") + text + " dpi cannot be stated in a PNG");
        }
    }
    ChunkWriter writer(sink);
    try {
        const RowRepeats repeats(image);
        PixelSummary summary;
        summarise(image, repeats, summary);
        summary.colours.putTranslucentFirst();
        const PngLayout layout = chooseLayout(summary);
        RowPacker rows(image, repeats, layout, summary.colours);

        writer.signature();
        writeHeader(writer, image, layout);
        if (layout.colourType == ColourType::Palette) {
            writePalette(writer, summary.colours);
        }
        if (resolution) {
            writeResolution(writer, *resolution);
        }
        writeImageData(writer, rows, image.height, compression);
        writer.chunk("IEND", {});
    } catch (const std::bad_alloc&) {
        return failure("out of memory for the PNG encoder");
    }
    if (!sink.flush()) {
        return failure(sink.errorText());
    }
    return {};
}

}  // namespace barcode
