// fontconfig, FreeType and libqrencode are opened by the tool only when a run needs them.
// Each run is a child process with a face cache folder of the test's own; the dynamic
// loader's LD_DEBUG=files report says which libraries it opened, and a folder on
// LD_LIBRARY_PATH holds stand-ins for those that should fail to load.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fixtures/Decoders.h"
#include "fixtures/ToolFiles.h"

namespace barcode::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> lazyLibraries = {"libfontconfig.so.1", "libfreetype.so.6", "libqrencode.so.4"};

// The file of the zlib this test is linked with: a real library that has none of the
// functions the tool looks for in the others.
fs::path zlibFile() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&zlibVersion), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return info.dli_fname;
}

class LazyLibrariesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(scratch_ / "cache");
        fs::create_directory(scratch_ / "libraries");
    }

    fs::path output() const { return scratch_ / "drawn.png"; }
    fs::path standIns() const { return scratch_ / "libraries"; }

    // The tool drawing text as symbology into output(), which is removed first, with the
    // face cache in cacheHome, the stand-ins first on the loader's path, and the loader
    // reporting every library it opens.
    CommandResult run(const std::string& symbology, const std::string& text, const fs::path& cacheHome,
                      const std::vector<std::string>& options = {}) {
        fs::remove(output());
        std::vector<std::string> command = {"env", "LD_DEBUG=files", "LD_LIBRARY_PATH=" + standIns().string(),
                                            "XDG_CACHE_HOME=" + cacheHome.string(), BARCODE_RENDER_TOOL, "-s",
                                            symbology, "-t", text, "-o", output().string()};
        command.insert(command.end(), options.begin(), options.end());
        return runCommand(command);
    }
    CommandResult run(const std::string& symbology, const std::string& text) {
        return run(symbology, text, scratch_ / "cache");
    }

    // A run that fills the face cache, so that later runs find their face there.
    void warmFaceCache() {
        const CommandResult warm = run("ean13", "400638133390");
        ASSERT_EQ(warm.exitCode, 0) << warm.err;
    }

    ScratchDirectory scratch_;
};

// The lazily opened libraries the loader's report names.
std::set<std::string> openedLazily(const std::string& loaderReport) {
    std::set<std::string> opened;
    for (const std::string& library : lazyLibraries) {
        if (loaderReport.find("file=" + library) != std::string::npos) {
            opened.insert(library);
        }
    }
    return opened;
}

TEST_F(LazyLibrariesTest, ARunOpensOnlyTheLibrariesItsSymbolNeeds) {
    warmFaceCache();
    const fs::path emptyCache = scratch_ / "empty-cache";
    fs::create_directory(emptyCache);
    struct Case {
        const char* what;
        const char* symbology;
        const char* text;
        bool coldFaceCache;
        std::set<std::string> opened;
    };
    const Case cases[] = {
        {"an EAN-13 whose face and glyphs are cached", "ean13", "400638133390", false, {}},
        {"an EAN-13 without a font cache", "ean13", "400638133390", true, {"libfontconfig.so.1", "libfreetype.so.6"}},
        {"a Code 128 whose letters are not cached", "code128", "BOX-1000", false, {"libfreetype.so.6"}},
        {"a QR Code", "qr", "hello, world", false, {"libqrencode.so.4"}},
        {"a Data Matrix", "datamatrix", "hello, world", false, {}},
        {"a Code 128", "code128", "BOX-1000", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(emptyCache / "barcoderender");
        const CommandResult drawn = c.coldFaceCache ? run(c.symbology, c.text, emptyCache) : run(c.symbology, c.text);
        EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
        EXPECT_TRUE(fs::is_regular_file(output()));
        EXPECT_EQ(openedLazily(drawn.err), c.opened);
    }
}

// A run whose face and glyphs an earlier run kept draws the same bytes as that earlier
// run, which found them with fontconfig and rendered them with FreeType, and opens
// neither.
TEST_F(LazyLibrariesTest, AWarmRunDrawsTheColdRunsBytesWithoutFreeType) {
    struct Case {
        const char* what;
        const char* symbology;
        const char* text;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"an EAN-13", "ean13", "400638133390", {}},
        {"an EAN-13 in monochrome text", "ean13", "400638133390", {"--mono"}},
        {"an EAN-13 with larger digits", "ean13", "400638133390", {"--text-size", "28px"}},
        {"an EAN-13 in another face", "ean13", "400638133390", {"--font", "DejaVu Serif"}},
        {"a UPC-A", "upca", "03600029145", {}},
        {"an EAN-8", "ean8", "9638507", {}},
        {"a Code 128", "code128", "BOX-1000", {}},
        {"a Code 39", "code39", "PART-42", {"--height", "80px"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path cache = scratch_ / "warm-cache";
        fs::remove_all(cache);
        fs::create_directory(cache);
        const CommandResult cold = run(c.symbology, c.text, cache, c.options);
        ASSERT_EQ(cold.exitCode, 0) << cold.err;
        EXPECT_EQ(openedLazily(cold.err), (std::set<std::string>{"libfontconfig.so.1", "libfreetype.so.6"}));
        const std::string coldBytes = fileBytes(output());
        ASSERT_FALSE(coldBytes.empty());
        for (int warmRun = 0; warmRun < 2; ++warmRun) {
            const CommandResult warm = run(c.symbology, c.text, cache, c.options);
            EXPECT_EQ(warm.exitCode, 0) << warm.err;
            EXPECT_EQ(openedLazily(warm.err), std::set<std::string>{}) << "warm run " << warmRun;
            EXPECT_EQ(fileBytes(output()), coldBytes) << "warm run " << warmRun;
        }
    }
}

// The same pixels whichever way the libraries were found: the stand-ins of libraries a
// run does not open change nothing.
TEST_F(LazyLibrariesTest, BrokenLibrariesARunDoesNotNeedLeaveItsOutputAlone) {
    warmFaceCache();
    const std::string expected = fileBytes(output());
    ASSERT_FALSE(expected.empty());
    for (const std::string& library : lazyLibraries) {
        writeFile(standIns() / library, "not a library\n");
    }
    const CommandResult drawn = run("ean13", "400638133390");
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    EXPECT_EQ(fileBytes(output()), expected);
}

// A library that does not load, or lacks a function, is named with the reason, the run
// fails without a crash and writes nothing.
TEST_F(LazyLibrariesTest, AnUnusableLibraryIsNamedAndNothingIsWritten) {
    const fs::path zlib = zlibFile();
    ASSERT_TRUE(fs::is_regular_file(zlib)) << zlib;
    const fs::path emptyCache = scratch_ / "empty-cache";
    fs::create_directory(emptyCache);
    struct Case {
        const char* library;
        const char* symbology;
        const char* text;
        const char* firstFunction;
    };
    const Case cases[] = {
        {"libqrencode.so.4", "qr", "hello", "QRinput_new2"},
        {"libfontconfig.so.1", "ean13", "400638133390", "FcInitLoadConfigAndFonts"},
    };
    for (const Case& c : cases) {
        for (const bool isLibrary : {false, true}) {
            SCOPED_TRACE(std::string(c.symbology) + (isLibrary ? ", a library without its functions" : ", no library"));
            fs::remove_all(standIns());
            fs::create_directory(standIns());
            if (isLibrary) {
                fs::copy_file(zlib, standIns() / c.library);
            } else {
                writeFile(standIns() / c.library, "not a library\n");
            }
            fs::remove_all(emptyCache / "barcoderender");
            const CommandResult drawn = run(c.symbology, c.text, emptyCache);
            EXPECT_EQ(drawn.exitCode, 1) << drawn.err;
            EXPECT_FALSE(fs::exists(output()));
            const std::string reason = isLibrary ? (standIns() / c.library).string() + ": it has no function " +
                                                       c.firstFunction
                                                 : std::string("cannot load ") + c.library + ": ";
            EXPECT_NE(drawn.err.find(reason), std::string::npos) << drawn.err;
        }
    }
}

// A glyph the glyph cache lacks needs the face. When FreeType no longer loads (zlib
// stands in for it), a label that needs such a glyph is refused with the reason and no
// file, never drawn without it, while labels whose glyphs are all kept still draw.
TEST_F(LazyLibrariesTest, ALabelWhoseGlyphsCannotBeRenderedIsRefused) {
    warmFaceCache();
    const std::string drawn = fileBytes(output());
    const fs::path zlib = zlibFile();
    ASSERT_TRUE(fs::is_regular_file(zlib)) << zlib;
    fs::copy_file(zlib, standIns() / "libfreetype.so.6");

    const CommandResult kept = run("ean13", "400638133390");
    EXPECT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(fileBytes(output()), drawn) << "every glyph it needs is kept";

    struct Case {
        const char* symbology;
        const char* text;
    };
    const Case cases[] = {
        {"ean13", "257257257257"},  // digits the cache does not hold, at a kept size
        {"code128", "ABC"},         // a size the cache holds nothing of
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CommandResult lost = run(c.symbology, c.text);
        EXPECT_EQ(lost.exitCode, 1) << lost.err;
        EXPECT_NE(lost.err.find("its text cannot be drawn: no font face loads: "), std::string::npos) << lost.err;
        EXPECT_FALSE(fs::exists(output()));
    }
}

}  // namespace
}  // namespace barcode::testing
