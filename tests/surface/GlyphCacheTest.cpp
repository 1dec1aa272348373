// The glyph cache: its entry format in this process, and whole drawings in child
// processes forked before this one touched any font, so that each starts with no face
// loaded and no glyph rendered and, as it exits, stores what it rendered as the tool
// would. A child's fonts come from a fontconfig configuration whose only font folder the
// test fills, and its cache from a folder of the test's own.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/TextConstants.h"
#include "platform/FileDescriptor.h"
#include "fixtures/Decoders.h"
#include "fixtures/ToolFiles.h"
#include "surface/raster/CacheFolder.h"
#include "surface/raster/FontFace.h"
#include "surface/raster/FontLibrary.h"
#include "surface/raster/GlyphCache.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"

namespace barcode::testing {
namespace {

namespace fs = std::filesystem;

const fs::path dejaVuFolder = "/usr/share/fonts/truetype/dejavu";

// ---- The entry format ----

std::unique_ptr<Glyph> inkedGlyph(std::int32_t width, std::int32_t rows, std::uint8_t seed) {
    auto glyph = std::make_unique<Glyph>();
    glyph->advance = width + 1;
    glyph->left = -1;
    glyph->top = rows - 2;
    glyph->width = width;
    glyph->rows = rows;
    glyph->coverage = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(width) * rows);
    for (std::int32_t i = 0; i < width * rows; ++i) {
        glyph->coverage[i] = static_cast<std::uint8_t>(seed + i * 17);
    }
    return glyph;
}

class GlyphEntryFormat : public ::testing::Test {
protected:
    GlyphEntryFormat() {
        glyphs_['0'] = inkedGlyph(3, 4, 1);
        glyphs_['7'] = inkedGlyph(2, 5, 9);
        glyphs_[' '] = std::make_unique<Glyph>();
        glyphs_[' ']->advance = 6;
        glyphs_[0xE9] = inkedGlyph(1, 1, 200);
        head_ = glyphEntryHead(key_);
    }

    // The offset of the first glyph's fields, and of the count of glyphs before them.
    static constexpr std::size_t countOffset = 8 + 8 + 3 * 4;
    static constexpr std::size_t firstGlyphOffset = countOffset + 2;
    static constexpr std::size_t glyphFieldsBytes = 1 + 5 * 4;

    std::string entry() const {
        return glyphEntryText(glyphEntryName(key_), head_, freeType_, size_, metrics_, glyphs_);
    }
    std::optional<GlyphEntry> parsed(std::string_view text) const {
        return parseGlyphEntry(text, glyphEntryName(key_), head_);
    }

    GlyphEntryKey key_{"/fonts/face.otf", 0, "f:1:2:3:4:5:6:7", 27, 13, TextRendering::Antialiased, "recipe 1"};
    CharSize size_{600, 700};
    ScaledMetrics metrics_{27, 13, 21};
    std::string freeType_ = "2.12.1 f:1:2:3:4:5:6:9 /lib/libfreetype.so.6";
    GlyphTable glyphs_;
    std::string head_;
};

void expectSameGlyphs(const GlyphTable& read, const GlyphTable& written) {
    for (std::size_t c = 0; c < read.size(); ++c) {
        SCOPED_TRACE(c);
        ASSERT_EQ(read[c] == nullptr, written[c] == nullptr);
        if (!read[c]) {
            continue;
        }
        EXPECT_EQ(read[c]->advance, written[c]->advance);
        EXPECT_EQ(read[c]->left, written[c]->left);
        EXPECT_EQ(read[c]->top, written[c]->top);
        EXPECT_EQ(read[c]->width, written[c]->width);
        EXPECT_EQ(read[c]->rows, written[c]->rows);
        const std::size_t bytes = written[c]->hasInk() ? std::size_t(written[c]->width) * written[c]->rows : 0;
        ASSERT_EQ(read[c]->coverage == nullptr, bytes == 0);
        if (bytes > 0) {
            EXPECT_EQ(std::memcmp(read[c]->coverage.get(), written[c]->coverage.get(), bytes), 0);
        }
    }
}

TEST_F(GlyphEntryFormat, ReadsBackWhatItWrote) {
    const std::string text = entry();
    ASSERT_TRUE(text.starts_with(head_));
    const std::optional<GlyphEntry> read = parsed(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size.width, size_.width);
    EXPECT_EQ(read->size.height, size_.height);
    EXPECT_EQ(read->metrics.cellHeight, metrics_.cellHeight);
    EXPECT_EQ(read->metrics.averageWidth, metrics_.averageWidth);
    EXPECT_EQ(read->metrics.ascent, metrics_.ascent);
    EXPECT_EQ(read->freeType, freeType_);
    expectSameGlyphs(read->glyphs, glyphs_);
}

// Each of these keys gives a head of its own: an entry of one is never read for another.
TEST_F(GlyphEntryFormat, EveryPartOfTheKeyIsInTheHead) {
    const std::vector<std::function<void(GlyphEntryKey&)>> changes = {
        [](GlyphEntryKey& k) { k.file = "/fonts/other.otf"; },
        [](GlyphEntryKey& k) { k.index = 1; },
        [](GlyphEntryKey& k) { k.fileSignature = "f:1:2:3:4:5:6:8"; },
        [](GlyphEntryKey& k) { k.height = 28; },
        [](GlyphEntryKey& k) { k.width = 0; },
        [](GlyphEntryKey& k) { k.rendering = TextRendering::Monochrome; },
        [](GlyphEntryKey& k) { k.recipe = "recipe 2"; },
    };
    const std::string text = entry();
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        GlyphEntryKey other = key_;
        changes[i](other);
        const std::string otherHead = glyphEntryHead(other);
        ASSERT_FALSE(otherHead.empty());
        EXPECT_NE(otherHead, head_);
        EXPECT_FALSE(parseGlyphEntry(text, glyphEntryName(other), otherHead));
    }
}

TEST_F(GlyphEntryFormat, KeysThatCannotBeWrittenOnALineAreNotCached) {
    const std::vector<std::function<void(GlyphEntryKey&)>> changes = {
        [](GlyphEntryKey& k) { k.file = "relative/face.otf"; },
        [](GlyphEntryKey& k) { k.file = "/fonts/two\nlines.otf"; },
        [](GlyphEntryKey& k) { k.index = -1; },
        [](GlyphEntryKey& k) { k.fileSignature = "-"; },   // the file cannot be looked at
        [](GlyphEntryKey& k) { k.fileSignature = "d:1:2:3:4:5:6:7"; },  // a folder
        [](GlyphEntryKey& k) { k.recipe = "two\nlines"; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        GlyphEntryKey other = key_;
        changes[i](other);
        EXPECT_EQ(glyphEntryHead(other), "");
    }
}

// A glyph too large to keep has no coverage and is drawn at every use: the entry leaves
// it out, and keeps glyphs without ink.
TEST_F(GlyphEntryFormat, GlyphsWithoutCoverageAreLeftOut) {
    auto large = std::make_unique<Glyph>();
    large->advance = 3000;
    large->width = 2900;
    large->rows = 3100;
    glyphs_['8'] = std::move(large);
    const std::optional<GlyphEntry> read = parsed(entry());
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->glyphs['8']);
    glyphs_['8'].reset();
    expectSameGlyphs(read->glyphs, glyphs_);
}

// Glyphs are kept in character order for as long as the entry stays within its bound.
TEST_F(GlyphEntryFormat, AnEntryHoldsAtMostAMebibyte) {
    for (unsigned c = 'A'; c <= 'Z'; ++c) {
        glyphs_[c] = inkedGlyph(200, 300, static_cast<std::uint8_t>(c));
    }
    const std::string text = entry();
    EXPECT_LE(text.size(), std::size_t{1024} * 1024);
    const std::optional<GlyphEntry> read = parsed(text);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->glyphs['A']);
    EXPECT_TRUE(read->glyphs['Q']);  // 17 glyphs of 60000 bytes fit
    EXPECT_FALSE(read->glyphs['R']);
    EXPECT_FALSE(read->glyphs['Z']);
    EXPECT_TRUE(read->glyphs[0xE9]) << "a smaller glyph after the bound is reached still fits";
}

void putInt32(std::string& text, std::size_t at, std::int32_t value) {
    for (int byte = 0; byte < 4; ++byte) {
        text[at + byte] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * byte)) & 0xFF);
    }
}

// An entry names the FreeType file that rendered it: once that file is replaced or
// gone, or the line cannot name one, the entry is not used.
TEST(GlyphEntryFreeType, OnlyTheFileAsItWasStillCounts) {
    const ScratchDirectory scratch;
    const fs::path library = scratch / "libfreetype.so.6";
    writeFile(library, "a library\n");
    const std::string signature(FileSignature(library.c_str()).word());
    const std::string line = "2.12.1 " + signature + " " + library.string();
    ASSERT_TRUE(freeTypeStillInstalled(line));
    const fs::path spaced = scratch / "a folder" / "libfreetype.so.6";
    fs::create_directory(spaced.parent_path());
    fs::copy_file(library, spaced);
    EXPECT_TRUE(freeTypeStillInstalled("2.12.1 " + std::string(FileSignature(spaced.c_str()).word()) + " " +
                                       spaced.string()))
        << "a path may hold spaces";
    struct Case {
        const char* what;
        std::string line;
    };
    const Case cases[] = {
        {"no signature", "2.12.1 " + library.string()},
        {"only a version", "2.12.1"},
        {"empty", ""},
        {"a relative path", "2.12.1 " + signature + " libfreetype.so.6"},
        {"another file's signature", "2.12.1 " + signature + " " + spaced.string()},
        {"a signature of no file", "2.12.1 - " + library.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(freeTypeStillInstalled(c.line));
    }
    fs::last_write_time(library, fs::last_write_time(library) - std::chrono::hours(1));
    EXPECT_FALSE(freeTypeStillInstalled(line)) << "touched";
    fs::remove(library);
    EXPECT_FALSE(freeTypeStillInstalled(line)) << "removed";
}

// Any single bit flipped, and any cut, fails the checksum.
TEST_F(GlyphEntryFormat, RefusesEveryFlippedBitAndEveryCut) {
    const std::string valid = entry();
    ASSERT_TRUE(parsed(valid));
    for (std::size_t at = 0; at < valid.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = valid;
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
            ASSERT_FALSE(parsed(flipped)) << "byte " << at << ", bit " << bit;
        }
        ASSERT_FALSE(parsed(valid.substr(0, at))) << "cut to " << at;
    }
}

// The entry with its checksum taken again, as a writer that damaged it would seal it.
std::string resealed(std::string text, std::string_view name) {
    text.resize(text.size() - 8);
    std::uint64_t checksum = cacheChecksum(name, text);
    for (int byte = 0; byte < 8; ++byte, checksum >>= 8) {
        text.push_back(static_cast<char>(checksum & 0xFF));
    }
    return text;
}

// Bodies that pass the checksum are still checked field by field.
TEST_F(GlyphEntryFormat, RefusesEveryDamagedOrImplausibleBody) {
    const std::string valid = entry();
    const std::size_t body = head_.size() + std::string("freetype " + freeType_ + "\n").size();
    const std::size_t first = body + firstGlyphOffset;  // the space, character 0x20
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
    };
    const Damage damages[] = {
        {"head only", [&](std::string& t) { t.resize(body + 8); }},
        {"cut by a byte", [](std::string& t) { t.erase(t.size() - 9, 1); }},
        {"a byte added", [](std::string& t) { t.insert(t.size() - 8, 1, '\0'); }},
        {"no FreeType line", [&](std::string& t) { t.erase(head_.size(), body - head_.size()); }},
        {"an empty FreeType line", [&](std::string& t) { t.erase(head_.size() + 9, body - head_.size() - 10); }},
        {"one glyph more counted", [&](std::string& t) { t[body + countOffset] = 5; }},
        {"more glyphs counted than characters",
         [&](std::string& t) { t[body + countOffset] = 1; t[body + countOffset + 1] = 1; }},
        {"characters out of order", [&](std::string& t) { t[first] = '1'; }},
        {"a character twice", [&](std::string& t) { t[first + glyphFieldsBytes] = ' '; }},
        {"a zero nominal size", [&](std::string& t) { t.replace(body, 8, 8, '\0'); }},
        {"a negative cell height", [&](std::string& t) { putInt32(t, body + 16, -1); }},
        {"an advance beyond any glyph's", [&](std::string& t) { putInt32(t, first + 1, 0x7FFFFFFF); }},
        {"a top beyond any glyph's", [&](std::string& t) { putInt32(t, first + 9, -0x7FFFFFFF); }},
        {"a negative width", [&](std::string& t) { putInt32(t, first + 13, -3); }},
        {"a width beyond a cell's", [&](std::string& t) { putInt32(t, first + 13, 40000); }},
        // The space has no ink: a row count gives it coverage the body does not hold.
        {"coverage longer than the body", [&](std::string& t) { putInt32(t, first + 13, 200); putInt32(t, first + 17, 200); }},
        {"another format", [](std::string& t) { t[std::string_view("barcoderender glyph cache ").size()] = '1'; }},
    };
    ASSERT_TRUE(parsed(valid));
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::string text = valid;
        damage.apply(text);
        text = resealed(text, glyphEntryName(key_));
        EXPECT_NE(text, valid);
        EXPECT_FALSE(parsed(text));
    }
}

// ---- Drawings in child processes ----

// How a child process is set up, and what it drew.
struct Drawing {
    bool drawn = false;
    std::string pixels;          // row by row
    std::size_t loadedFaces = 0;  // faces the child loaded into FreeType
};

// Lines of text at two sizes: digits as labels print them, and letters.
void drawLines(RasterSurface& surface, std::string_view digits, std::string_view letters) {
    struct Line {
        std::int32_t height;
        std::int32_t width;
        std::int32_t y;
        std::string_view text;
    };
    for (const Line& line : {Line{27, 13, 4, digits}, Line{27, 13, 36, letters}, Line{12, 0, 70, digits}}) {
        Font font = surface.createFont(line.height, line.width, fontFace);
        Font* previous = surface.selectFont(&font);
        surface.setTextColor(0x00201008);
        surface.setTransparentText();
        surface.drawText(4, line.y, line.text);
        surface.selectFont(previous);
        surface.releaseFont(font);
    }
}

class GlyphCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* face : {"DejaVuSerif.ttf", "DejaVuSansMono.ttf"}) {
            ASSERT_TRUE(fs::exists(dejaVuFolder / face)) << "fonts-dejavu-core is not installed";
        }
        for (const char* folder : {"fonts", "cache", "reference-cache", "elsewhere", "conf"}) {
            fs::create_directory(scratch_ / folder);
        }
        fs::copy_file(dejaVuFolder / "DejaVuSerif.ttf", font());
        writeFile(scratch_ / "conf/fonts.conf",
                  "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                  "<fontconfig><dir>" + (scratch_ / "fonts").string() + "</dir><cachedir>" +
                      (scratch_ / "fontconfig-cache").string() + "</cachedir></fontconfig>\n");
    }

    fs::path font() const { return scratch_ / "fonts/face.ttf"; }
    fs::path cacheFolder() const { return scratch_ / "cache/barcoderender"; }

    // The glyph entries in the cache folder, and any temporary file left beside them.
    std::vector<fs::path> glyphEntries() const {
        std::vector<fs::path> found;
        if (fs::is_directory(cacheFolder())) {
            for (const auto& item : fs::directory_iterator(cacheFolder())) {
                if (!item.path().filename().string().starts_with("face-")) {
                    found.push_back(item.path());
                }
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // Draws the lines in a child process whose cache folder is under cacheHome (none when
    // empty), with the rendering given.
    Drawing draw(const fs::path& cacheHome, TextRendering rendering = TextRendering::Antialiased,
                 std::string_view digits = "0123456789", std::string_view letters = "Glyph cache") {
        const fs::path result = scratch_ / "drawn";
        fs::remove(result);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::unsetenv("FONTCONFIG_PATH");
            ::unsetenv("FONTCONFIG_SYSROOT");
            ::unsetenv("XDG_CONFIG_HOME");
            ::unsetenv("XDG_DATA_HOME");
            ::unsetenv("HOME");
            ::unsetenv("XDG_CACHE_HOME");
            if (!cacheHome.empty()) {
                ::setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
            }
            ::setenv("FONTCONFIG_FILE", (scratch_ / "conf/fonts.conf").c_str(), 1);
            setFontCacheFolder(cacheHome.empty() ? std::string() : defaultFontCacheFolder());
            setMonochromeText(rendering == TextRendering::Monochrome);
            {
                RasterImage image(360, 90);
                RasterSurface surface(image);
                surface.fillRect(0, 0, 360, 90, 0x00F0E0D0);
                drawLines(surface, digits, letters);
                const PixelView view = surface.pixels();
                std::string bytes = std::to_string(FaceFile::loadedFaces()) + "\n";
                for (std::int32_t y = 0; y < view.height; ++y) {
                    bytes.append(reinterpret_cast<const char*>(view.row(y)), view.width * sizeof(std::uint32_t));
                }
                writeFile(result, bytes);
            }
            // Exits as the tool does: the fonts go, and their glyphs are stored.
            std::exit(0);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        Drawing drawing;
        const std::string bytes = fileBytes(result);
        const std::size_t newline = bytes.find('\n');
        if (newline == std::string::npos) {
            return drawing;
        }
        drawing.drawn = true;
        drawing.loadedFaces = std::stoul(bytes.substr(0, newline));
        drawing.pixels = bytes.substr(newline + 1);
        return drawing;
    }
    Drawing draw(TextRendering rendering = TextRendering::Antialiased) { return draw(scratch_ / "cache", rendering); }

    ScratchDirectory scratch_;
};

TEST_F(GlyphCacheTest, AWarmCacheDrawsTheSamePixelsWithoutLoadingTheFace) {
    std::string firstPixels[2];
    for (const TextRendering rendering : {TextRendering::Antialiased, TextRendering::Monochrome}) {
        const bool monochrome = rendering == TextRendering::Monochrome;
        SCOPED_TRACE(monochrome ? "monochrome" : "anti-aliased");
        const Drawing cold = draw(rendering);
        ASSERT_TRUE(cold.drawn);
        EXPECT_EQ(cold.loadedFaces, 1u);
        // Two sizes for each rendering.
        EXPECT_EQ(glyphEntries().size(), monochrome ? 4u : 2u);
        for (int run = 0; run < 2; ++run) {
            const Drawing warm = draw(rendering);
            EXPECT_EQ(warm.loadedFaces, 0u) << "run " << run;
            EXPECT_EQ(warm.pixels, cold.pixels) << "run " << run;
        }
        firstPixels[monochrome] = cold.pixels;
    }
    EXPECT_NE(firstPixels[0], firstPixels[1]) << "the renderings are kept apart";
    for (const fs::path& entry : glyphEntries()) {
        EXPECT_EQ(fs::status(entry).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    }
}

// A set that began with the entry's glyphs renders the others from the face, loaded only
// then, and the entry is stored again with them all; a run that rendered nothing new
// leaves it alone.
TEST_F(GlyphCacheTest, CharactersNotKeptAreRenderedAndStoredWithTheOthers) {
    const Drawing reference = draw(scratch_ / "reference-cache", TextRendering::Antialiased, "0123456789", "xyz");
    ASSERT_TRUE(reference.drawn);

    ASSERT_TRUE(draw(scratch_ / "cache", TextRendering::Antialiased, "0123", "xy").drawn);
    const std::vector<fs::path> entries = glyphEntries();
    ASSERT_EQ(entries.size(), 2u);
    const std::string before = fileBytes(entries.front()) + fileBytes(entries.back());

    const Drawing more = draw(scratch_ / "cache", TextRendering::Antialiased, "0123456789", "xyz");
    EXPECT_EQ(more.loadedFaces, 1u);
    EXPECT_EQ(more.pixels, reference.pixels);
    EXPECT_EQ(glyphEntries(), entries) << "no temporary file stays";
    const std::string after = fileBytes(entries.front()) + fileBytes(entries.back());
    EXPECT_GT(after.size(), before.size());

    const struct stat storedBefore = [&] { struct stat s {}; ::stat(entries.front().c_str(), &s); return s; }();
    const Drawing again = draw(scratch_ / "cache", TextRendering::Antialiased, "0123456789", "xyz");
    EXPECT_EQ(again.loadedFaces, 0u);
    EXPECT_EQ(again.pixels, reference.pixels);
    struct stat storedAfter {};
    ASSERT_EQ(::stat(entries.front().c_str(), &storedAfter), 0);
    EXPECT_EQ(storedAfter.st_ino, storedBefore.st_ino) << "nothing new, nothing stored";
    EXPECT_EQ(fileBytes(entries.front()) + fileBytes(entries.back()), after);
}

// The entry belongs to the font file as it was: touched, it is rendered from again (and
// the glyphs are the same), rewritten with another face, that face is drawn.
TEST_F(GlyphCacheTest, AChangedFontFileIsNeverDrawnFromOldGlyphs) {
    const Drawing cold = draw();
    ASSERT_TRUE(cold.drawn);
    const std::vector<fs::path> entries = glyphEntries();
    const std::string stored = fileBytes(entries.front());

    fs::last_write_time(font(), fs::last_write_time(font()) - std::chrono::hours(1));
    const Drawing touched = draw();
    EXPECT_EQ(touched.loadedFaces, 1u);
    EXPECT_EQ(touched.pixels, cold.pixels);
    EXPECT_EQ(glyphEntries(), entries) << "the entry is replaced, not left beside a new one";
    EXPECT_NE(fileBytes(entries.front()), stored);
    EXPECT_EQ(draw().loadedFaces, 0u);

    writeFile(font(), fileBytes(dejaVuFolder / "DejaVuSansMono.ttf"));
    const Drawing rewritten = draw();
    EXPECT_EQ(rewritten.loadedFaces, 1u);
    EXPECT_NE(rewritten.pixels, cold.pixels);
    fs::remove_all(scratch_ / "reference-cache");
    fs::create_directory(scratch_ / "reference-cache");
    EXPECT_EQ(rewritten.pixels, draw(scratch_ / "reference-cache").pixels);
}

// Whatever sits where the entry should be, the glyphs are rendered from the face, the
// same as ever, and the entry is written anew where it can be.
TEST_F(GlyphCacheTest, DamagedEntriesAreNeverTrustedAndAreReplaced) {
    const Drawing cold = draw();
    ASSERT_TRUE(cold.drawn);
    const std::vector<fs::path> entries = glyphEntries();
    ASSERT_EQ(entries.size(), 2u);
    const fs::path stored = entries.front();
    const std::string valid = fileBytes(stored);
    const fs::path elsewhere = scratch_ / "elsewhere/target";
    writeFile(elsewhere, valid);

    struct Damage {
        const char* what;
        std::function<void(const fs::path& entry)> make;
        bool replaceable = true;
    };
    const Damage damages[] = {
        {"empty", [](const fs::path& e) { writeFile(e, ""); }},
        {"garbage", [](const fs::path& e) { writeFile(e, "\x01\xff garbage\n\n"); }},
        {"cut short", [&](const fs::path& e) { writeFile(e, valid.substr(0, valid.size() - 7)); }},
        {"a byte added", [&](const fs::path& e) { writeFile(e, valid + "x"); }},
        {"oversized", [&](const fs::path& e) { writeFile(e, valid + std::string(std::size_t{1100} * 1024, '\0')); }},
        {"of another user",
         [&](const fs::path& e) {
             writeFile(e, valid);
             ASSERT_EQ(::chown(e.c_str(), ::geteuid() + 1, ::getegid()), 0);
         }},
        {"a symbolic link to a valid entry", [&](const fs::path& e) { fs::create_symlink(elsewhere, e); }},
        {"a FIFO", [](const fs::path& e) { ASSERT_EQ(::mkfifo(e.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& e) { fs::create_directory(e); }, false},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        if (std::string_view(damage.what) == "of another user" && ::geteuid() != 0) {
            continue;  // only root can give a file away
        }
        fs::remove_all(stored);
        damage.make(stored);
        const Drawing drawn = draw();
        EXPECT_EQ(drawn.loadedFaces, 1u);
        EXPECT_EQ(drawn.pixels, cold.pixels);
        if (damage.replaceable) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(stored)));
            EXPECT_EQ(fileBytes(stored), valid);
        }
        EXPECT_EQ(fileBytes(elsewhere), valid);
        EXPECT_EQ(glyphEntries(), entries) << "no temporary file stays";
    }
}

TEST_F(GlyphCacheTest, WhereNothingCanBeCachedTheSamePixelsAreDrawn) {
    const Drawing reference = draw();
    ASSERT_TRUE(reference.drawn);
    const fs::path cacheHome = scratch_ / "elsewhere";
    struct Folder {
        const char* what;
        fs::path home;
        std::function<void()> make;
    };
    const Folder folders[] = {
        {"no cache folder at all", {}, [] {}},
        {"a file where the folder belongs", cacheHome,
         [&] { writeFile(cacheHome / "barcoderender", "x"); }},
        {"a folder others may write to", cacheHome,
         [&] {
             fs::create_directory(cacheHome / "barcoderender");
             fs::permissions(cacheHome / "barcoderender", fs::perms::all);
         }},
    };
    for (const Folder& folder : folders) {
        SCOPED_TRACE(folder.what);
        fs::remove_all(cacheHome);
        fs::create_directory(cacheHome);
        folder.make();
        for (int run = 0; run < 2; ++run) {
            const Drawing drawn = draw(folder.home);
            EXPECT_EQ(drawn.loadedFaces, 1u) << "nothing is cached, run " << run;
            EXPECT_EQ(drawn.pixels, reference.pixels) << "run " << run;
        }
        if (fs::is_directory(cacheHome / "barcoderender")) {
            EXPECT_TRUE(fs::is_empty(cacheHome / "barcoderender"));
        }
    }
}

// Every name that was renamed into folder while the watch was on, one for each time.
// Files made are watched as well: the kernel folds an event into the one before it when
// they are alike, and each replacement of an entry makes its temporary file first.
class RenameWatch {
public:
    explicit RenameWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_.get(), 0);
        EXPECT_GE(::inotify_add_watch(fd_.get(), folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    }

    std::vector<std::string> renamed() const {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t got = 0;
        while ((got = ::read(fd_.get(), buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) != 0) {
                    names.emplace_back(event->len > 0 ? event->name : "");
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    FileDescriptor fd_;
};

// How shell loops and series print labels, through the tool: one label per process is
// drawn from glyphs kept by the one before, and a series of labels stores each glyph
// entry once, at its end, or not at all when it rendered nothing new.
TEST_F(GlyphCacheTest, TheToolStoresItsGlyphsOncePerRun) {
    fs::create_directories(cacheFolder());
    const auto tool = [&](std::vector<std::string> arguments) {
        std::vector<std::string> command = {"env", "-u", "FONTCONFIG_PATH", "-u", "FONTCONFIG_SYSROOT", "-u",
                                            "XDG_CONFIG_HOME", "-u", "XDG_DATA_HOME", "HOME=" + scratch_.path().string(),
                                            "XDG_CACHE_HOME=" + (scratch_ / "cache").string(),
                                            "FONTCONFIG_FILE=" + (scratch_ / "conf/fonts.conf").string(),
                                            BARCODE_RENDER_TOOL, "-s", "ean13", "-t", "400638133390"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const CommandResult result = runCommand(command);
        EXPECT_EQ(result.exitCode, 0) << result.err;
    };
    const auto glyphRenames = [](const RenameWatch& watch) {
        std::size_t count = 0;
        for (const std::string& name : watch.renamed()) {
            count += name.starts_with("glyphs-") ? 1 : 0;
        }
        return count;
    };
    {
        const RenameWatch watch(cacheFolder());
        tool({"-o", (scratch_ / "one.png").string()});
        EXPECT_EQ(glyphRenames(watch), 1u);
    }
    const std::vector<fs::path> stored = glyphEntries();
    ASSERT_EQ(stored.size(), 1u);
    {
        const RenameWatch watch(cacheFolder());
        tool({"-o", (scratch_ / "warm.png").string()});
        EXPECT_EQ(glyphRenames(watch), 0u);
    }
    EXPECT_EQ(fileBytes(scratch_ / "warm.png"), fileBytes(scratch_ / "one.png"));
    {
        // The first label lacks 2, 5 and 7; the labels after it bring them.
        const RenameWatch watch(cacheFolder());
        fs::create_directory(scratch_ / "series");
        tool({"--count", "12", "-o", (scratch_ / "series/{text}.png").string()});
        EXPECT_EQ(glyphRenames(watch), 1u);
    }
    EXPECT_EQ(glyphEntries(), stored);
    {
        const RenameWatch watch(cacheFolder());
        fs::remove_all(scratch_ / "series");
        fs::create_directory(scratch_ / "series");
        tool({"--count", "12", "-o", (scratch_ / "series/{text}.png").string()});
        EXPECT_EQ(glyphRenames(watch), 0u);
    }
}

}  // namespace
}  // namespace barcode::testing
