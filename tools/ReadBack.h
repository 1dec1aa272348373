#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/EncodedSymbol.h"
#include "surface/DrawSurface.h"
#include "verify/ReadBackAbi.h"

namespace barcode {

struct ReadBackResult {
    bool ok = false;
    std::string reason;  // when not ok: one line, e.g. "no EAN-13 symbol found"

    explicit operator bool() const noexcept { return ok; }
};

// Why a read-back of this symbol cannot succeed however it is drawn, known before
// anything is drawn: the reader has no format for the symbology, or never reports a
// symbol holding so few characters. Nothing when it can.
[[nodiscard]] std::optional<std::string> readBackUnsupported(std::int32_t symbology, const EncodedSymbol& encoded);

// The module that reads drawn symbols back with the zxing-cpp reader. Nothing is loaded
// until the first read: programs that never read back never load the reader. The module
// is the first of the candidate files that exists, each an absolute path, so neither
// the current directory nor the loader's search path can put another in its place; it
// stays loaded while the object lives.
class ReadBackModule {
public:
    explicit ReadBackModule(std::vector<std::filesystem::path> candidates);
    ReadBackModule(const ReadBackModule&) = delete;
    ReadBackModule& operator=(const ReadBackModule&) = delete;
    ~ReadBackModule();

    // Reads image back as symbology and compares what the reader reports with
    // encoded.data. Loads the module on the first call; fails with the reason when it
    // cannot be loaded.
    [[nodiscard]] ReadBackResult read(const PixelView& image, std::int32_t symbology, const EncodedSymbol& encoded);

    // Where the tool's module lies: beside the running program, as in the build tree,
    // then where the install rule puts it relative to the installed program.
    [[nodiscard]] static std::vector<std::filesystem::path> installedLocations();

private:
    struct HandleCloser {
        void operator()(void* handle) const noexcept;
    };

    void load();

    std::vector<std::filesystem::path> candidates_;
    std::once_flag loadOnce_;
    std::unique_ptr<void, HandleCloser> handle_;
    barcode_readback_fn entry_ = nullptr;
    std::string loadError_;
};

// Reads through the tool's installed module, loaded on the first call and kept for the
// life of the process.
[[nodiscard]] ReadBackResult readBack(const PixelView& image, std::int32_t symbology, const EncodedSymbol& encoded);

}  // namespace barcode
