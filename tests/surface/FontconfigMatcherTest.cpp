#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "surface/raster/FontconfigMatcher.h"

namespace barcode {
namespace {

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(FontconfigMatcherTest, TheLibraryIsAskedOnlyOnTheFirstMatchAndThenWatched) {
    FontconfigMatcher matcher;
    EXPECT_EQ(matcher.problem(), "");
    EXPECT_TRUE(matcher.configurationPaths().empty()) << "nothing loaded before a match";

    const std::optional<FaceReport> face = matcher.match("DejaVu Sans");
    ASSERT_TRUE(face.has_value());
    EXPECT_FALSE(face->file.empty());
    EXPECT_EQ(matcher.problem(), "");
    const std::vector<std::string> paths = matcher.configurationPaths();
    const std::string library = FontconfigMatcher::defaultLibraryFile();
    EXPECT_TRUE(std::any_of(paths.begin(), paths.end(), [&](const std::string& path) {
        return path.starts_with('/') && endsWith(path, "/" + library);
    })) << "an update of the library itself invalidates what it chose";
}

// Each watched path costs every warm call a look at it. The configuration the system's
// packages install, linked into conf.d by the dozen, is replaced whole when it changes,
// so its folder stands for it; a file an administrator may edit in place is watched
// itself.
TEST(FontconfigMatcherTest, PackageConfigurationIsWatchedThroughItsFolder) {
    FontconfigMatcher matcher;
    ASSERT_TRUE(matcher.match("DejaVu Sans").has_value());
    const std::string library = FontconfigMatcher::defaultLibraryFile();
    for (const std::string& path : matcher.configurationPaths()) {
        SCOPED_TRACE(path);
        std::error_code error;
        const std::filesystem::path real = std::filesystem::canonical(path, error);
        if (error || !real.string().starts_with("/usr/") || endsWith(path, "/" + library)) {
            continue;
        }
        EXPECT_TRUE(std::filesystem::is_directory(real)) << "a package's file is watched through its folder";
    }
}

TEST(FontconfigMatcherTest, AnUnusableLibraryIsAProblemNotAMatch) {
    struct Case {
        const char* library;
        const char* problemStart;
        const char* problemEnd;
    };
    const Case cases[] = {
        {"libbarcode-no-such-library.so.1", "cannot load libbarcode-no-such-library.so.1: ", ""},
        // A library that loads but is not fontconfig: the C library lacks its functions.
        {"libc.so.6", "cannot use /", "libc.so.6: it has no function FcInitLoadConfigAndFonts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        FontconfigMatcher matcher(c.library);
        EXPECT_FALSE(matcher.match("DejaVu Sans").has_value());
        EXPECT_TRUE(matcher.problem().starts_with(c.problemStart)) << matcher.problem();
        EXPECT_TRUE(endsWith(matcher.problem(), c.problemEnd)) << matcher.problem();
        EXPECT_TRUE(matcher.configurationPaths().empty());
        EXPECT_FALSE(matcher.match("DejaVu Sans").has_value()) << "a second match finds no library either";
    }
}

}  // namespace
}  // namespace barcode
