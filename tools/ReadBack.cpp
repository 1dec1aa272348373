/*
 * Checks a drawn image against its symbol's data by calling a function in a shared library opened
 * at run time. read() turns away symbols the rules refuse before the library is touched, then has
 * load() run once and calls entry_. load() leaves either entry_ set or loadError_ filled, and
 * later reads reuse that outcome, so a failed load is not repeated.
 */
#include "ReadBack.h"

#include <dlfcn.h>

#include <array>
#include <system_error>
#include <utility>

#include "verify/ReadBackRules.h"

namespace barcode {
namespace {

// Room for any reason the module gives: its quoted texts are cut short.
constexpr std::size_t reasonCapacity = 512;

// dlerror() hands back the latest failure and clears it, so call this straight after the failing
// call.
std::string dlopenError() {
    const char* error = ::dlerror();
    return error != nullptr ? error : "unknown error";
}

}  // namespace

std::optional<std::string> readBackUnsupported(std::int32_t symbology, const EncodedSymbol& encoded) {
    return readBackRefusal(symbology, encoded.data);
}

void ReadBackModule::HandleCloser::operator()(void* handle) const noexcept { ::dlclose(handle); }

ReadBackModule::ReadBackModule(std::vector<std::filesystem::path> candidates) : candidates_(std::move(candidates)) {}

ReadBackModule::~ReadBackModule() = default;

void ReadBackModule::load() {
    std::string looked;
    for (const std::filesystem::path& file : candidates_) {
        // dlopen searches for a bare or relative name along paths a caller's
        // environment chooses; an absolute one it takes as it is.
        if (!file.is_absolute()) {
            continue;
        }
        std::error_code error;
        // Given an error code, exists() returns false instead of throwing, so a file that cannot
        // be checked counts as absent and the search goes on.
        if (!std::filesystem::exists(file, error)) {
            looked += (looked.empty() ? "" : ", ") + file.string();
            continue;
        }
        // RTLD_NOW makes unresolved functions fail here, with a message, instead of in the middle
        // of a read.
        handle_.reset(::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
        // A file that exists but does not load ends the search; later candidates are not tried.
        if (!handle_) {
            loadError_ = "cannot load the read-back module " + file.string() + ": " + dlopenError();
            return;
        }
        entry_ = reinterpret_cast<barcode_readback_fn>(::dlsym(handle_.get(), BARCODE_READBACK_ENTRY_POINT));
        if (entry_ == nullptr) {
            // The message is built before the reset, since dlclose() could replace what dlerror()
            // holds.
            loadError_ = "cannot load the read-back module " + file.string() + ": " + dlopenError();
            handle_.reset();
        }
        return;
    }
    loadError_ = looked.empty() ? "the read-back module is not installed"
                                : "the read-back module is not installed; looked for " + looked;
}

ReadBackResult ReadBackModule::read(const PixelView& image, std::int32_t symbology, const EncodedSymbol& encoded) {
    if (std::optional<std::string> refusal = readBackUnsupported(symbology, encoded)) {
        return {false, std::move(*refusal)};
    }
    std::call_once(loadOnce_, [this] { load(); });
    if (entry_ == nullptr) {
        return {false, loadError_};
    }
    // Zeroed, so a call that writes no reason yields an empty string.
    std::array<char, reasonCapacity> reason{};
    const int matched = entry_(image.pixels, image.width, image.height, image.stride, symbology,
                               encoded.data.data(), encoded.data.size(), reason.data(), reason.size());
    if (matched == 1) {
        return {true, {}};
    }
    return {false, reason.data()};
}

std::vector<std::filesystem::path> ReadBackModule::installedLocations() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without the program's path there are no candidates, and load() reports the module as not
    // installed.
    if (error || !program.is_absolute()) {
        return {};
    }
    const std::filesystem::path folder = program.parent_path();
    return {folder / BARCODE_READBACK_MODULE_FILE,
            (folder / BARCODE_READBACK_FROM_PROGRAM / BARCODE_READBACK_MODULE_FILE).lexically_normal()};
}

ReadBackResult readBack(const PixelView& image, std::int32_t symbology, const EncodedSymbol& encoded) {
    static ReadBackModule module(ReadBackModule::installedLocations());
    return module.read(image, symbology, encoded);
}

}  // namespace barcode
