/*
 * Paints a linear symbol into a grey buffer, saves it through libpng and runs command line tools
 * whose output the tests compare with. ModulePng paints and writes in its constructor, so its path
 * can go straight to zxingBytes or zbarRaw. The peer functions stand apart from the image: they
 * prepare data for another encoder and measure the symbol it dumps. A tool that exits with an
 * error gives nullopt.
 */
#include "encode/ModuleImage.h"

#include <png.h>

#include <array>
#include <cstdio>

namespace barcode::testing {
namespace {

constexpr std::int32_t barPixels = 60;
constexpr std::int32_t marginPixels = 10;

// Paints black without clipping, so the caller must keep the rectangle inside the image.
void fill(ModuleImage& image, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    for (std::int32_t y = top; y < top + height; ++y) {
        for (std::int32_t x = left; x < left + width; ++x) {
            image.grey[static_cast<std::size_t>(y * image.width + x)] = 0;
        }
    }
}

}  // namespace

ModuleImage paintModules(const EncodedSymbol& symbol, std::int32_t unitPixels, std::int32_t quietModules) {
    const std::int32_t modulePixels = unitPixels * symbol.unitsPerModule;
    const std::int32_t bearer = symbol.bearers.modules * modulePixels;
    const std::int32_t side = symbol.bearers.style == BearerStyle::Frame ? bearer : 0;
    // Quiet zones and bearers count in modules, the module string in units. With 1 pixel a unit, 2
    // units a module, a frame of 5 and a quiet zone of 10, this is 10 + 10 + 20 = 40.
    const std::int32_t symbolLeft = marginPixels + side + quietModules * modulePixels;
    const auto symbolWidth = static_cast<std::int32_t>(symbol.modules.size()) * unitPixels;
    ModuleImage image;
    image.width = 2 * symbolLeft + symbolWidth;
    image.height = 2 * (marginPixels + bearer) + barPixels;
    image.grey.assign(static_cast<std::size_t>(image.width * image.height), 255);
    for (std::size_t i = 0; i < symbol.modules.size(); ++i) {
        if (symbol.modules[i] == '1') {
            fill(image, symbolLeft + static_cast<std::int32_t>(i) * unitPixels, marginPixels + bearer, unitPixels,
                 barPixels);
        }
    }
    if (bearer > 0) {
        const std::int32_t frameWidth = image.width - 2 * marginPixels;
        // The bearers span the quiet zones too, but leave the white margin free.
        fill(image, marginPixels, marginPixels, frameWidth, bearer);
        fill(image, marginPixels, marginPixels + bearer + barPixels, frameWidth, bearer);
        if (side > 0) {
            fill(image, marginPixels, marginPixels, side, barPixels + 2 * bearer);
            fill(image, image.width - marginPixels - side, marginPixels, side, barPixels + 2 * bearer);
        }
    }
    return image;
}

// The folder is declared before the file in the class, so it exists when the path is built from
// it.
ModulePng::ModulePng(const EncodedSymbol& symbol, std::int32_t unitPixels) : file_(folder_ / "symbol.png") {
    const ModuleImage image = paintModules(symbol, unitPixels);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_GRAY;
    // The row stride equals the width because a grey pixel takes one byte.
    written_ = png_image_write_to_file(&png, file_.c_str(), 0, image.grey.data(), image.width, nullptr) != 0;
}

std::optional<ZxingBytes> zxingBytes(const std::filesystem::path& png, const std::string& format) {
    const CommandResult bytes = runCommand({"ZXingReader", "-format", format, "-bytes", png.string()});
    // A second run without -bytes, since the identifier is taken from the reader's description; it
    // stays empty if the label is absent.
    const CommandResult described = runCommand({"ZXingReader", "-format", format, png.string()});
    if (bytes.exitCode != 0 || described.exitCode != 0 || bytes.out.empty()) {
        return std::nullopt;
    }
    ZxingBytes result{{}, bytes.out};
    constexpr std::string_view label = "Identifier: ";
    if (const auto at = described.out.find(label); at != std::string::npos) {
        result.identifier = described.out.substr(at + label.size(), 3);
    }
    return result;
}

std::optional<std::string> zbarRaw(const std::filesystem::path& png) {
    const CommandResult run = runCommand({"zbarimg", "--nodbus", "-q", "--raw", png.string()});
    // Output without a final line end counts as a failure. Only one is taken off, so data ending
    // in a line feed keeps its own.
    if (run.exitCode != 0 || run.out.empty() || run.out.back() != '\n') {
        return std::nullopt;
    }
    return run.out.substr(0, run.out.size() - 1);
}

std::optional<std::size_t> peerWidth(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"zint", "--dump"});
    const CommandResult run = runCommand(arguments);
    if (run.exitCode != 0) {
        return std::nullopt;
    }
    const std::string row = run.out.substr(0, run.out.find('\n'));
    std::size_t bits = 0;
    std::size_t lastBar = 0;
    for (const char c : row) {
        if (c == ' ') {
            continue;
        }
        const int nibble = c <= '9' ? c - '0' : c - 'A' + 10;
        for (int bit = 3; bit >= 0; --bit) {
            ++bits;
            // Remembers the count at the latest dark bit, which drops the zeros that pad the last
            // hex digit: A4 is 1010 0100, so the width is 6, not 8.
            lastBar = (nibble >> bit) & 1 ? bits : lastBar;
        }
    }
    return lastBar;
}

std::string escapedForPeer(const std::string& bytes) {
    std::string escaped;
    for (const char c : bytes) {
        std::array<char, 5> escape{};
        // Through unsigned char first, or a negative char would widen to eight hex digits and be
        // cut off. The five places hold the four characters and the terminator.
        std::snprintf(escape.data(), escape.size(), "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        escaped += escape.data();
    }
    return escaped;
}

}  // namespace barcode::testing
