#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "surface/raster/FontLibrary.h"

struct _FcConfig;

namespace barcode {

// What fontconfig's configuration depends on before any file is read: the version
// built against and the environment that chooses the configuration files and the
// user's folders. Reads no file and loads no library. Empty when a value cannot be
// written on one line.
[[nodiscard]] std::string fontconfigIdentity();

struct FontconfigFunctions;

// Finds faces with fontconfig, whose library, configuration, and the scan of every font
// folder it names, are loaded only on the first match, so that a process whose faces
// all come from the face cache never maps the library. Not thread-safe.
class FontconfigMatcher {
public:
    // Opens libraryFile (fontconfig's soname unless a test names another) on the first
    // match.
    explicit FontconfigMatcher(std::string libraryFile = defaultLibraryFile()) noexcept;
    FontconfigMatcher(const FontconfigMatcher&) = delete;
    FontconfigMatcher& operator=(const FontconfigMatcher&) = delete;
    ~FontconfigMatcher();

    // fontconfig always answers with its best match: the family itself when installed,
    // otherwise a monospace face when there is one, otherwise whatever face it has.
    // Nullopt when it has none, or when the library does not load (see problem()).
    [[nodiscard]] std::optional<FaceReport> match(std::string_view family);

    // Every file and folder whose change can change a match: the library itself, the
    // configuration files read (those under /usr, which packages replace whole, through
    // their folders), the font folders, and the user's configuration files that would be
    // read were they there. Empty before the first match.
    [[nodiscard]] std::vector<std::string> configurationPaths() const;

    // Why the first match found no library to ask ("cannot load libfontconfig.so.1:
    // ..."); empty before it, and when the library loaded.
    [[nodiscard]] std::string problem() const;

    [[nodiscard]] static std::string defaultLibraryFile();

private:
    struct ConfigDeleter {
        void (*destroy)(_FcConfig*);  // no default: the enclosing class must be complete for one
        void operator()(_FcConfig* config) const noexcept { destroy(config); }
    };

    [[nodiscard]] _FcConfig* config() noexcept;

    std::string libraryFile_;
    // Declared before the configuration, which its library destroys.
    std::unique_ptr<FontconfigFunctions> fontconfig_;
    std::unique_ptr<_FcConfig, ConfigDeleter> config_;
    bool loaded_ = false;
};

}  // namespace barcode
