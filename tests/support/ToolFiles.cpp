/*
 * Reads back what was written to disk so that tests can check it: decoded PNG pixels, the size in
 * a PNG's header, raw bytes, folder entries and line counts. The PNG readers report bad input as
 * nullopt, while fileBytes gives an empty string for a file it cannot open, which decodePng then
 * refuses. temporaryFilesIn filters entriesOf by the prefix from OutputFile.h.
 */
#include "support/ToolFiles.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <fstream>
#include <iterator>

#include "OutputFile.h"

namespace barcode::testing {

std::uint32_t Png::pixel(std::uint32_t x, std::uint32_t y) const {
    // Nothing checks the range, so x must be below width and y below height. With width 10,
    // pixel(3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* bytes = &rgba[(std::size_t{y} * width + x) * 4];
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

std::optional<Png> decodePng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on the format, so that is set first. The row stride of 0 below means
    // tightly packed rows, as pixel() expects.
    Png png{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return png;
}

std::optional<Png> readPng(const std::filesystem::path& path) { return decodePng(fileBytes(path)); }

std::optional<PngHeader> readPngHeader(const std::filesystem::path& path) {
    // The signature, then the IHDR chunk: length, type, width and height big-endian. Read
    // by hand, since libpng's reader refuses sides above a million pixels.
    constexpr std::string_view signatureAndType("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    std::ifstream in(path, std::ios::binary);
    std::array<char, 24> start{};
    if (!in.read(start.data(), start.size()) || std::string_view(start.data(), 16) != signatureAndType) {
        return std::nullopt;
    }
    const auto bigEndian = [&start](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // Without the cast a byte above 0x7f could be sign-extended and overwrite the higher
            // bytes.
            value = value << 8 | static_cast<unsigned char>(start[at + i]);
        }
        return value;
    };
    return PngHeader{bigEndian(16), bigEndian(20)};
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::set<std::string> entriesOf(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::set<std::string> temporaryFilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& name : entriesOf(folder)) {
        if (name.starts_with(temporaryNamePrefix)) {
            names.insert(name);
        }
    }
    return names;
}

std::size_t lineCount(const std::string& text) {
    // A last line without a newline is not counted: "a\nb" gives 1.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace barcode::testing
