#include "PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace barcode {
namespace {

// Pixels are ColorRef | 0xFF000000, which is R, G, B, A in memory only on a
// little-endian machine; the channel masks below and RGBA rows written as stored rely
// on it.
static_assert(std::endian::native == std::endian::little, "pixels are read as R, G, B, A bytes");

// libpng refuses images wider or taller than a million pixels unless told otherwise;
// every image the draw bound allows, down to one pixel by 64 Mi, must be writable.
constexpr png_uint_32 maximumImageSide = kMaxImageBytes / 4;
static_assert(maximumImageSide <= PNG_UINT_31_MAX, "PNG holds no side longer than 2^31 - 1 pixels");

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

// Bars and the background come in long runs and rows repeat, so a pixel equal to the
// one before and a row equal to the one above are skipped before any table lookup.
void summarise(const PixelView& image, PixelSummary& summary) {
    std::uint32_t previous = image.row(0)[0];
    summary.see(previous);
    for (std::int32_t y = 0; y < image.height; ++y) {
        const std::uint32_t* row = image.row(y);
        if (y > 0 && sameRows(row, image.row(y - 1), image.width)) {
            continue;
        }
        for (std::int32_t x = 0; x < image.width; ++x) {
            if (row[x] != previous) {
                previous = row[x];
                summary.see(previous);
            }
        }
        if (summary.settled()) {
            return;
        }
    }
}

struct PngLayout {
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
};

PngLayout chooseLayout(const PixelSummary& summary) noexcept {
    const std::size_t colours = summary.colours.size();
    if (!summary.tooManyColours && colours <= 16) {
        return {PNG_COLOR_TYPE_PALETTE, colours <= 2 ? 1 : colours <= 4 ? 2 : 4};
    }
    if (summary.grey && summary.opaque) {
        return {PNG_COLOR_TYPE_GRAY, 8};
    }
    if (!summary.tooManyColours) {
        return {PNG_COLOR_TYPE_PALETTE, 8};
    }
    if (summary.grey) {
        return {PNG_COLOR_TYPE_GRAY_ALPHA, 8};
    }
    return {summary.opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, 8};
}

// Turns image rows into rows of the layout. A row equal to the one above is not packed
// again: the previous result is handed out once more.
class RowPacker {
public:
    RowPacker(const PixelView& image, const PngLayout& layout, const ColourTable& colours)
        : image_(image), layout_(layout), colours_(colours), packed_(packedBytes()) {}

    [[nodiscard]] png_const_bytep row(std::int32_t y) {
        const std::uint32_t* pixels = image_.row(y);
        if (layout_.colourType == PNG_COLOR_TYPE_RGB_ALPHA) {
            return reinterpret_cast<png_const_bytep>(pixels);
        }
        if (y == 0 || !sameRows(pixels, image_.row(y - 1), image_.width)) {
            pack(pixels);
        }
        return packed_.data();
    }

private:
    [[nodiscard]] std::size_t packedBytes() const noexcept {
        const int bitsPerPixel = layout_.bitDepth * channelsOf(layout_.colourType);
        return (static_cast<std::size_t>(image_.width) * static_cast<std::size_t>(bitsPerPixel) + 7) / 8;
    }

    static int channelsOf(int colourType) noexcept {
        switch (colourType) {
            case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
            case PNG_COLOR_TYPE_RGB: return 3;
            case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
            default: return 1;
        }
    }

    void pack(const std::uint32_t* pixels) noexcept {
        switch (layout_.colourType) {
            case PNG_COLOR_TYPE_PALETTE: packIndices(pixels); break;
            case PNG_COLOR_TYPE_GRAY: packChannels<1>(pixels); break;
            case PNG_COLOR_TYPE_GRAY_ALPHA: packChannels<2>(pixels); break;
            default: packChannels<3>(pixels); break;
        }
    }

    // Palette indices, the leftmost pixel in the highest bits of each byte.
    void packIndices(const std::uint32_t* pixels) noexcept {
        const int depth = layout_.bitDepth;
        const int perByte = 8 / depth;
        std::uint8_t* out = packed_.data();
        std::uint32_t previous = pixels[0];
        unsigned index = colours_.indexOf(previous);
        unsigned byte = 0;
        int filled = 0;
        for (std::int32_t x = 0; x < image_.width; ++x) {
            if (pixels[x] != previous) {
                previous = pixels[x];
                index = colours_.indexOf(previous);
            }
            byte = byte << depth | index;
            if (++filled == perByte) {
                *out++ = static_cast<std::uint8_t>(byte);
                byte = 0;
                filled = 0;
            }
        }
        if (filled > 0) {
            *out = static_cast<std::uint8_t>(byte << (depth * (perByte - filled)));
        }
    }

    // Grey is red, grey with alpha red and alpha, RGB the first three bytes.
    template <int channels>
    void packChannels(const std::uint32_t* pixels) noexcept {
        std::uint8_t* out = packed_.data();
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
    PngLayout layout_;
    const ColourTable& colours_;
    std::vector<std::uint8_t> packed_;
};

// The palette and its transparency chunk, built before libpng is called.
struct PaletteChunks {
    std::array<png_color, ColourTable::capacity> colours{};
    std::array<png_byte, ColourTable::capacity> alphas{};
    int colourCount = 0;
    int alphaCount = 0;  // the translucent entries, which come first
};

PaletteChunks paletteOf(const ColourTable& table) noexcept {
    PaletteChunks chunks;
    chunks.colourCount = static_cast<int>(table.size());
    for (std::size_t index = 0; index < table.size(); ++index) {
        const std::uint32_t pixel = table.colour(index);
        chunks.colours[index] = {red(pixel), green(pixel), blue(pixel)};
        chunks.alphas[index] = alpha(pixel);
        if (!isOpaque(pixel)) {
            chunks.alphaCount = static_cast<int>(index) + 1;
        }
    }
    return chunks;
}

// Everything encode needs, prepared outside the frame libpng may longjmp into.
struct EncodePlan {
    PngLayout layout;
    PaletteChunks palette;
    std::optional<std::uint32_t> pixelsPerMetre;
};

// libpng and zlib ask for the same few blocks for every image of a series. Kept between
// images, they spare the kernel handing out and clearing fresh pages for each label.
class BlockCache {
public:
    BlockCache() = default;
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;
    ~BlockCache() {
        for (const Block& block : blocks_) {
            std::free(block.memory);
        }
    }

    // A kept block of exactly size bytes, or null.
    [[nodiscard]] void* take(std::size_t size) noexcept {
        for (Block& block : blocks_) {
            if (block.memory != nullptr && block.size == size) {
                heldBytes_ -= size;
                return std::exchange(block.memory, nullptr);
            }
        }
        return nullptr;
    }

    // False when the cache is full; the caller then frees the block.
    [[nodiscard]] bool keep(void* memory, std::size_t size) noexcept {
        if (heldBytes_ + size > maximumHeldBytes) {
            return false;
        }
        for (Block& block : blocks_) {
            if (block.memory == nullptr) {
                block = {memory, size};
                heldBytes_ += size;
                return true;
            }
        }
        return false;
    }

private:
    static constexpr std::size_t maximumHeldBytes = std::size_t{4} << 20;

    struct Block {
        void* memory = nullptr;
        std::size_t size = 0;
    };
    std::array<Block, 32> blocks_{};
    std::size_t heldBytes_ = 0;
};

thread_local BlockCache blockCache;

// Each block starts with its size, since libpng frees without saying it.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t size = 0;
};

png_voidp allocateBlock(png_structp, png_alloc_size_t size) {
    if (size > std::numeric_limits<std::size_t>::max() - sizeof(BlockHeader)) {
        return nullptr;
    }
    const std::size_t total = size + sizeof(BlockHeader);
    void* memory = blockCache.take(total);
    if (memory == nullptr) {
        memory = std::malloc(total);
        if (memory == nullptr) {
            return nullptr;
        }
    }
    auto* header = static_cast<BlockHeader*>(memory);
    header->size = total;
    return header + 1;
}

void releaseBlock(png_structp, png_voidp block) {
    if (block == nullptr) {
        return;
    }
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    if (!blockCache.keep(header, header->size)) {
        std::free(header);
    }
}

// What libpng's callbacks report back to the caller: plain data only, since the error
// callback leaves by longjmp.
struct WriteContext {
    std::FILE* stream = nullptr;
    int ioError = 0;
    char message[200] = {};
};

WriteContext& contextOf(png_structp png) { return *static_cast<WriteContext*>(png_get_io_ptr(png)); }

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto& context = *static_cast<WriteContext*>(png_get_error_ptr(png));
    std::snprintf(context.message, sizeof context.message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto& context = contextOf(png);
    if (std::fwrite(data, 1, length, context.stream) != length) {
        context.ioError = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

void onPngFlush(png_structp png) {
    auto& context = contextOf(png);
    if (std::fflush(context.stream) != 0) {
        context.ioError = errno != 0 ? errno : EIO;
        png_error(png, "flush failed");
    }
}

// Owns the libpng write and info structures; every way out destroys both.
class PngWriteStructs {
public:
    explicit PngWriteStructs(WriteContext& context)
        : png_(png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &context, onPngError, onPngWarning, nullptr,
                                       allocateBlock, releaseBlock)),
          info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {
        if (png_ != nullptr) {
            png_set_write_fn(png_, &context, onPngWrite, onPngFlush);
            png_set_user_limits(png_, maximumImageSide, maximumImageSide);
        }
    }
    PngWriteStructs(const PngWriteStructs&) = delete;
    PngWriteStructs& operator=(const PngWriteStructs&) = delete;
    ~PngWriteStructs() { png_destroy_write_struct(&png_, &info_); }

    [[nodiscard]] bool valid() const noexcept { return png_ != nullptr && info_ != nullptr; }
    [[nodiscard]] png_structp png() const noexcept { return png_; }
    [[nodiscard]] png_infop info() const noexcept { return info_; }

private:
    png_structp png_;
    png_infop info_;
};

void writeHeader(png_structp png, png_infop info, const PixelView& image, const EncodePlan& plan) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 plan.layout.bitDepth, plan.layout.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (plan.layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        // Every index comes from the palette itself; checking each again costs a fifth
        // of the time an 8-bit palette image takes.
        png_set_check_for_invalid_index(png, 0);
        png_set_PLTE(png, info, plan.palette.colours.data(), plan.palette.colourCount);
        if (plan.palette.alphaCount > 0) {
            png_set_tRNS(png, info, plan.palette.alphas.data(), plan.palette.alphaCount, nullptr);
        }
    }
    if (plan.pixelsPerMetre) {
        png_set_pHYs(png, info, *plan.pixelsPerMetre, *plan.pixelsPerMetre, PNG_RESOLUTION_METER);
    }
    // Chosen by measurement on typical labels: with no filter, level 3 packs them as
    // tightly as the up filter does and a little faster, in under half the time of
    // zlib's default level, which would save a fifth of the bytes.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_write_info(png, info);
}

void writeRows(png_structp png, RowPacker& rows, std::int32_t height) {
    for (std::int32_t y = 0; y < height; ++y) {
        png_write_row(png, rows.row(y));
    }
}

// The only frame libpng may longjmp into. It holds no object with a destructor and
// changes no local after setjmp, so the jump skips nothing and clobbers nothing.
bool encode(png_structp png, png_infop info, const PixelView& image, const EncodePlan& plan, RowPacker& rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    writeHeader(png, info, image, plan);
    writeRows(png, rows, image.height);
    png_write_end(png, nullptr);
    return true;
}

PngWriteResult failure(std::string reason) { return {false, std::move(reason)}; }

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

PngWriteResult writePng(std::FILE* stream, const PixelView& image, const PngOptions& options) {
    if (image.empty()) {
        return failure("the image is empty");
    }
    EncodePlan plan;
    if (options.dotsPerInch) {
        plan.pixelsPerMetre = pixelsPerMetre(*options.dotsPerInch);
        if (!plan.pixelsPerMetre) {
            char resolution[40];
            std::snprintf(resolution, sizeof resolution, "%g", *options.dotsPerInch);
            return failure(std::string("a resolution of ") + resolution + " dpi cannot be stated in a PNG");
        }
    }
    PixelSummary summary;
    summarise(image, summary);
    summary.colours.putTranslucentFirst();
    plan.layout = chooseLayout(summary);
    if (plan.layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        plan.palette = paletteOf(summary.colours);
    }
    RowPacker rows(image, plan.layout, summary.colours);

    WriteContext context;
    context.stream = stream;
    PngWriteStructs structs(context);
    if (!structs.valid()) {
        return failure("out of memory for the PNG encoder");
    }
    if (!encode(structs.png(), structs.info(), image, plan, rows)) {
        return failure(context.ioError != 0 ? std::strerror(context.ioError) : context.message);
    }
    if (std::fflush(stream) != 0 || std::ferror(stream) != 0) {
        return failure(std::strerror(errno != 0 ? errno : EIO));
    }
    return {};
}

}  // namespace barcode
