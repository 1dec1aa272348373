#include "surface/raster/FontconfigMatcher.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/SharedLibrary.h"

namespace barcode {

// The functions of fontconfig the matcher calls, from the library opened on its first
// match.
struct FontconfigFunctions {
    SharedLibrary library;
    decltype(FcInitLoadConfigAndFonts)* loadConfig = nullptr;
    decltype(FcConfigDestroy)* destroyConfig = nullptr;
    decltype(FcConfigSubstitute)* substitute = nullptr;
    decltype(FcDefaultSubstitute)* defaultSubstitute = nullptr;
    decltype(FcFontMatch)* fontMatch = nullptr;
    decltype(FcConfigGetConfigFiles)* configFiles = nullptr;
    decltype(FcConfigGetFontDirs)* fontDirs = nullptr;
    decltype(FcPatternCreate)* createPattern = nullptr;
    decltype(FcPatternDestroy)* destroyPattern = nullptr;
    decltype(FcPatternAddString)* addString = nullptr;
    decltype(FcPatternAddBool)* addBool = nullptr;
    decltype(FcPatternGetString)* getString = nullptr;
    decltype(FcPatternGetInteger)* getInteger = nullptr;
    decltype(FcStrListNext)* nextString = nullptr;
    decltype(FcStrListDone)* doneStrings = nullptr;

    explicit FontconfigFunctions(const char* file) : library(file) {
        library.bind(loadConfig, "FcInitLoadConfigAndFonts");
        library.bind(destroyConfig, "FcConfigDestroy");
        library.bind(substitute, "FcConfigSubstitute");
        library.bind(defaultSubstitute, "FcDefaultSubstitute");
        library.bind(fontMatch, "FcFontMatch");
        library.bind(configFiles, "FcConfigGetConfigFiles");
        library.bind(fontDirs, "FcConfigGetFontDirs");
        library.bind(createPattern, "FcPatternCreate");
        library.bind(destroyPattern, "FcPatternDestroy");
        library.bind(addString, "FcPatternAddString");
        library.bind(addBool, "FcPatternAddBool");
        library.bind(getString, "FcPatternGetString");
        library.bind(getInteger, "FcPatternGetInteger");
        library.bind(nextString, "FcStrListNext");
        library.bind(doneStrings, "FcStrListDone");
    }
};

namespace {

constexpr const char* fallbackFamily = "monospace";

// The variables fontconfig reads to find its configuration files and the user's fonts.
constexpr const char* configurationVariables[] = {
    "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
};

struct PatternDeleter {
    decltype(FcPatternDestroy)* destroy = nullptr;
    void operator()(FcPattern* pattern) const noexcept { destroy(pattern); }
};
using PatternPointer = std::unique_ptr<FcPattern, PatternDeleter>;

struct StringListDeleter {
    decltype(FcStrListDone)* done = nullptr;
    void operator()(FcStrList* list) const noexcept { done(list); }
};
using StringListPointer = std::unique_ptr<FcStrList, StringListDeleter>;

PatternPointer ownedPattern(const FontconfigFunctions& fontconfig, FcPattern* pattern) noexcept {
    return PatternPointer(pattern, PatternDeleter{fontconfig.destroyPattern});
}

const FcChar8* fcText(const char* text) noexcept { return reinterpret_cast<const FcChar8*>(text); }
const char* plainText(const FcChar8* text) noexcept { return reinterpret_cast<const char*>(text); }

constexpr char asciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Family names compare as fontconfig compares them: blanks left out and ASCII letters
// in either case.
bool sameFamily(std::string_view a, std::string_view b) noexcept {
    std::size_t i = 0;
    std::size_t j = 0;
    while (true) {
        while (i < a.size() && a[i] == ' ') {
            ++i;
        }
        while (j < b.size() && b[j] == ' ') {
            ++j;
        }
        if (i == a.size() || j == b.size()) {
            return i == a.size() && j == b.size();
        }
        if (asciiLower(a[i]) != asciiLower(b[j])) {
            return false;
        }
        ++i;
        ++j;
    }
}

void addAll(std::set<std::string>& paths, const FontconfigFunctions& fontconfig, FcStrList* list) {
    const StringListPointer owned(list, StringListDeleter{fontconfig.doneStrings});
    if (!owned) {
        return;
    }
    while (const FcChar8* path = fontconfig.nextString(list)) {
        paths.emplace(plainText(path));
    }
}

// A file added beside a configuration file may be included by a pattern or an optional
// include, so the folders holding them count too.
void addParentFolders(std::set<std::string>& paths) {
    std::set<std::string> parents;
    for (const std::string& path : paths) {
        if (const std::size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0) {
            parents.insert(path.substr(0, slash));
        }
    }
    paths.merge(parents);
}

// Configuration files under /usr belong to the system's packages, which replace them
// rather than change them in place: a replacement shows in the folder's times, and the
// stock set-up links some fifty of them into conf.d, which would each cost a path walk
// through a link on every warm call. Such a file is watched through its folder instead,
// and the link to it through the link's folder, which addParentFolders has added.
void watchPackageFilesByFolder(std::set<std::string>& paths, const std::set<std::string>& configurationFiles) {
    for (const std::string& path : configurationFiles) {
        const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        const std::string_view target = real ? std::string_view(real.get()) : std::string_view();
        if (target.starts_with("/usr/")) {
            paths.erase(path);
            paths.emplace(target.substr(0, target.rfind('/')));
        }
    }
}

const char* nonEmptyVariable(const char* name) noexcept {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The per-user configuration the stock configuration includes when it exists.
void addUserConfiguration(std::set<std::string>& paths) {
    const char* home = nonEmptyVariable("HOME");
    const char* xdgConfig = nonEmptyVariable("XDG_CONFIG_HOME");
    const std::string configHome = xdgConfig != nullptr ? xdgConfig : home != nullptr ? std::string(home) + "/.config" : "";
    if (!configHome.empty()) {
        paths.insert(configHome + "/fontconfig/fonts.conf");
        paths.insert(configHome + "/fontconfig/conf.d");
    }
    if (home != nullptr) {
        paths.insert(std::string(home) + "/.fonts.conf");
        paths.insert(std::string(home) + "/.fonts.conf.d");
    }
}

}  // namespace

std::string fontconfigIdentity() {
    // The library file the matcher loaded is a watched path of every entry, so that an
    // update of it is seen without loading it.
    std::string identity = "fontconfig " + std::to_string(FC_VERSION) + "\n";
    for (const char* name : configurationVariables) {
        const char* value = std::getenv(name);
        if (value == nullptr) {
            identity.append(name).append(" unset\n");
            continue;
        }
        const std::string_view text(value);
        if (text.find('\n') != std::string_view::npos) {
            return {};
        }
        identity.append(name).append("=").append(text).append("\n");
    }
    return identity;
}

std::string FontconfigMatcher::defaultLibraryFile() { return BARCODE_FONTCONFIG_LIBRARY; }

FontconfigMatcher::FontconfigMatcher(std::string libraryFile) noexcept : libraryFile_(std::move(libraryFile)) {}

FontconfigMatcher::~FontconfigMatcher() = default;

FcConfig* FontconfigMatcher::config() noexcept {
    if (loaded_) {
        return config_.get();
    }
    try {
        fontconfig_ = std::make_unique<FontconfigFunctions>(libraryFile_.c_str());
    } catch (const std::bad_alloc&) {
        return nullptr;  // tried again on the next match
    }
    loaded_ = true;
    if (fontconfig_->library.usable()) {
        config_ = std::unique_ptr<FcConfig, ConfigDeleter>(fontconfig_->loadConfig(),
                                                           ConfigDeleter{fontconfig_->destroyConfig});
    }
    return config_.get();
}

std::optional<FaceReport> FontconfigMatcher::match(std::string_view family) {
    FcConfig* const configuration = config();
    if (configuration == nullptr) {
        return std::nullopt;
    }
    const FontconfigFunctions& fc = *fontconfig_;
    const PatternPointer pattern = ownedPattern(fc, fc.createPattern());
    if (!pattern) {
        return std::nullopt;
    }
    const std::string requested(family);
    if (!requested.empty()) {
        fc.addString(pattern.get(), FC_FAMILY, fcText(requested.c_str()));
    }
    fc.addString(pattern.get(), FC_FAMILY, fcText(fallbackFamily));
    fc.addBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (!fc.substitute(configuration, pattern.get(), FcMatchPattern)) {
        return std::nullopt;
    }
    fc.defaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const PatternPointer matched = ownedPattern(fc, fc.fontMatch(configuration, pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!matched || fc.getString(matched.get(), FC_FILE, 0, &file) != FcResultMatch) {
        return std::nullopt;
    }
    FaceReport face{FaceReport::Kind::Fallback, {}, plainText(file), 0};
    int index = 0;
    if (fc.getInteger(matched.get(), FC_INDEX, 0, &index) == FcResultMatch) {
        face.index = index;
    }
    // A face lists every family it belongs to; the first is its own name.
    FcChar8* name = nullptr;
    for (int i = 0; fc.getString(matched.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (i == 0) {
            face.family = plainText(name);
        }
        if (!requested.empty() && sameFamily(plainText(name), requested)) {
            face.kind = FaceReport::Kind::Requested;
            face.family = plainText(name);
            break;
        }
    }
    return face;
}

std::vector<std::string> FontconfigMatcher::configurationPaths() const {
    if (!config_) {
        return {};
    }
    const FontconfigFunctions& fc = *fontconfig_;
    std::set<std::string> configurationFiles;
    addAll(configurationFiles, fc, fc.configFiles(config_.get()));
    std::set<std::string> paths = configurationFiles;
    addParentFolders(paths);
    watchPackageFilesByFolder(paths, configurationFiles);
    addAll(paths, fc, fc.fontDirs(config_.get()));
    addUserConfiguration(paths);
    if (std::string library = fc.library.loadedFile(); library.starts_with('/')) {
        paths.insert(std::move(library));
    }
    return {paths.begin(), paths.end()};
}

std::string FontconfigMatcher::problem() const {
    if (fontconfig_ && !fontconfig_->library.usable()) {
        return fontconfig_->library.problem();
    }
    return loaded_ && !config_ ? "fontconfig loaded no configuration" : "";
}

}  // namespace barcode
