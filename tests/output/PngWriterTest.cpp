/*
 * Writes pictures as PNG and reads them back with libpng and zlib, to show that every pixel
 * survives and that the file takes the expected form. The picture builders return a Picture,
 * writeToMemory passes its view to the writer, and decode turns the bytes into pixels laid out as
 * in the source, for firstDifference to compare. Beside that path, chunkTypes and
 * inflatedImageData look at the raw chunks and the zlib stream inside them. The remaining tests
 * cover refused settings, sinks that fail and the stated resolution.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "OutputFile.h"
#include "output/PngWriter.h"
#include "label/SymbolImage.h"
#include "catalogue/Symbology.h"
#include "fixtures/Decoders.h"
#include "surface/raster/RasterImage.h"

namespace barcode::testing {
namespace {

// Alpha is the top byte and red the lowest: opaque(0x12, 0x34, 0x56) is FF563412. On a
// little-endian machine the bytes in memory are then R, G, B, A, the order in which libpng
// delivers them.
constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return a << 24 | b << 16 | g << 8 | r;
}
constexpr std::uint32_t opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return rgba(r, g, b, 0xFF); }
constexpr std::uint32_t black = opaque(0, 0, 0);
constexpr std::uint32_t white = opaque(0xFF, 0xFF, 0xFF);
constexpr std::uint32_t clear = rgba(0, 0, 0, 0);

// An image and the window onto it that is written.
struct Picture {
    RasterImage image;
    // Points into the image beside it, so it may not outlive that image, and moving a Picture must
    // leave the pixels where they are.
    PixelView view;
};

Picture pictureOf(std::int32_t width, std::int32_t height,
                  const std::function<std::uint32_t(std::int32_t, std::int32_t)>& pixelAt) {
    Picture picture{RasterImage(width, height), {}};
    picture.view = picture.image.view();
    // pixelAt is called row by row and from left to right, an order that a function with state of
    // its own, such as the noise further down, depends on.
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            picture.view.row(y)[x] = pixelAt(x, y);
        }
    }
    return picture;
}

// Bars three pixels wide in two colours, the same on every row.
Picture bars(std::int32_t width, std::int32_t height, std::uint32_t bar, std::uint32_t space) {
    return pictureOf(width, height, [=](std::int32_t x, std::int32_t) { return (x / 3) % 2 == 0 ? bar : space; });
}

// count different colours, none grey, cycled along the rows.
Picture colours(std::int32_t count, std::int32_t width, std::int32_t height) {
    return pictureOf(width, height, [=](std::int32_t x, std::int32_t y) {
        // All colours occur only if the picture has at least count pixels: 64 by 4 is exactly
        // enough for 256. Number 256 has the same red as number 0 and differs in green, 0x41
        // against 0x40.
        const auto n = static_cast<std::uint32_t>((y * width + x) % count);
        return opaque(n & 0xFF, 0x40 + (n >> 8), 0x80);
    });
}

Picture label(ColorRef barColor, ColorRef backColor, bool transparent) {
    BarcodeRenderer renderer;
    const auto symbology = static_cast<std::int32_t>(Symbology::Ean13);
    const std::string text = "400638133390";
    const SymbolRequest request{symbology, text, defaultDrawingSize(symbology, text), 0,
                                barColor,  backColor, transparent};
    Picture picture{renderSymbol(renderer, request).image, {}};
    picture.view = picture.image.view();
    return picture;
}

// The middle of a wider image whose outer columns hold a third colour; rows come in
// equal pairs.
Picture window() {
    Picture picture = pictureOf(11, 4, [](std::int32_t x, std::int32_t y) {
        if (x < 3 || x > 7) {
            // The blue part follows y, so rows that form a pair inside the window differ outside
            // it. A writer that looked beyond the window would see six colours and no equal rows.
            return opaque(0x10, 0x20, static_cast<std::uint32_t>(y));
        }
        return (x + y / 2) % 2 == 0 ? black : white;
    });
    // Just the start and the width change, so the rows remain as far apart as in the 11-pixel
    // image. The window covers columns 3 to 7.
    picture.view.pixels += 3;
    picture.view.width = 5;
    return picture;
}

// PNG bytes written to memory, or the writer's failure.
struct Written {
    PngWriteResult result;
    std::string bytes;
};

Written writeToMemory(const PixelView& image, const PngOptions& options = {}, const PngCompression& compression = {}) {
    MemorySink sink;
    PngWriteResult result = writePng(sink, image, options, compression);
    // The sink's bytes are returned even when the writer fails, which lets tests check that
    // nothing was written.
    return {std::move(result), sink.text()};
}

struct Resolution {
    png_uint_32 x = 0;
    png_uint_32 y = 0;
    // Starts at a value libpng does not report as a unit, so one that was never filled in cannot
    // pass for a real one.
    int unit = -1;
};

// A PNG read back with libpng's own reader, expanded to 8-bit R, G, B, A bytes without
// any other change, so that every pixel can be compared with what was written.
struct DecodedPng {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = -1;
    int bitDepth = 0;
    bool transparencyChunk = false;
    std::optional<Resolution> resolution;
    std::vector<std::uint32_t> pixels;  // rows of width pixels, as a PixelView stores them

    [[nodiscard]] std::uint32_t at(std::int32_t x, std::int32_t y) const {
        // Nothing checks the range here: x and y must lie inside the decoded picture.
        return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    }
};

struct MemorySource {
    const std::string* bytes = nullptr;
    std::size_t offset = 0;
};

// libpng expects exactly length bytes from this callback and has no way to be told of fewer.
// Running short therefore goes through png_error, which does not return but jumps back to the
// setjmp in readInto.
void readFromMemory(png_structp png, png_bytep data, png_size_t length) {
    auto& source = *static_cast<MemorySource*>(png_get_io_ptr(png));
    if (source.bytes->size() - source.offset < length) {
        png_error(png, "truncated");
    }
    std::memcpy(data, source.bytes->data() + source.offset, length);
    source.offset += length;
}

// Owns libpng's two read structs, so that they are released on every way out of decode, also after
// a decoding error. Either one may be null if its creation failed, so valid must be asked before
// they are used.
class ReadStructs {
public:
    ReadStructs()
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)),
          info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
    // Copying is ruled out because two owners would free the same structs twice.
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;
    ~ReadStructs() { png_destroy_read_struct(&png_, &info_, nullptr); }

    [[nodiscard]] bool valid() const { return png_ != nullptr && info_ != nullptr; }
    [[nodiscard]] png_structp png() const { return png_; }
    [[nodiscard]] png_infop info() const { return info_; }

private:
    // Must stay declared before info_: members are initialised in the order of declaration, and
    // info_ is created from this one.
    png_structp png_;
    png_infop info_;
};

// The frame libpng may longjmp into holds nothing with a destructor.
bool readInto(png_structp png, png_infop info, DecodedPng& out) {
    // setjmp gives 0 at first and something else when png_error jumps back here. By then out may
    // be partly filled, so after false its contents mean nothing.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    // Type and depth are taken before any transformation is set up, so they describe the file
    // itself and not the expanded pixels.
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.colourType = png_get_color_type(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    out.transparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    Resolution resolution;
    if (png_get_pHYs(png, info, &resolution.x, &resolution.y, &resolution.unit) != 0) {
        out.resolution = resolution;
    }
    // Turns palette entries into RGB, widens small grey samples to 8 bits and makes a tRNS chunk
    // into a real alpha channel.
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    // A filler byte is added only where neither the colour type nor a tRNS chunk supplies alpha.
    // With 0xFF after the colour, such pixels come out opaque.
    if ((out.colourType & PNG_COLOR_MASK_ALPHA) == 0 && !out.transparencyChunk) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_read_update_info(png, info);
    // png_read_row writes as many bytes as libpng counts for a row, so this check also protects
    // the pixel buffer. A picture with 16-bit samples, for one, would need more than four bytes a
    // pixel.
    if (png_get_rowbytes(png, info) != out.width * 4) {
        png_error(png, "not expanded to four bytes a pixel");
    }
    out.pixels.resize(std::size_t{out.width} * out.height);
    for (png_uint_32 y = 0; y < out.height; ++y) {
        // libpng fills each row as bytes, and reading them as 32-bit numbers matches rgba only on
        // a little-endian machine.
        png_read_row(png, reinterpret_cast<png_bytep>(&out.pixels[std::size_t{y} * out.width]), nullptr);
    }
    // Reads on to the end chunk, so a file cut off or damaged behind its last row is refused as
    // well.
    png_read_end(png, nullptr);
    return true;
}

std::optional<DecodedPng> decode(const std::string& bytes) {
    // libpng keeps a pointer to this until reading is over, so it has to live through the call of
    // readInto.
    MemorySource source{&bytes, 0};
    ReadStructs structs;
    if (!structs.valid()) {
        return std::nullopt;
    }
    png_set_read_fn(structs.png(), &source, readFromMemory);
    DecodedPng decoded;
    if (!readInto(structs.png(), structs.info(), decoded)) {
        return std::nullopt;
    }
    return decoded;
}

// The first pixel that differs, described; empty when all are equal.
std::string firstDifference(const PixelView& source, const DecodedPng& decoded) {
    for (std::int32_t y = 0; y < source.height; ++y) {
        for (std::int32_t x = 0; x < source.width; ++x) {
            if (decoded.at(x, y) != source.row(y)[x]) {
                char text[100];
                // The eight hex digits are alpha, blue, green, red: an opaque pure red prints as
                // FF0000FF.
                std::snprintf(text, sizeof text, "(%d, %d): wrote %08X, read %08X", x, y, source.row(y)[x],
                              decoded.at(x, y));
                return text;
            }
        }
    }
    return {};
}

struct FormatCase {
    const char* name;
    std::function<Picture()> make;
    // This and the two fields below are what the file must state, read before libpng expands
    // anything. With a palette, two colours take one bit, four take 2, sixteen take 4 and more
    // take 8.
    int colourType;
    int bitDepth;
    bool transparencyChunk;
};

const std::vector<FormatCase>& formatCases() {
    static const std::vector<FormatCase> cases = {
        {"two colours", [] { return bars(40, 6, black, white); }, PNG_COLOR_TYPE_PALETTE, 1, false},
        {"two colours, width not a multiple of 8", [] { return bars(13, 3, black, white); }, PNG_COLOR_TYPE_PALETTE,
         1, false},
        {"two colours on a transparent background", [] { return bars(20, 4, black, clear); }, PNG_COLOR_TYPE_PALETTE,
         1, true},
        {"1x1", [] { return pictureOf(1, 1, [](auto, auto) { return opaque(0x12, 0x34, 0x56); }); },
         PNG_COLOR_TYPE_PALETTE, 1, false},
        {"transparent pixels that differ only in colour",
         [] {
             return pictureOf(7, 2, [](std::int32_t x, std::int32_t y) {
                 // Three different values, so two bits a pixel. The two invisible ones must remain
                 // separate palette entries, or the comparison would find their colours changed.
                 return (x + y) % 3 == 0 ? black : (x + y) % 3 == 1 ? clear : rgba(0xFF, 0xFF, 0xFF, 0);
             });
         },
         PNG_COLOR_TYPE_PALETTE, 2, true},
        {"sixteen colours, odd width", [] { return colours(16, 17, 3); }, PNG_COLOR_TYPE_PALETTE, 4, false},
        {"seventeen greys",
         [] {
             return pictureOf(17, 2, [](std::int32_t x, std::int32_t) {
                 // Levels 0, 15 and so on up to 240. Seventeen are too many for four bits, and at
                 // eight bits grey samples need no palette.
                 const auto level = static_cast<std::uint32_t>(x * 15);
                 return opaque(level, level, level);
             });
         },
         PNG_COLOR_TYPE_GRAY, 8, false},
        // Anti-aliased text has sixteen grey levels, black and white among them.
        {"anti-aliased text in black on white", [] { return label(0x000000, 0xFFFFFF, false); },
         PNG_COLOR_TYPE_PALETTE, 4, false},
        {"coloured bars with anti-aliased text", [] { return label(0x2010C0, 0xD0E0F0, false); },
         PNG_COLOR_TYPE_PALETTE, 4, false},
        {"anti-aliased text on a transparent background", [] { return label(0x2010C0, 0xFFFFFF, true); },
         PNG_COLOR_TYPE_PALETTE, 4, true},
        {"translucent colours, few of them",
         [] { return bars(9, 2, rgba(0xFF, 0, 0, 0x80), rgba(0, 0, 0xFF, 0x40)); }, PNG_COLOR_TYPE_PALETTE, 1,
         true},
        {"256 colours", [] { return colours(256, 64, 4); }, PNG_COLOR_TYPE_PALETTE, 8, false},
        {"257 colours", [] { return colours(257, 64, 5); }, PNG_COLOR_TYPE_RGB, 8, false},
        {"more than 256 colours",
         [] {
             return pictureOf(40, 20, [](std::int32_t x, std::int32_t y) {
                 // Red follows the column and green the row without wrapping, up to 234 and 228,
                 // which makes 800 different colours.
                 return opaque(static_cast<std::uint32_t>(x * 6), static_cast<std::uint32_t>(y * 12), 0x80);
             });
         },
         PNG_COLOR_TYPE_RGB, 8, false},
        {"more than 256 greys with alpha",
         [] {
             return pictureOf(20, 20, [](std::int32_t x, std::int32_t y) {
                 // 20 levels with 20 alphas give 400 different pixels, too many for a palette,
                 // while every one is grey, so the colour can be left out.
                 const auto level = static_cast<std::uint32_t>(x * 12);
                 return rgba(level, level, level, static_cast<std::uint32_t>(y * 13));
             });
         },
         PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
        {"semi-transparent, more than 256 colours",
         [] {
             return pictureOf(30, 20, [](std::int32_t x, std::int32_t y) {
                 // The top row has alpha 0 throughout, so its 30 pixels differ only in a colour
                 // nobody sees, and it has to come back all the same.
                 return rgba(static_cast<std::uint32_t>(x * 8), 0x30, 0x60, static_cast<std::uint32_t>(y * 13));
             });
         },
         PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
        {"a window onto a wider image", window, PNG_COLOR_TYPE_PALETTE, 1, false},
    };
    return cases;
}

TEST(PngFormatTest, EachImageTakesTheSmallestTypeThatHoldsItsPixelsExactly) {
    for (const FormatCase& format : formatCases()) {
        SCOPED_TRACE(format.name);
        const Picture picture = format.make();
        ASSERT_FALSE(picture.view.empty());
        const Written written = writeToMemory(picture.view);
        ASSERT_TRUE(written.result) << written.result.reason;
        const auto decoded = decode(written.bytes);
        ASSERT_TRUE(decoded);
        // The sizes are settled first because firstDifference reads the decoded pixels by the
        // source's coordinates.
        ASSERT_EQ(decoded->width, static_cast<png_uint_32>(picture.view.width));
        ASSERT_EQ(decoded->height, static_cast<png_uint_32>(picture.view.height));
        EXPECT_EQ(decoded->colourType, format.colourType);
        EXPECT_EQ(decoded->bitDepth, format.bitDepth);
        EXPECT_EQ(decoded->transparencyChunk, format.transparencyChunk);
        EXPECT_EQ(firstDifference(picture.view, *decoded), "");
        EXPECT_FALSE(decoded->resolution) << "no resolution unless asked for";
    }
}

// One bit a pixel, and rows that repeat cost next to nothing.
TEST(PngFormatTest, ATwoColourLabelIsSmall) {
    // At one bit a pixel a row is 41 bytes and a filter byte, so the 228 rows hold 9576 bytes
    // before compression. The bound of 200 covers the whole file, signature and other chunks
    // included.
    const Picture picture = bars(327, 228, black, white);
    const Written written = writeToMemory(picture.view);
    ASSERT_TRUE(written.result);
    EXPECT_LT(written.bytes.size(), 200u);
}

// The chunk types of a PNG in order, or empty when a length runs past the end or a CRC
// is wrong.
std::vector<std::string> chunkTypes(const std::string& bytes) {
    std::vector<std::string> types;
    const auto bigEndian = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    };
    // Eight bytes of signature come before the first chunk.
    for (std::size_t at = 8; at < bytes.size();) {
        // A chunk has 12 bytes besides its data: length, type and CRC. Testing for those first
        // keeps the second subtraction from wrapping around, so a huge length is caught and not
        // followed.
        if (bytes.size() - at < 12 || bytes.size() - at - 12 < bigEndian(at)) {
            return {};
        }
        const std::uint32_t length = bigEndian(at);
        const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
        // The CRC covers the type and the data but not the length, hence length + 4 bytes from the
        // type onwards.
        if (crc32_z(0, typeAndData, length + 4) != bigEndian(at + 8 + length)) {
            return {};
        }
        types.push_back(bytes.substr(at + 4, 4));
        at += 12 + length;
    }
    return types;
}

// Large images: the compressed rows go out in several chunks, from several blocks,
// rows wider than the encoder's window included.
TEST(PngFormatTest, LargeImagesComeBackPixelForPixel) {
    // The state lives in the lambda, and pictureOf receives a copy, so the picture is the same
    // however often it is made. All four bytes of a pixel are noise, alpha included.
    const auto noise = [state = std::uint32_t{12345}](std::int32_t, std::int32_t) mutable {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const auto gradient = [](std::int32_t x, std::int32_t y) {
        // The low and high byte of x together keep all 9000 columns of a row distinct, while y / 2
        // makes rows equal in pairs.
        return rgba(static_cast<std::uint32_t>(x) & 0xFF, static_cast<std::uint32_t>(x >> 8) & 0xFF,
                    static_cast<std::uint32_t>(y / 2) * 40, 0x80);
    };
    struct LargeCase {
        const char* name;
        std::function<Picture()> make;
        // 300 by 300 pixels of noise are 360000 bytes that hardly shrink, which is why the first
        // case can demand several IDAT chunks.
        std::size_t atLeastChunks;
    };
    const std::vector<LargeCase> cases = {
        {"noise in every byte", [&] { return pictureOf(300, 300, noise); }, 4},
        {"rows of 36000 bytes in equal pairs", [&] { return pictureOf(9000, 6, gradient); }, 1},
        {"a 1 by 70000 column of two colours",
         [] { return pictureOf(1, 70000, [](std::int32_t, std::int32_t y) { return (y / 5) % 3 == 0 ? black : white; }); },
         1},
    };
    for (const LargeCase& test : cases) {
        SCOPED_TRACE(test.name);
        const Picture picture = test.make();
        const Written written = writeToMemory(picture.view);
        ASSERT_TRUE(written.result) << written.result.reason;
        const std::vector<std::string> types = chunkTypes(written.bytes);
        ASSERT_FALSE(types.empty()) << "a chunk's length or CRC is wrong";
        EXPECT_EQ(types.back(), "IEND");
        // Only a lower bound is set, so the writer may cut its chunks smaller without breaking the
        // test.
        EXPECT_GE(static_cast<std::size_t>(std::count(types.begin(), types.end(), "IDAT")), test.atLeastChunks);
        const auto decoded = decode(written.bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(firstDifference(picture.view, *decoded), "");
    }
}

// The image data of a PNG, its IDAT chunks joined, inflated by zlib with a window of
// 2^windowBits bytes; zlib checks the stream's header (which must state no larger
// window), every distance against the window and the Adler-32. nullopt when zlib
// refuses the stream.
std::optional<std::string> inflatedImageData(const std::string& bytes, int windowBits = 15) {
    std::string stream;
    // Walks from chunk to chunk by their lengths and does not check the CRCs; chunkTypes is the
    // function for that.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        std::uint32_t length = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            length = length << 8 | static_cast<unsigned char>(bytes[at + i]);
        }
        if (bytes.compare(at + 4, 4, "IDAT") == 0) {
            stream += bytes.substr(at + 8, length);
        }
        at += 12 + length;
    }
    // Z_FINISH in a single call needs room for the whole output. These 16 MiB are ample for the
    // pictures here, but a larger result would end without Z_STREAM_END and look like a refused
    // stream.
    std::string inflated(std::size_t{1} << 24, '\0');
    z_stream inflater{};
    if (inflateInit2(&inflater, windowBits) != Z_OK) {
        return std::nullopt;
    }
    inflater.next_in = reinterpret_cast<Bytef*>(stream.data());
    inflater.avail_in = static_cast<uInt>(stream.size());
    inflater.next_out = reinterpret_cast<Bytef*>(inflated.data());
    inflater.avail_out = static_cast<uInt>(inflated.size());
    const int status = inflate(&inflater, Z_FINISH);
    inflated.resize(inflater.total_out);
    inflateEnd(&inflater);
    if (status != Z_STREAM_END) {
        return std::nullopt;
    }
    return inflated;
}

// Pictures with runs of repeated rows, rows that differ and rows that repeat after a
// different one.
std::vector<Picture> compressionPictures() {
    std::vector<Picture> made;
    made.push_back(label(0x000000, 0xFFFFFF, false));
    made.push_back(label(0x2010C0, 0xD0E0F0, true));
    made.push_back(window());
    made.push_back(pictureOf(300, 40, [](std::int32_t x, std::int32_t y) {
        // Red changes its slope every third row, but green changes with every row, so in this
        // picture no row equals the one above. The repeats come from the labels and the window.
        return opaque(static_cast<std::uint32_t>(x * (y / 3)) & 0xFF, static_cast<std::uint32_t>(y * 5), 0x40);
    }));
    return made;
}

// Every filter, strategy and level gives the same pixels in a valid zlib stream.
TEST(PngCompressionTest, EverySettingGivesTheSamePixelsInAValidStream) {
    const std::vector<Picture> pictures = compressionPictures();
    for (const PngRowFilter filter : {PngRowFilter::None, PngRowFilter::Up, PngRowFilter::UpOnRepeats}) {
        for (const DeflateStrategy strategy :
             {DeflateStrategy::Default, DeflateStrategy::Filtered, DeflateStrategy::RunLength}) {
            for (const int level : {1, 6, 9}) {
                for (std::size_t index = 0; index < pictures.size(); ++index) {
                    SCOPED_TRACE(::testing::Message() << "filter " << static_cast<int>(filter) << ", strategy "
                                                      << static_cast<int>(strategy) << ", level " << level
                                                      << ", picture " << index);
                    const Picture& picture = pictures[index];
                    // The braces fill filter, strategy and level by position, and the window and
                    // memory settings keep their defaults. Reordering the fields of PngCompression
                    // would change what is tested.
                    const Written written = writeToMemory(picture.view, {}, {filter, strategy, level});
                    ASSERT_TRUE(written.result) << written.result.reason;
                    EXPECT_TRUE(inflatedImageData(written.bytes)) << "zlib refuses the image data";
                    const auto decoded = decode(written.bytes);
                    ASSERT_TRUE(decoded);
                    EXPECT_EQ(firstDifference(picture.view, *decoded), "");
                }
            }
        }
    }
}

// A stream states the window it was made with, and reaches back no further: zlib takes
// it with a window of that size, at every memory level.
TEST(PngCompressionTest, EveryWindowAndMemoryLevelGivesAStreamThatWindowTakes) {
    const std::vector<Picture> pictures = compressionPictures();
    // A window of 9 bits is 512 bytes, less than one row of the last picture, which takes 901 with
    // its filter byte. With 10 bits, 1024 bytes, the row above comes within reach.
    for (const int windowBits : {9, 10, 12, 15}) {
        for (const int memoryLevel : {1, 5, 9}) {
            for (std::size_t index = 0; index < pictures.size(); ++index) {
                SCOPED_TRACE(::testing::Message() << "window " << windowBits << " bits, memory level " << memoryLevel
                                                  << ", picture " << index);
                PngCompression compression;
                compression.windowBits = windowBits;
                compression.memoryLevel = memoryLevel;
                const Written written = writeToMemory(pictures[index].view, {}, compression);
                ASSERT_TRUE(written.result) << written.result.reason;
                // The reader gets the same window size as the writer. With the default of 15 it
                // would accept any valid distance and prove nothing about smaller windows.
                EXPECT_TRUE(inflatedImageData(written.bytes, windowBits)) << "zlib refuses the image data";
                const auto decoded = decode(written.bytes);
                ASSERT_TRUE(decoded);
                EXPECT_EQ(firstDifference(pictures[index].view, *decoded), "");
            }
        }
    }
}

// The filter type byte of each row, as written.
std::string filterBytes(const std::string& inflated, std::size_t rowBytes) {
    std::string filters;
    for (std::size_t at = 0; at < inflated.size(); at += rowBytes) {
        filters += static_cast<char>('0' + inflated[at]);
    }
    return filters;
}

TEST(PngCompressionTest, RowsTakeTheFilterAskedFor) {
    // Rows 0, 1 and 3 differ from the row above; 2, 4 and 5 repeat it. One bit a pixel
    // in 16 pixels: two bytes a row behind the filter byte.
    const Picture picture = pictureOf(16, 6, [](std::int32_t x, std::int32_t y) {
        const int pattern = y < 1 ? 0 : y < 3 ? 1 : 2;
        // Adding the pattern shifts the stripes: black falls on columns 0, 3, 6 for pattern 0, on
        // 2, 5, 8 for pattern 1 and on 1, 4, 7 for pattern 2.
        return (x + pattern) % 3 == 0 ? black : white;
    });
    // Each digit is the filter of one row from the top. The last entry uses untouched defaults and
    // expects the same as UpOnRepeats, so a changed default filter fails here.
    const std::vector<std::pair<PngCompression, std::string>> cases = {
        {{PngRowFilter::None, DeflateStrategy::Default, 6}, "000000"},
        {{PngRowFilter::Up, DeflateStrategy::Default, 6}, "222222"},
        {{PngRowFilter::UpOnRepeats, DeflateStrategy::Default, 6}, "002022"},
        {{}, "002022"},
    };
    for (const auto& [compression, expected] : cases) {
        const Written written = writeToMemory(picture.view, {}, compression);
        ASSERT_TRUE(written.result) << written.result.reason;
        const std::optional<std::string> inflated = inflatedImageData(written.bytes);
        ASSERT_TRUE(inflated);
        EXPECT_EQ(filterBytes(*inflated, 3), expected);
        const auto decoded = decode(written.bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(firstDifference(picture.view, *decoded), "");
    }
}

TEST(PngCompressionTest, ASettingZlibHasNotWritesNothing) {
    const Picture picture = bars(20, 4, black, white);
    // Starts from the defaults and changes one field, so each case is wrong in a single setting
    // and its reason is unambiguous.
    const auto with = [](const std::function<void(PngCompression&)>& change) {
        PngCompression compression;
        change(compression);
        return compression;
    };
    const std::string level = "the compression level must be 1 to 9";
    const std::string window = "the compression window must be 9 to 15 bits";
    const std::string memory = "the compression memory level must be 1 to 9";
    // The values lie just outside either end of each range. Level 0 (store only) and -1 (the
    // library's default) mean something to zlib itself, yet the writer refuses them.
    const std::vector<std::pair<PngCompression, std::string>> cases = {
        {with([](PngCompression& c) { c.level = 0; }), level},
        {with([](PngCompression& c) { c.level = 10; }), level},
        {with([](PngCompression& c) { c.level = -1; }), level},
        {with([](PngCompression& c) { c.windowBits = 8; }), window},
        {with([](PngCompression& c) { c.windowBits = 16; }), window},
        {with([](PngCompression& c) { c.memoryLevel = 0; }), memory},
        {with([](PngCompression& c) { c.memoryLevel = 10; }), memory},
    };
    for (const auto& [compression, reason] : cases) {
        const Written written = writeToMemory(picture.view, {}, compression);
        EXPECT_FALSE(written.result);
        EXPECT_EQ(written.result.reason, reason);
        // Not even the signature may be out, so the settings have to be checked before the first
        // write.
        EXPECT_EQ(written.bytes, "");
    }
}

// A sink that fails anywhere, at the signature, a chunk's head or inside the image data:
// the system's reason, and nothing taken after the failure.
TEST(PngFormatTest, ASinkThatFailsPartWayGivesItsReason) {
    const Picture picture = label(0x000000, 0xFFFFFF, false);
    // The length of a complete file, used to place the limits. This relies on the same picture and
    // settings giving the same bytes every time.
    const std::size_t whole = writeToMemory(picture.view).bytes.size();
    // 0 and 5 fall inside the 8-byte signature. 33 is the signature and the 25 bytes of the IHDR
    // chunk, so the next chunk fails at its first byte. whole - 1 lacks just the last byte of the
    // file.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{5}, std::size_t{33}, whole / 2, whole - 1}) {
        MemorySink sink(limit);
        const PngWriteResult result = writePng(sink, picture.view);
        EXPECT_FALSE(result) << limit;
        EXPECT_EQ(result.reason, std::strerror(ENOSPC)) << limit;
        EXPECT_LE(sink.bytes().size(), limit);
    }
    // With room for precisely the whole file the write succeeds, so the failures above come from
    // the limit alone.
    MemorySink exact(whole);
    EXPECT_TRUE(writePng(exact, picture.view));
}

// A stream that cannot take the bytes: the reason is the system's.
TEST(PngFormatTest, AFullDeviceIsReportedWithTheSystemsReason) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    const Picture picture = pictureOf(400, 400, [](std::int32_t x, std::int32_t y) {
        return opaque(static_cast<std::uint32_t>(x) & 0xFF, static_cast<std::uint32_t>(y) & 0xFF, 0x40);
    });
    StreamSink sink(full);
    // The stream may fail while rows are written or only when its buffer is flushed. The result
    // has to carry the error either way, so the writer cannot report success before flushing.
    const PngWriteResult result = writePng(sink, picture.view);
    // Closed before the checks: the result already has its reason, and the sink is not used again.
    std::fclose(full);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.reason, std::strerror(ENOSPC));
}

TEST(PngResolutionTest, DotsPerInchBecomePixelsPerMetreToTheNearest) {
    // An inch is 0.0254 metres, so the value is divided by that and rounded: 300 gives 11811.02
    // and so 11811, 72 gives 2834.6 and so 2835. A result that rounds to 0, as for 0.01, cannot be
    // stated.
    const std::vector<std::pair<double, std::optional<std::uint32_t>>> cases = {
        {300, 11811},
        {72, 2835},
        {96, 3780},
        {600, 23622},
        {203.2, 8000},
        {0.0254, 1},
        {0, std::nullopt},
        {-300, std::nullopt},
        {0.01, std::nullopt},  // 0.39 pixels per metre
        {6e7, std::nullopt},   // more than 2^31 - 1
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& [dotsPerInch, perMetre] : cases) {
        EXPECT_EQ(pixelsPerMetre(dotsPerInch), perMetre) << dotsPerInch;
    }
}

TEST(PngResolutionTest, TheResolutionIsReadBackFromTheFile) {
    for (const bool transparent : {false, true}) {
        // The transparent picture has a tRNS chunk besides its palette, so the resolution is
        // checked both with and without one in the file.
        const Picture picture = transparent ? bars(20, 4, black, clear) : label(0x000000, 0xFFFFFF, false);
        const Written written = writeToMemory(picture.view, PngOptions{300.0});
        ASSERT_TRUE(written.result) << written.result.reason;
        const auto decoded = decode(written.bytes);
        ASSERT_TRUE(decoded);
        ASSERT_TRUE(decoded->resolution);
        EXPECT_EQ(decoded->resolution->x, 11811u);
        EXPECT_EQ(decoded->resolution->y, 11811u);
        // PNG can also state a mere aspect ratio with no unit, and then the numbers would not mean
        // dots per metre.
        EXPECT_EQ(decoded->resolution->unit, PNG_RESOLUTION_METER);
        EXPECT_EQ(firstDifference(picture.view, *decoded), "");
    }
}

TEST(PngResolutionTest, AResolutionAPngCannotStateWritesNothing) {
    const Picture picture = bars(20, 4, black, white);
    // Zero is passed on purpose as a stated resolution. It must be refused with a reason, unlike
    // options left at their default, which write no resolution at all.
    const Written written = writeToMemory(picture.view, PngOptions{0.0});
    EXPECT_FALSE(written.result);
    EXPECT_EQ(written.result.reason, "a resolution of 0 dpi cannot be stated in a PNG");
    EXPECT_EQ(written.bytes, "");

    const ScratchDirectory folder;
    const auto path = (folder / "label.png").string();
    EXPECT_FALSE(writePngFile(path, picture.view, {}, PngOptions{-1.0}));
    // The folder has to be empty after the refusal, so neither an empty label.png nor a temporary
    // file may be left behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace barcode::testing
