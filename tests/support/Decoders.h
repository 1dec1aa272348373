#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace barcode::testing {

// What a program run without a shell printed, and how it ended.
struct CommandResult {
    int exitCode = -1;  // the exit status; -1 when it could not be started or was killed
    std::string out;
    std::string err;
};

// Runs argv[0] found on PATH (or by its path) with the given arguments; no shell is
// involved, so no argument is ever re-parsed. Standard input is empty.
[[nodiscard]] CommandResult runCommand(const std::vector<std::string>& argv);

// A folder of its own under the system's temporary folder, removed with everything in
// it on destruction.
class ScratchDirectory {
public:
    ScratchDirectory();
    ScratchDirectory(ScratchDirectory&& other) noexcept;
    ScratchDirectory& operator=(ScratchDirectory&&) = delete;
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory();

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
    [[nodiscard]] std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// One symbol as a decoder reports it: its format name in that decoder's own words
// ("UPC-A", "EAN-13", "I2/5", "CODE-39", "Codabar" for zbar; "UPC-A", "ITF", "Code39",
// "Codabar" for zxing-cpp) and the decoded data.
struct DecodedSymbol {
    std::string format;
    std::string text;

    friend bool operator==(const DecodedSymbol&, const DecodedSymbol&) = default;
};

// The first symbol zbarimg finds, with UPC-A, UPC-E, Interleaved 2 of 5, Code 39 and
// Codabar enabled; nullopt when it finds none. zbar ignores Interleaved 2 of 5 symbols
// shorter than itfMinimumLength digits.
[[nodiscard]] std::optional<DecodedSymbol> decodeWithZbar(const std::filesystem::path& png,
                                                          int itfMinimumLength = 6);

// The first symbol the zxing-cpp reader finds; nullopt when it finds none.
[[nodiscard]] std::optional<DecodedSymbol> decodeWithZxing(const std::filesystem::path& png);

// The bytes of the first QR Code zbarimg finds, exactly as the symbol holds them (no
// character set conversion); nullopt when it finds none.
[[nodiscard]] std::optional<std::string> decodeQrBytesWithZbar(const std::filesystem::path& png);

// The same from the zxing-cpp reader. `pure` tells it that the image holds one upright
// symbol on a plain background, which it needs to find the largest versions drawn at one
// pixel per module.
[[nodiscard]] std::optional<std::string> decodeQrBytesWithZxing(const std::filesystem::path& png, bool pure = false);

// A PNG of one symbol in a scratch folder that goes away with it.
class RenderedPng {
public:
    RenderedPng() = default;
    [[nodiscard]] const std::filesystem::path& path() const noexcept { return file_; }
    // Lets a RenderedPng go straight to the decoders.
    operator const std::filesystem::path&() const noexcept { return file_; }

private:
    friend RenderedPng renderToPng(std::int32_t, const std::string&, std::int32_t, std::int32_t);
    ScratchDirectory folder_;
    std::filesystem::path file_;
};

// Draws text in symbology at moduleWidth pixels per module, with bars tall enough to
// scan and a margin of marginModules modules on every side, and writes it as a PNG. The
// path is empty when the PNG could not be written.
[[nodiscard]] RenderedPng renderToPng(std::int32_t symbology, const std::string& text, std::int32_t moduleWidth,
                                      std::int32_t marginModules = 10);

}  // namespace barcode::testing
