#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "ReadBack.h"
#include "platform/Pdf417Modules.h"
#include "verify/ReadBackAbi.h"

namespace barcode {
namespace {

struct HandleCloser {
    void operator()(void* handle) const noexcept { ::dlclose(handle); }
};

// The read-back module, opened on the first PDF417 symbol and kept for the process.
class Pdf417Writer {
public:
    Pdf417Writer() {
        for (const std::filesystem::path& file : ReadBackModule::installedLocations()) {
            std::error_code error;
            if (!file.is_absolute() || !std::filesystem::exists(file, error)) {
                continue;
            }
            handle_.reset(::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
            if (handle_) {
                entry_ = reinterpret_cast<barcode_pdf417_fn>(::dlsym(handle_.get(), BARCODE_PDF417_ENTRY_POINT));
            }
            return;
        }
    }

    [[nodiscard]] barcode_pdf417_fn entry() const noexcept { return entry_; }

private:
    std::unique_ptr<void, HandleCloser> handle_;
    barcode_pdf417_fn entry_ = nullptr;
};

}  // namespace

// The tool's PDF417 modules: the writer of the read-back module, so that a run that
// draws no PDF417 symbol never maps the writer's library. No module, no symbol.
std::optional<ModuleGrid> encodePdf417Modules(std::string_view bytes, std::int32_t errorCorrectionLevel) noexcept {
    try {
        static const Pdf417Writer writer;
        if (writer.entry() == nullptr) {
            return std::nullopt;
        }
        ModuleGrid grid;
        grid.dark.resize(BARCODE_PDF417_MAX_MODULES);
        if (writer.entry()(bytes.data(), bytes.size(), errorCorrectionLevel, grid.dark.data(), grid.dark.size(),
                           &grid.rows, &grid.columns) != 1) {
            return std::nullopt;
        }
        grid.dark.resize(static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(grid.columns));
        return grid;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace barcode
