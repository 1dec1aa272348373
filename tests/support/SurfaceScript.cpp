/*
 * Turns arbitrary bytes into a host image layout and a list of drawing calls, plays the list on
 * two worlds, and describes the first pixel or size in which they differ. One world draws with
 * RasterSurface, the other with ReferenceSurface, and both start from the same pixels. The whole
 * script is decoded before anything is drawn, so both worlds get identical calls. They are
 * compared at each Read call and once more at the end; an empty string means that no difference
 * was found.
 */
#include "support/SurfaceScript.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "catalogue/TextConstants.h"
#include "support/ReferenceSurface.h"
#include "surface/raster/RasterSurface.h"

namespace barcode::testing {
namespace {

// Bytes left over once this many calls are decoded are ignored.
constexpr std::size_t maxCalls = 400;
constexpr std::size_t offscreenSlots = 3;
constexpr std::size_t hostSlot = 0;
constexpr std::size_t windowSlot = 1;
// Slot 0 is the host's image, slot 1 the window into it, and slots 2 to 4 are off-screen; code
// below relies on the off-screen slots starting at 2.
constexpr std::size_t slotCount = 2 + offscreenSlots;
// Off-screen images stay this small, so that a script runs in milliseconds.
constexpr std::int64_t maxOffscreenPixels = 120'000;

// Values at which adding a size or an offset in 32 bits would overflow, and those around zero.
constexpr std::array<std::int32_t, 6> extremes = {INT_MIN, INT_MIN + 1, -1, 0, INT_MAX - 1, INT_MAX};
constexpr std::array<ColorRef, 6> palette = {0x000000, 0xFFFFFF, 0xA05020, 0x40C010, 0x808080, 0x0000FF};

struct FontSize {
    std::int32_t height, width;
};
// The last three have a zero width, a zero height and a negative width.
constexpr std::array<FontSize, 8> fontSizes = {
    FontSize{9, 4}, FontSize{13, 6}, FontSize{18, 9}, FontSize{27, 13},
    FontSize{40, 20}, FontSize{60, 0}, FontSize{0, 5}, FontSize{11, -5}};

// Reads the script front to back and gives zeros once it has run out, so a script of any length,
// even an empty one, decodes to something. It only views the bytes, which must outlive it.
class ScriptReader {
public:
    explicit ScriptReader(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {}

    [[nodiscard]] bool done() const noexcept { return next_ >= bytes_.size(); }
    std::uint32_t byte() noexcept { return done() ? 0u : bytes_[next_++]; }
    std::uint32_t word() noexcept { return byte() | byte() << 8; }
    std::uint32_t quad() noexcept { return word() | word() << 16; }

    // Mostly near an image of extent pixels, now and then anywhere in 32 bits.
    std::int32_t position(std::int32_t extent) noexcept {
        // For an extent of 100 the default gives -12 to 111, so calls start on both sides of each
        // edge. An extent of 0, an image not made yet, still leaves a divisor of 24.
        switch (byte() % 16) {
            case 0: return extremes[byte() % extremes.size()];
            case 1: return static_cast<std::int32_t>(quad());
            default: return static_cast<std::int32_t>(word() % static_cast<std::uint32_t>(extent + 24)) - 12;
        }
    }
    // Mostly up to a little more than extent; some empty or reversed, some extreme.
    std::int32_t length(std::int32_t extent) noexcept {
        // For an extent of 100 the default gives 1 to 116; case 1 gives 0 down to -7.
        switch (byte() % 16) {
            case 0: return extremes[byte() % extremes.size()];
            case 1: return -static_cast<std::int32_t>(byte() % 8);
            default: return 1 + static_cast<std::int32_t>(word() % static_cast<std::uint32_t>(extent + 16));
        }
    }
    ColorRef color() noexcept {
        // Choices 6 and 7 fall outside the palette and take any 32-bit value, top byte included.
        const std::uint32_t choice = byte() % 8;
        return choice < palette.size() ? palette[choice] : quad();
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
};

struct Size {
    std::int32_t width = 0, height = 0;
};

// One record for every kind of call; a kind uses only some of the fields and the others keep their
// zeros. For Copy, slot is the source and target the destination. count, step, pattern and
// otherColor belong to Bars, and Read needs none.
struct Call {
    enum class Kind { Fill, Bars, Text, Copy, Create, Release, Read };
    Kind kind = Kind::Read;
    std::size_t slot = 0;
    std::size_t target = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0, srcX = 0, srcY = 0;
    ColorRef color = 0, otherColor = 0;
    std::uint32_t count = 0, step = 0, pattern = 0;
    FontSize font;
    std::string text;
};

// Where the host's image lies in its buffer, and the part of it the window shows.
struct Layout {
    Size host;
    // Counted in pixels, 0 to 4 more than the host's width. The padding is part of the compared
    // buffer, so a draw that spills into it shows up.
    std::int32_t stride = 0;
    std::int32_t windowLeft = 0, windowTop = 0;
    Size window;
    std::uint32_t seed = 0;
    std::uint32_t alphas = 0;
};

// The order of the reads is the script's format: moving one changes what every stored script
// means. An empty script gives a host of 4100 by 1 pixels, no padding and a window of one pixel at
// the top left.
Layout layoutFrom(ScriptReader& reader) {
    Layout layout;
    if (reader.byte() % 8 == 0) {  // wider than a fill band: one row a band
        layout.host = {static_cast<std::int32_t>(4100 + reader.word() % 400), static_cast<std::int32_t>(1 + reader.byte() % 6)};
    } else {
        layout.host = {static_cast<std::int32_t>(1 + reader.word() % 320), static_cast<std::int32_t>(1 + reader.byte() % 160)};
    }
    layout.stride = layout.host.width + static_cast<std::int32_t>(reader.byte() % 5);
    // The corner lies inside the host, so at least one column and one row remain and the divisors
    // below cannot be zero. With a host width of 100 and a left edge of 99, the window is 1 wide.
    layout.windowLeft = static_cast<std::int32_t>(reader.word() % static_cast<std::uint32_t>(layout.host.width));
    layout.windowTop = static_cast<std::int32_t>(reader.byte() % static_cast<std::uint32_t>(layout.host.height));
    layout.window = {1 + static_cast<std::int32_t>(reader.word() % static_cast<std::uint32_t>(layout.host.width - layout.windowLeft)),
                     1 + static_cast<std::int32_t>(reader.byte() % static_cast<std::uint32_t>(layout.host.height - layout.windowTop))};
    layout.seed = reader.quad();
    layout.alphas = reader.byte() % 4;
    return layout;
}

Size offscreenSizeFrom(ScriptReader& reader) {
    // Huge, empty and negative sizes, returned as they stand without the pixel limit applied
    // below.
    constexpr std::array<Size, 6> refused = {Size{INT_MAX, 1}, Size{65536, 1025}, Size{0, 5},
                                             Size{-3, 4},      Size{5, -1},       Size{INT_MIN, INT_MIN}};
    const std::uint32_t kind = reader.byte() % 16;
    if (kind == 0) {
        return refused[reader.byte() % refused.size()];
    }
    Size size = kind == 1 ? Size{static_cast<std::int32_t>(4100 + reader.word() % 600), static_cast<std::int32_t>(1 + reader.byte() % 8)}
                          : Size{static_cast<std::int32_t>(1 + reader.word() % 400), static_cast<std::int32_t>(1 + reader.byte() % 200)};
    // The width is at least 1 here, so the division is defined. For a width of 400 the limit
    // allows a height of 300.
    size.height = static_cast<std::int32_t>(std::min<std::int64_t>(size.height, maxOffscreenPixels / size.width));
    return size;
}

// The calls of a script, with the sizes of the images as they will be at each call, so
// that positions fall around them.
std::vector<Call> callsFrom(ScriptReader& reader, const Layout& layout) {
    // Off-screen slots start at 0 by 0. These sizes only steer where later calls fall; the
    // comparison looks at the images themselves.
    std::array<Size, slotCount> sizes{};
    sizes[hostSlot] = layout.host;
    sizes[windowSlot] = layout.window;
    std::vector<Call> calls;
    while (!reader.done() && calls.size() < maxCalls) {
        Call call;
        // Of sixteen values, four give a fill, three each bars, text and a copy, and one each a
        // create, a release and a read.
        const std::uint32_t kind = reader.byte() % 16;
        call.slot = reader.byte() % slotCount;
        const Size size = sizes[call.slot];
        if (kind < 4) {
            call.kind = Call::Kind::Fill;
            call.x = reader.position(size.width);
            call.y = reader.position(size.height);
            call.width = kind == 0 ? size.width : reader.length(size.width);
            call.height = kind == 0 ? size.height : reader.length(size.height);
            // The position was read from the script all the same and is now dropped, so that the
            // fill covers the whole image.
            if (kind == 0) {
                call.x = call.y = 0;  // the background
            }
            call.color = reader.color();
        } else if (kind < 7) {
            call.kind = Call::Kind::Bars;
            call.count = 1 + reader.byte() % 160;
            call.x = reader.position(size.width);
            call.step = 1 + reader.byte() % 6;
            call.pattern = reader.byte();
            call.y = reader.position(size.height);
            call.height = reader.length(size.height);
            call.color = reader.color();
            call.otherColor = reader.color();
        } else if (kind < 10) {
            call.kind = Call::Kind::Text;
            call.font = fontSizes[reader.byte() % fontSizes.size()];
            call.x = reader.position(size.width);
            call.y = reader.position(size.height);
            call.color = reader.color();
            // Up to nine bytes of any value, zero included.
            for (std::uint32_t length = reader.byte() % 10; length > 0; --length) {
                call.text.push_back(static_cast<char>(reader.byte()));
            }
        } else if (kind < 13) {
            call.kind = Call::Kind::Copy;
            // The target may be the source itself, or the host while the source is the window, so
            // copies can overlap within one buffer.
            call.target = reader.byte() % slotCount;
            const Size target = sizes[call.target];
            call.x = reader.position(target.width);
            call.y = reader.position(target.height);
            // Scaled by the larger image, so that a copy can run past the edge of the smaller one.
            call.width = reader.length(std::max(size.width, target.width));
            call.height = reader.length(std::max(size.height, target.height));
            call.srcX = reader.position(size.width);
            call.srcY = reader.position(size.height);
        } else if (kind == 13) {
            call.kind = Call::Kind::Create;
            // Maps any slot to an off-screen one (0 to 2, 1 to 3, 4 to 3), so the host and the
            // window are never replaced or released.
            call.slot = 2 + call.slot % offscreenSlots;
            const Size made = offscreenSizeFrom(reader);
            call.width = made.width;
            call.height = made.height;
            // A size over the image bound counts as no image, and later positions for this slot
            // fall around 0.
            sizes[call.slot] = RasterImage::fitsBound(made.width, made.height) ? made : Size{};
        } else if (kind == 14) {
            call.kind = Call::Kind::Release;
            call.slot = 2 + call.slot % offscreenSlots;
            sizes[call.slot] = Size{};
        } else {
            call.kind = Call::Kind::Read;
        }
        calls.push_back(std::move(call));
    }
    return calls;
}

// Depends only on the layout and the index, so both worlds start from equal buffers. The mixing
// spreads neighbouring indexes over all bits; alphas then makes the pixels opaque (0), gives them
// zero alpha (1), leaves the alpha as mixed (2), or does so for every third pixel and makes the
// rest opaque (3).
std::uint32_t hostPixel(const Layout& layout, std::size_t index) {
    std::uint32_t value = static_cast<std::uint32_t>(index) * 0x9E3779B1u ^ layout.seed;
    value ^= value >> 15;
    value *= 0x85EBCA77u;
    value ^= value >> 13;
    switch (layout.alphas) {
        case 0: return value | 0xFF000000u;
        case 1: return value & 0x00FFFFFFu;
        case 2: return value;
        default: return index % 3 == 0 ? value : value | 0xFF000000u;
    }
}

using WrapPixels = std::function<std::unique_ptr<DrawSurface>(const PixelView&)>;

// A host's buffer with the surfaces of one kind over it and made from it.
class World {
public:
    // The surfaces point into buffer_, so it gets its full size here and must not be resized
    // later.
    World(const Layout& layout, const WrapPixels& wrap)
        : buffer_(static_cast<std::size_t>(layout.stride) * static_cast<std::size_t>(layout.host.height)) {
        for (std::size_t i = 0; i < buffer_.size(); ++i) {
            buffer_[i] = hostPixel(layout, i);
        }
        const PixelView host{buffer_.data(), layout.host.width, layout.host.height, layout.stride};
        surfaces_[hostSlot] = wrap(host);
        // The window starts inside the host's rows and keeps the host's stride, so what is drawn
        // through either surface changes the same pixels.
        surfaces_[windowSlot] = wrap(PixelView{host.row(layout.windowTop) + layout.windowLeft, layout.window.width,
                                               layout.window.height, layout.stride});
    }

    // Calls on a slot that holds no surface, such as an off-screen one before its first Create,
    // are skipped.
    void play(const Call& call) {
        DrawSurface* const surface = surfaces_[call.slot].get();
        switch (call.kind) {
            case Call::Kind::Fill:
                if (surface != nullptr) {
                    surface->fillRect(call.x, call.y, call.width, call.height, call.color);
                }
                break;
            case Call::Kind::Bars:
                if (surface != nullptr) {
                    drawBars(*surface, call);
                }
                break;
            case Call::Kind::Text:
                if (surface != nullptr) {
                    drawText(*surface, call);
                }
                break;
            case Call::Kind::Copy:
                if (surface != nullptr && surfaces_[call.target] != nullptr) {
                    surface->copyTo(*surfaces_[call.target], call.x, call.y, call.width, call.height, call.srcX,
                                    call.srcY);
                }
                break;
            case Call::Kind::Create:
                // The old surface is given up before its slot is refilled, so the local pointer to
                // it must not be used from here on.
                releaseSurface(std::move(surfaces_[call.slot]));
                surfaces_[call.slot] = surfaces_[hostSlot]->createCompatibleSurface(call.width, call.height);
                break;
            case Call::Kind::Release:
                if (surface != nullptr) {
                    // The slot keeps its surface, so later calls also reach one whose image has
                    // been released.
                    surface->releaseImage();
                }
                break;
            case Call::Kind::Read: break;
        }
    }

    [[nodiscard]] const std::vector<std::uint32_t>& buffer() const noexcept { return buffer_; }
    [[nodiscard]] PixelView offscreen(std::size_t slot) const noexcept {
        return surfaces_[slot] != nullptr ? surfaces_[slot]->pixels() : PixelView{};
    }

private:
    // Bars of one to four pixels, step pixels apart, so that some overlap, in two colours.
    static void drawBars(DrawSurface& surface, const Call& call) {
        for (std::uint32_t i = 0; i < call.count; ++i) {
            // Computed in 64 bits because the start may be close to INT_MAX; bars that would begin
            // beyond it are left out.
            const std::int64_t x = std::int64_t{call.x} + std::int64_t{i} * call.step;
            // Each pair of bits in pattern gives one width, lowest pair first, repeating after
            // four bars: 0x1B gives 4, 3, 2, 1.
            const auto width = static_cast<std::int32_t>(1 + (call.pattern >> (i % 4 * 2) & 3u));
            if (x <= INT_MAX) {
                surface.fillRect(static_cast<std::int32_t>(x), call.y, width, call.height,
                                 i % 2 == 0 ? call.color : call.otherColor);
            }
        }
    }

    // The way the renderer draws text.
    static void drawText(DrawSurface& surface, const Call& call) {
        Font font = surface.createFont(call.font.height, call.font.width, fontFace);
        Font* const previous = surface.selectFont(&font);
        surface.setTextColor(call.color);
        surface.setTransparentText();
        surface.drawText(call.x, call.y, call.text);
        // The font is a local object, so it is deselected before it is released; otherwise the
        // surface would be left pointing at it.
        surface.selectFont(previous);
        surface.releaseFont(font);
    }

    // Declared before the surfaces, so that it is destroyed after them and they never outlive the
    // pixels they view.
    std::vector<std::uint32_t> buffer_;
    std::array<std::unique_ptr<DrawSurface>, slotCount> surfaces_;
};

std::string describe(std::size_t call, const std::string& where, std::int64_t x, std::int64_t y, std::uint32_t drawn,
                     std::uint32_t expected) {
    std::ostringstream out;
    // Hexadecimal output starts only after the coordinates, which stay decimal.
    out << "after call " << call << ": " << where << " pixel " << x << "," << y << " is " << std::hex << drawn
        << ", drawn at once " << expected;
    return out.str();
}

// Looks at the host's buffer first, then at each off-screen image. The window needs no check of
// its own, since its pixels are the host's. Both worlds must come from the same layout, which
// makes their buffers equally long.
std::string firstDifference(World& deferred, World& reference, std::size_t call, std::int32_t stride) {
    const std::vector<std::uint32_t>& drawn = deferred.buffer();
    const std::vector<std::uint32_t>& expected = reference.buffer();
    const auto mismatch = std::mismatch(drawn.begin(), drawn.end(), expected.begin());
    if (mismatch.first != drawn.end()) {
        const auto index = mismatch.first - drawn.begin();
        // With a stride of 103, index 210 is pixel 4,2. An x at or beyond the host's width lies in
        // the padding.
        return describe(call, "host", index % stride, index / stride, *mismatch.first, *mismatch.second);
    }
    for (std::size_t slot = 2; slot < slotCount; ++slot) {
        const PixelView a = deferred.offscreen(slot);
        const PixelView b = reference.offscreen(slot);
        const std::string where = "off-screen " + std::to_string(slot - 2);
        // The loop below walks both images by the size of the first, so the sizes have to match
        // before any row is read.
        if (a.empty() != b.empty() || a.width != b.width || a.height != b.height) {
            return "after call " + std::to_string(call) + ": " + where + " differs in size";
        }
        for (std::int32_t y = 0; y < a.height; ++y) {
            const auto row = std::mismatch(a.row(y), a.row(y) + a.width, b.row(y));
            if (row.first != a.row(y) + a.width) {
                return describe(call, where, row.first - a.row(y), y, *row.first, *row.second);
            }
        }
    }
    return {};
}

}  // namespace

std::string firstDifferenceInScript(std::span<const std::uint8_t> script) {
    ScriptReader reader(script);
    const Layout layout = layoutFrom(reader);
    const std::vector<Call> calls = callsFrom(reader, layout);
    World deferred(layout, [](const PixelView& pixels) { return std::make_unique<RasterSurface>(pixels); });
    World reference(layout, [](const PixelView& pixels) { return std::make_unique<ReferenceSurface>(pixels); });
    for (std::size_t i = 0; i < calls.size(); ++i) {
        deferred.play(calls[i]);
        reference.play(calls[i]);
        // A comparison asks the off-screen surfaces for their pixels. Keeping it to Read calls
        // leaves runs of drawing that no such request interrupts.
        if (calls[i].kind == Call::Kind::Read) {
            if (std::string difference = firstDifference(deferred, reference, i, layout.stride); !difference.empty()) {
                return difference;
            }
        }
    }
    // Catches what was drawn after the last Read. Calls are numbered from 0, so a message naming
    // the number of calls comes from this final check.
    return firstDifference(deferred, reference, calls.size(), layout.stride);
}

}  // namespace barcode::testing
