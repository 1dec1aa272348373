#include "surface/raster/FontconfigMatcher.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <set>

namespace barcode {

namespace {

constexpr const char* fallbackFamily = "monospace";

// The variables fontconfig reads to find its configuration files and the user's fonts.
constexpr const char* configurationVariables[] = {
    "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
};

struct PatternDeleter {
    void operator()(FcPattern* pattern) const noexcept { FcPatternDestroy(pattern); }
};
using PatternPointer = std::unique_ptr<FcPattern, PatternDeleter>;

struct StringListDeleter {
    void operator()(FcStrList* list) const noexcept { FcStrListDone(list); }
};
using StringListPointer = std::unique_ptr<FcStrList, StringListDeleter>;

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

void addAll(std::set<std::string>& paths, FcStrList* list) {
    const StringListPointer owned(list);
    if (!owned) {
        return;
    }
    while (const FcChar8* path = FcStrListNext(owned.get())) {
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
    std::string identity = "fontconfig " + std::to_string(FcGetVersion()) + "\n";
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

void FontconfigMatcher::ConfigDeleter::operator()(FcConfig* config) const noexcept { FcConfigDestroy(config); }

FontconfigMatcher::FontconfigMatcher() noexcept = default;

FontconfigMatcher::~FontconfigMatcher() = default;

FcConfig* FontconfigMatcher::config() noexcept {
    if (!loaded_) {
        loaded_ = true;
        config_.reset(FcInitLoadConfigAndFonts());
    }
    return config_.get();
}

std::optional<FaceReport> FontconfigMatcher::match(std::string_view family) {
    FcConfig* const fontconfig = config();
    const PatternPointer pattern(FcPatternCreate());
    if (fontconfig == nullptr || !pattern) {
        return std::nullopt;
    }
    const std::string requested(family);
    if (!requested.empty()) {
        FcPatternAddString(pattern.get(), FC_FAMILY, fcText(requested.c_str()));
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, fcText(fallbackFamily));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (!FcConfigSubstitute(fontconfig, pattern.get(), FcMatchPattern)) {
        return std::nullopt;
    }
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const PatternPointer matched(FcFontMatch(fontconfig, pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!matched || FcPatternGetString(matched.get(), FC_FILE, 0, &file) != FcResultMatch) {
        return std::nullopt;
    }
    FaceReport face{FaceReport::Kind::Fallback, {}, plainText(file), 0};
    int index = 0;
    if (FcPatternGetInteger(matched.get(), FC_INDEX, 0, &index) == FcResultMatch) {
        face.index = index;
    }
    // A face lists every family it belongs to; the first is its own name.
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(matched.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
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
    std::set<std::string> paths;
    addAll(paths, FcConfigGetConfigFiles(config_.get()));
    addParentFolders(paths);
    addAll(paths, FcConfigGetFontDirs(config_.get()));
    addUserConfiguration(paths);
    return {paths.begin(), paths.end()};
}

}  // namespace barcode
