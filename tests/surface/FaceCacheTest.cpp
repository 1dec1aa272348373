// The tool's face cache, seen from outside: each run is a child process with its own
// cache folder and a fontconfig configuration whose only font folder the test fills.
// fontconfig writes its own cache into the configuration's cachedir whenever it loads,
// so a run that leaves that folder missing did not load fontconfig.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/Decoders.h"
#include "fixtures/ToolFiles.h"
#include "surface/raster/FaceCache.h"
#include "surface/raster/FontLibrary.h"

namespace barcode::testing {
namespace {

namespace fs = std::filesystem;

const fs::path dejaVuFolder = "/usr/share/fonts/truetype/dejavu";

// The word the cache stores for a regular file as it is now.
std::string fileSignature(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return "-";
    }
    std::string word = "f";
    for (const auto value : {std::intmax_t(info.st_dev), std::intmax_t(info.st_ino), std::intmax_t(info.st_size),
                             std::intmax_t(info.st_mtim.tv_sec), std::intmax_t(info.st_mtim.tv_nsec),
                             std::intmax_t(info.st_ctim.tv_sec), std::intmax_t(info.st_ctim.tv_nsec)}) {
        word.append(":").append(std::to_string(value));
    }
    return word;
}

// The entry's line that names the font file, replaced by one naming face index of path
// as the file is now.
std::string withFontFile(const std::string& entry, const fs::path& path, const std::string& index = "0") {
    const std::size_t start = entry.find("\nfile ") + 1;
    const std::size_t end = entry.find('\n', start);
    return entry.substr(0, start) + "file " + index + " " + fileSignature(path) + " " + path.string() +
           entry.substr(end);
}

// An entry's lines without its checksum line, which sealed() puts back as the cache would
// for the entry's name.
std::string withoutChecksum(const std::string& entry) { return entry.substr(0, entry.rfind("\nsum ") + 1); }
std::string sealed(const fs::path& entry, const std::string& text) {
    return sealedFaceEntry(entry.filename().string(), text);
}

std::string flipped(std::string text, std::size_t at) {
    text.at(at) = static_cast<char>(text.at(at) ^ 0x01);
    return text;
}

class FaceCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* face : {"DejaVuSerif.ttf", "DejaVuSansMono.ttf"}) {
            ASSERT_TRUE(fs::exists(dejaVuFolder / face)) << "fonts-dejavu-core is not installed";
        }
        for (const char* folder : {"serif", "mono", "home", "cache", "elsewhere"}) {
            fs::create_directory(scratch_ / folder);
        }
        fs::copy_file(dejaVuFolder / "DejaVuSerif.ttf", scratch_ / "serif/DejaVuSerif.ttf");
        fs::copy_file(dejaVuFolder / "DejaVuSansMono.ttf", scratch_ / "mono/DejaVuSansMono.ttf");
        serifConfig_ = configuration("serif-conf", scratch_ / "serif");
        monoConfig_ = configuration("mono-conf", scratch_ / "mono");
        serifImage_ = referenceImage(serifConfig_);
        monoImage_ = referenceImage(monoConfig_);
        ASSERT_FALSE(serifImage_.empty());
        ASSERT_NE(serifImage_, monoImage_) << "the two faces must draw differently for these tests to tell them apart";
    }

    // A configuration, in a folder of its own, whose only font folder is fonts.
    fs::path configuration(const std::string& name, const fs::path& fonts) {
        fs::create_directories(scratch_ / name);
        const fs::path file = scratch_ / name / "fonts.conf";
        writeConfiguration(file, fonts);
        return file;
    }

    void writeConfiguration(const fs::path& file, const fs::path& fonts) {
        writeFile(file, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                        "<fontconfig><dir>" + fonts.string() + "</dir><cachedir>" + fontconfigCache().string() +
                            "</cachedir></fontconfig>\n");
    }

    fs::path output() const { return scratch_ / "drawn.png"; }

    // Runs the tool on the same EAN-13 (or another symbol) with config and the cache in
    // cacheHome, into output(), which is removed first.
    CommandResult run(const fs::path& config, const fs::path& cacheHome, const std::string& symbology = "ean13",
                      const std::string& text = "400638133390") {
        fs::remove(output());
        return runCommand({"env", "-u", "FONTCONFIG_PATH", "-u", "FONTCONFIG_SYSROOT", "-u", "XDG_CONFIG_HOME", "-u",
                           "XDG_DATA_HOME", "HOME=" + (scratch_ / "home").string(),
                           "XDG_CACHE_HOME=" + cacheHome.string(), "FONTCONFIG_FILE=" + config.string(),
                           BARCODE_RENDER_TOOL, "-s", symbology, "-t", text, "-o", output().string()});
    }

    // The PNG's bytes; empty when the run failed.
    std::string draw(const fs::path& config, const fs::path& cacheHome) {
        const CommandResult drawn = run(config, cacheHome);
        EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
        return drawn.exitCode == 0 ? fileBytes(output()) : std::string();
    }
    std::string draw(const fs::path& config) { return draw(config, scratch_ / "cache"); }

    std::string referenceImage(const fs::path& config) {
        fs::create_directory(scratch_ / "reference-cache");
        return draw(config, scratch_ / "reference-cache");
    }

    fs::path fontconfigCache() const { return scratch_ / "fontconfig-cache"; }
    // True when fontconfig was loaded since the last call.
    bool fontconfigLoaded() const {
        const bool loaded = fs::exists(fontconfigCache());
        fs::remove_all(fontconfigCache());
        return loaded;
    }

    // Every file in the cache folder but the glyph cache's.
    std::vector<fs::path> entries() const {
        std::vector<fs::path> found;
        for (const auto& item : fs::directory_iterator(scratch_ / "cache/barcoderender")) {
            if (!item.path().filename().string().starts_with("glyphs-")) {
                found.push_back(item.path());
            }
        }
        return found;
    }
    // The one entry there is, after a first draw has made it.
    fs::path entry() const {
        const std::vector<fs::path> found = entries();
        return found.size() == 1 ? found.front() : fs::path();
    }

    ScratchDirectory scratch_;
    fs::path serifConfig_;
    fs::path monoConfig_;
    std::string serifImage_;
    std::string monoImage_;
};

TEST_F(FaceCacheTest, AHitDrawsTheStoredFaceWithoutLoadingFontconfig) {
    fontconfigLoaded();
    EXPECT_EQ(draw(serifConfig_), serifImage_);
    EXPECT_TRUE(fontconfigLoaded()) << "the first run finds the face with fontconfig";
    const fs::path stored = entry();
    ASSERT_FALSE(stored.empty());
    const std::string storedText = fileBytes(stored);
    EXPECT_EQ(fs::status(stored).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(draw(serifConfig_), serifImage_);
        EXPECT_FALSE(fontconfigLoaded()) << "run " << run;
        EXPECT_EQ(entries(), std::vector<fs::path>{stored}) << "no temporary file stays";
        EXPECT_EQ(fileBytes(stored), storedText);
    }
}

TEST_F(FaceCacheTest, EachConfigurationFileHasItsOwnEntry) {
    EXPECT_EQ(draw(serifConfig_), serifImage_);
    EXPECT_EQ(draw(monoConfig_), monoImage_);
    EXPECT_EQ(entries().size(), 2u);
    fontconfigLoaded();
    EXPECT_EQ(draw(serifConfig_), serifImage_);
    EXPECT_EQ(draw(monoConfig_), monoImage_);
    EXPECT_FALSE(fontconfigLoaded());
}

// Each change turns the serif set-up into one where the monospace face is chosen.
TEST_F(FaceCacheTest, AChangeOfConfigurationOrFontsIsLookedUpAgain) {
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a font added to the font folder",
         [&] { fs::copy_file(scratch_ / "mono/DejaVuSansMono.ttf", scratch_ / "serif/DejaVuSansMono.ttf"); }},
        {"the configuration file rewritten", [&] { writeConfiguration(serifConfig_, scratch_ / "mono"); }},
        {"the font file rewritten in place",
         [&] { writeFile(scratch_ / "serif/DejaVuSerif.ttf", fileBytes(scratch_ / "mono/DejaVuSansMono.ttf")); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        fs::remove_all(scratch_ / "cache/barcoderender");
        fs::remove_all(scratch_ / "serif");
        fs::create_directory(scratch_ / "serif");
        fs::copy_file(dejaVuFolder / "DejaVuSerif.ttf", scratch_ / "serif/DejaVuSerif.ttf");
        writeConfiguration(serifConfig_, scratch_ / "serif");
        ASSERT_EQ(draw(serifConfig_), serifImage_);
        const std::string before = fileBytes(entry());

        change.apply();
        fontconfigLoaded();
        EXPECT_EQ(draw(serifConfig_), monoImage_);
        EXPECT_TRUE(fontconfigLoaded());
        EXPECT_NE(fileBytes(entry()), before) << "the entry is stored again";
    }
}

// Whatever sits where the entry should be, the face drawn is fontconfig's, and the entry
// is written anew where it can be.
TEST_F(FaceCacheTest, DamagedEntriesAreNeverTrustedAndAreReplaced) {
    ASSERT_EQ(draw(serifConfig_), serifImage_);
    const fs::path stored = entry();
    ASSERT_FALSE(stored.empty());
    const std::string valid = fileBytes(stored);
    const std::string lines = withoutChecksum(valid);
    const fs::path serifFile = scratch_ / "serif/DejaVuSerif.ttf";
    const fs::path elsewhere = scratch_ / "elsewhere/target";
    writeFile(elsewhere, "not to be touched\n");
    // The monospace configuration's entry, whole and valid under its own name.
    std::string otherEntry;
    for (const auto& item : fs::directory_iterator(scratch_ / "reference-cache/barcoderender")) {
        if (item.path().filename() != stored.filename()) {
            otherEntry = fileBytes(item.path());
        }
    }
    ASSERT_FALSE(otherEntry.empty());

    struct Damage {
        const char* what;
        std::string text;  // written as the entry, unless make is set
        void (*make)(const fs::path& entry, const fs::path& elsewhere) = nullptr;
        bool replaceable = true;
    };
    const Damage damages[] = {
        {"empty", ""},
        {"garbage", "\x01\xff garbage\n\n"},
        {"cut short", valid.substr(0, valid.size() / 2)},
        // Damage the checksum sees: one bit anywhere, a missing or moved checksum line,
        // another entry in this one's place.
        {"a bit flipped in the head", flipped(valid, valid.find("family "))},
        {"a bit flipped in the font's path", flipped(valid, valid.find("DejaVuSerif.ttf"))},
        {"a bit flipped in the face index", flipped(valid, valid.find("\nfile ") + 6)},
        {"a bit flipped in the checksum", flipped(valid, valid.size() - 2)},
        {"without its checksum", lines},
        {"the checksum line twice", valid + valid.substr(lines.size())},
        {"another configuration's entry", otherEntry},
        // Damage behind a checksum that matches, which the reader still refuses.
        {"without its end", sealed(stored, lines.substr(0, lines.size() - 4))},
        {"a line added", sealed(stored, lines.substr(0, lines.size() - 4) + "watch - /\nend\n")},
        {"an unknown line", sealed(stored, lines.substr(0, lines.size() - 4) + "run rm -rf\nend\n")},
        {"a negative face index", sealed(stored, withFontFile(lines, serifFile, "-1"))},
        {"a face index beyond the file's", sealed(stored, withFontFile(lines, serifFile, "7"))},
        {"a face index that is no number", sealed(stored, withFontFile(lines, serifFile, "0x"))},
        {"a font file that is a device", sealed(stored, withFontFile(lines, "/dev/zero"))},
        {"oversized", valid + std::string(300 * 1024, '#')},
        {"a symbolic link", {}, [](const fs::path& e, const fs::path& target) { fs::create_symlink(target, e); }},
        {"a FIFO", {}, [](const fs::path& e, const fs::path&) { ASSERT_EQ(::mkfifo(e.c_str(), 0600), 0); }},
        {"a folder", {}, [](const fs::path& e, const fs::path&) { fs::create_directory(e); }, false},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        fs::remove_all(stored);
        if (damage.make != nullptr) {
            damage.make(stored, elsewhere);
        } else {
            writeFile(stored, damage.text);
        }
        fontconfigLoaded();
        EXPECT_EQ(draw(serifConfig_), serifImage_);
        EXPECT_TRUE(fontconfigLoaded());
        if (damage.replaceable) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(stored)));
            EXPECT_EQ(fileBytes(stored), valid);
        }
        EXPECT_EQ(fileBytes(elsewhere), "not to be touched\n");
        EXPECT_EQ(entries(), std::vector<fs::path>{stored}) << "no temporary file stays";
    }
}

// An entry rewritten to name another font, with its checksum left or made to match, or a
// file that is no font: the face drawn is fontconfig's, never the one the entry names,
// and the entry is stored anew.
TEST_F(FaceCacheTest, AStoredFaceIsDrawnOnlyWhenItLoadsAsTheFaceTheEntryNames) {
    ASSERT_EQ(draw(serifConfig_), serifImage_);
    const fs::path stored = entry();
    const std::string valid = fileBytes(stored);
    const std::string lines = withoutChecksum(valid);
    const fs::path notAFont = scratch_ / "elsewhere/notes.ttf";
    writeFile(notAFont, std::string(4096, 'x'));
    const std::string otherFont = withFontFile(lines, scratch_ / "mono/DejaVuSansMono.ttf");

    const std::pair<const char*, std::string> rewrites[] = {
        {"another font, old checksum", otherFont + valid.substr(lines.size())},
        {"another font, checksum to match", sealed(stored, otherFont)},
        {"no font, checksum to match", sealed(stored, withFontFile(lines, notAFont))},
    };
    for (const auto& [what, text] : rewrites) {
        SCOPED_TRACE(what);
        writeFile(stored, text);
        fontconfigLoaded();
        EXPECT_EQ(draw(serifConfig_), serifImage_);
        EXPECT_TRUE(fontconfigLoaded());
        EXPECT_EQ(fileBytes(stored), valid);
    }
}

TEST_F(FaceCacheTest, AnUnusableCacheFolderOnlyCostsTheCache) {
    const fs::path cacheHome = scratch_ / "cache";
    struct Folder {
        const char* what;
        void (*make)(const fs::path& cacheHome, const fs::path& elsewhere);
    };
    const Folder folders[] = {
        {"a file", [](const fs::path& home, const fs::path&) { writeFile(home / "barcoderender", "x"); }},
        {"a symbolic link to a folder",
         [](const fs::path& home, const fs::path& elsewhere) { fs::create_symlink(elsewhere, home / "barcoderender"); }},
        {"a folder others may write to",
         [](const fs::path& home, const fs::path&) {
             fs::create_directory(home / "barcoderender");
             fs::permissions(home / "barcoderender", fs::perms::all);
         }},
    };
    for (const Folder& folder : folders) {
        SCOPED_TRACE(folder.what);
        fs::remove_all(cacheHome / "barcoderender");
        fs::remove_all(scratch_ / "elsewhere");
        fs::create_directory(scratch_ / "elsewhere");
        folder.make(cacheHome, scratch_ / "elsewhere");
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(draw(serifConfig_), serifImage_);
            EXPECT_TRUE(fontconfigLoaded()) << "nothing is cached, run " << run;
        }
        EXPECT_TRUE(fs::is_empty(scratch_ / "elsewhere"));
    }
}

// What the tool says of the face, whether it came from fontconfig or, on the second run,
// from the cache.
TEST_F(FaceCacheTest, TheToolNamesAFallbackFaceAndRefusesToDrawWithoutAny) {
    const fs::path ocrB = "/usr/share/fonts/opentype/ocr-b/OCRB.otf";
    fs::create_directory(scratch_ / "ocr-b");
    if (fs::exists(ocrB)) {
        fs::copy_file(ocrB, scratch_ / "ocr-b/OCRB.otf");
    }
    fs::create_directory(scratch_ / "no-fonts");
    struct Case {
        const char* what;
        fs::path config;
        int exitCode;
        std::string message;  // the whole of standard error
        bool needsOcrB = false;
    };
    const fs::path serifFile = scratch_ / "serif/DejaVuSerif.ttf";
    const Case cases[] = {
        {"serif only", serifConfig_, 0,
         "barcode-render: warning: font 'OCR B' is not installed; text drawn with DejaVu Serif (" +
             serifFile.string() + ")\n"},
        {"no fonts", configuration("empty-conf", scratch_ / "no-fonts"), 1,
         "barcode-render: error: no font face loads for the printed text; install OCR-B (Debian package "
         "fonts-ocr-b)\n"},
        {"OCR-B", configuration("ocr-b-conf", scratch_ / "ocr-b"), 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsOcrB && !fs::exists(ocrB)) {
            continue;  // fonts-ocr-b is not installed
        }
        fontconfigLoaded();
        for (const bool cached : {false, true}) {
            const CommandResult drawn = run(c.config, scratch_ / "cache");
            EXPECT_EQ(drawn.exitCode, c.exitCode) << "cached " << cached;
            EXPECT_EQ(drawn.err, c.message) << "cached " << cached;
            EXPECT_EQ(fs::exists(output()), c.exitCode == 0) << "cached " << cached;
            // Only a face that loads is kept.
            EXPECT_EQ(fontconfigLoaded(), !cached || c.exitCode != 0) << "cached " << cached;
        }
    }
}

// QR Code prints no text: it draws where no face loads, without looking for one.
TEST_F(FaceCacheTest, QrCodeNeedsNoFace) {
    fs::create_directory(scratch_ / "no-fonts");
    const fs::path noFonts = configuration("empty-conf", scratch_ / "no-fonts");
    fontconfigLoaded();
    const CommandResult drawn = run(noFonts, scratch_ / "cache", "qr", "https://example.com/qr");
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
    EXPECT_EQ(drawn.err, "");
    EXPECT_EQ(decodeWithZbar(output()), (DecodedSymbol{"QR-Code", "https://example.com/qr"}));
    EXPECT_FALSE(fontconfigLoaded());
}

// The library keeps faces between processes only in a folder its host names.
TEST(FontCacheFolderTest, NothingIsKeptUnlessTheHostAsks) {
    ScratchDirectory scratch;
    ASSERT_EQ(::setenv("XDG_CACHE_HOME", scratch.path().c_str(), 1), 0);
    EXPECT_EQ(defaultFontCacheFolder(), scratch.path() / "barcoderender");
    // Names no font has, so that each is resolved, and stored, once in this process.
    EXPECT_NE(reportFace("Unheard-of Family A").kind, FaceReport::Kind::None);
    EXPECT_TRUE(fs::is_empty(scratch.path())) << "no folder named: nothing kept";

    const fs::path chosen = scratch.path() / "chosen/faces";
    setFontCacheFolder(chosen.string());
    EXPECT_NE(reportFace("Unheard-of Family B").kind, FaceReport::Kind::None);
    EXPECT_TRUE(fs::is_directory(chosen));
    EXPECT_FALSE(fs::exists(scratch.path() / "barcoderender"));
    const auto entriesKept = [&chosen] {
        return std::distance(fs::directory_iterator(chosen), fs::directory_iterator());
    };
    EXPECT_EQ(entriesKept(), 1);

    setFontCacheFolder("");
    EXPECT_NE(reportFace("Unheard-of Family C").kind, FaceReport::Kind::None);
    EXPECT_EQ(entriesKept(), 1) << "turned off again";
}

}  // namespace
}  // namespace barcode::testing
