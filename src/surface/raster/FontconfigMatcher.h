#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "surface/raster/FontLibrary.h"

struct _FcConfig;

namespace barcode {

// What fontconfig's configuration depends on before any file is read: the library
// version and the environment that chooses the configuration files and the user's
// folders. Reads no file. Empty when a value cannot be written on one line.
[[nodiscard]] std::string fontconfigIdentity();

// Finds faces with fontconfig, whose configuration, and the scan of every font folder
// it names, is loaded only on the first match. Not thread-safe.
class FontconfigMatcher {
public:
    FontconfigMatcher() noexcept;
    FontconfigMatcher(const FontconfigMatcher&) = delete;
    FontconfigMatcher& operator=(const FontconfigMatcher&) = delete;
    ~FontconfigMatcher();

    // fontconfig always answers with its best match: the family itself when installed,
    // otherwise a monospace face when there is one, otherwise whatever face it has.
    // Nullopt when it has none.
    [[nodiscard]] std::optional<FaceReport> match(std::string_view family);

    // Every file and folder whose change can change a match: the configuration files
    // read, the font folders, and the user's configuration files that would be read were
    // they there. Empty before the first match.
    [[nodiscard]] std::vector<std::string> configurationPaths() const;

private:
    struct ConfigDeleter {
        void operator()(_FcConfig* config) const noexcept;
    };

    [[nodiscard]] _FcConfig* config() noexcept;

    std::unique_ptr<_FcConfig, ConfigDeleter> config_;
    bool loaded_ = false;
};

}  // namespace barcode
