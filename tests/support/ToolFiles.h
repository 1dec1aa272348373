#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace barcode::testing {

struct Png {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    // The pixel's bytes R, G, B, A read as one number 0xRRGGBBAA.
    [[nodiscard]] std::uint32_t pixel(std::uint32_t x, std::uint32_t y) const;
};

// Decodes PNG bytes back into RGBA rows with libpng's simplified reader.
[[nodiscard]] std::optional<Png> decodePng(const std::string& bytes);
[[nodiscard]] std::optional<Png> readPng(const std::filesystem::path& path);

struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PngHeader&, const PngHeader&) = default;
};

// The size a PNG file declares, read without decoding its rows.
[[nodiscard]] std::optional<PngHeader> readPngHeader(const std::filesystem::path& path);

[[nodiscard]] std::string fileBytes(const std::filesystem::path& path);
// Replaces the file's whole content with text.
void writeFile(const std::filesystem::path& path, const std::string& text);

// The names in folder, hidden ones included.
[[nodiscard]] std::set<std::string> entriesOf(const std::filesystem::path& folder);

// The names in folder that the tool gives its temporary files.
[[nodiscard]] std::set<std::string> temporaryFilesIn(const std::filesystem::path& folder);

[[nodiscard]] std::size_t lineCount(const std::string& text);

}  // namespace barcode::testing
