#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/EncodedSymbol.h"
#include "fixtures/Decoders.h"

namespace barcode::testing {

// A linear symbol painted straight from its module string, independent of the
// renderer: each character of `modules` unitPixels wide, quiet zones of quietModules
// modules, bars 60 pixels tall, the symbol's bearers, and a white margin.
struct ModuleImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> grey;  // row after row, 0 black, 255 white
};

[[nodiscard]] ModuleImage paintModules(const EncodedSymbol& symbol, std::int32_t unitPixels,
                                       std::int32_t quietModules = 10);

// The image as an 8-bit grey PNG in a scratch folder of its own.
class ModulePng {
public:
    ModulePng(const EncodedSymbol& symbol, std::int32_t unitPixels);
    [[nodiscard]] const std::filesystem::path& path() const noexcept { return file_; }
    [[nodiscard]] bool written() const noexcept { return written_; }

private:
    ScratchDirectory folder_;
    std::filesystem::path file_;
    bool written_ = false;
};

// The bytes ZXingReader reports for the first symbol of the format it finds, and
// its symbology identifier ("]C0", "]C1", "]I1"); nullopt when it finds none.
struct ZxingBytes {
    std::string identifier;
    std::string bytes;
};
[[nodiscard]] std::optional<ZxingBytes> zxingBytes(const std::filesystem::path& png, const std::string& format);

// The data zbarimg reports with --raw, its line end taken off; nullopt when it finds none.
[[nodiscard]] std::optional<std::string> zbarRaw(const std::filesystem::path& png);

// The width in modules of the symbol the peer encoder dumps for these arguments
// (data last): the row ends at its last bar; nullopt when it refuses the data.
[[nodiscard]] std::optional<std::size_t> peerWidth(std::vector<std::string> arguments);

// Every byte as \xNN, for the peer's --esc.
[[nodiscard]] std::string escapedForPeer(const std::string& bytes);

}  // namespace barcode::testing
