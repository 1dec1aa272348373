#include "surface/raster/GlyphCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <type_traits>
#include <vector>

#include "surface/raster/CacheFolder.h"
#include "surface/raster/RasterFont.h"

namespace barcode {

namespace {

constexpr std::string_view formatLine = "barcoderender glyph cache 2\n";
constexpr std::string_view freeTypeWord = "freetype ";
constexpr std::size_t checksumBytes = 8;
constexpr std::string_view entryPrefix = "glyphs-";
// Far more than the sizes of the labels a user prints.
constexpr std::size_t maxEntries = 128;
// Every digit and letter of label text at any usual size fits many times over; larger
// glyphs are rendered by the process that draws them.
constexpr std::size_t maxEntryBytes = std::size_t{1024} * 1024;
// Far beyond the offsets and metrics of any glyph drawn in a cell of maxCellPixels.
constexpr std::int64_t maxOffset = std::int64_t{1} << 20;
// A 26.6 nominal size, whatever the face's design units.
constexpr std::int64_t maxNominalSize = std::int64_t{1} << 40;
constexpr std::size_t glyphFieldsBytes = 1 + 5 * 4;

std::string_view renderingName(TextRendering rendering) noexcept {
    return rendering == TextRendering::Monochrome ? "monochrome" : "antialiased";
}

// The entry's name depends on what stays the same across versions of the font file and
// of the library, so that an entry gone stale is replaced rather than left beside.
}  // namespace

std::string glyphEntryName(const GlyphEntryKey& key) {
    std::string name(key.file);
    name.append("\n").append(std::to_string(key.index)).append(" ").append(std::to_string(key.height));
    name.append(" ").append(std::to_string(key.width)).append(" ").append(renderingName(key.rendering));
    return cacheEntryName(entryPrefix, name);
}

namespace {

bool within(std::int64_t value, std::int64_t low, std::int64_t high) noexcept { return value >= low && value <= high; }

bool sizeFits(const CharSize& size) noexcept {
    return within(size.width, 1, maxNominalSize) && within(size.height, 1, maxNominalSize);
}

bool metricsFit(const ScaledMetrics& metrics) noexcept {
    return within(metrics.cellHeight, 0, maxOffset) && within(metrics.averageWidth, 0, maxOffset) &&
           within(metrics.ascent, 0, maxOffset);
}

bool fieldsFit(const Glyph& glyph) noexcept {
    return within(glyph.advance, -maxOffset, maxOffset) && within(glyph.left, -maxOffset, maxOffset) &&
           within(glyph.top, -maxOffset, maxOffset) && within(glyph.width, 0, maxCellPixels) &&
           within(glyph.rows, 0, maxCellPixels);
}

std::size_t coverageBytes(const Glyph& glyph) noexcept {
    return glyph.hasInk() ? static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows) : 0;
}

// Glyphs drawn at every use (too large to keep, or out of memory when rendered) are
// left to the process that draws them.
bool storable(const Glyph* glyph) noexcept {
    return glyph != nullptr && (glyph->coverage || !glyph->hasInk()) && fieldsFit(*glyph);
}

template <typename Integer>
void append(std::string& text, Integer value) {
    using Unsigned = std::make_unsigned_t<Integer>;
    auto bits = static_cast<Unsigned>(value);
    for (std::size_t byte = 0; byte < sizeof(Integer); ++byte) {
        text.push_back(static_cast<char>(bits & 0xFFu));
        bits = static_cast<Unsigned>(bits >> 8);
    }
}

// Takes little-endian fields off the front of a body; once one is missing, every read
// after it fails too.
class BodyReader {
public:
    explicit BodyReader(std::string_view body) noexcept : rest_(body) {}

    template <typename Integer>
    bool read(Integer& value) noexcept {
        using Unsigned = std::make_unsigned_t<Integer>;
        if (rest_.size() < sizeof(Integer)) {
            return false;
        }
        Unsigned bits = 0;
        for (std::size_t byte = sizeof(Integer); byte-- > 0;) {
            bits = static_cast<Unsigned>((bits << 8) | static_cast<unsigned char>(rest_[byte]));
        }
        value = static_cast<Integer>(bits);
        rest_.remove_prefix(sizeof(Integer));
        return true;
    }

    // The next count bytes; empty when fewer are left.
    std::string_view bytes(std::size_t count) noexcept {
        if (rest_.size() < count) {
            rest_ = {};
            return {};
        }
        const std::string_view taken = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return taken;
    }

    [[nodiscard]] bool finished() const noexcept { return rest_.empty(); }

private:
    std::string_view rest_;
};

std::unique_ptr<Glyph> readGlyph(BodyReader& body) {
    auto glyph = std::make_unique<Glyph>();
    if (!body.read(glyph->advance) || !body.read(glyph->left) || !body.read(glyph->top) ||
        !body.read(glyph->width) || !body.read(glyph->rows) || !fieldsFit(*glyph)) {
        return nullptr;
    }
    const std::size_t count = coverageBytes(*glyph);
    if (count == 0) {
        return glyph;
    }
    const std::string_view coverage = body.bytes(count);
    if (coverage.size() != count) {
        return nullptr;
    }
    glyph->coverage = std::make_unique_for_overwrite<std::uint8_t[]>(count);
    std::memcpy(glyph->coverage.get(), coverage.data(), count);
    return glyph;
}

// A program drawing at ever new sizes would fill the folder with entries: when a new one
// would be one too many, the others are all forgotten, and the sizes in use come back
// with the processes that use them.
void makeRoomFor(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return;
    }
    const std::vector<std::string> names = cacheEntryNames(folder, entryPrefix);
    if (names.size() < maxEntries) {
        return;
    }
    for (const std::string& old : names) {
        ::unlinkat(folder, old.c_str(), 0);
    }
}

}  // namespace

std::string glyphEntryHead(const GlyphEntryKey& key) {
    if (!key.file.starts_with('/') || !oneLine(key.file) || key.index < 0 || !key.fileSignature.starts_with("f:") ||
        !oneLine(key.fileSignature) || key.fileSignature.find(' ') != std::string_view::npos ||
        !oneLine(key.recipe)) {
        return {};
    }
    std::string head(formatLine);
    head.append("face ").append(std::to_string(key.index)).append(" ").append(key.fileSignature);
    head.append(" ").append(key.file).append("\n");
    head.append("size ").append(std::to_string(key.height)).append(" ").append(std::to_string(key.width));
    head.append(" ").append(renderingName(key.rendering)).append("\n");
    head.append("recipe ").append(key.recipe).append("\n");
    return head;
}

namespace {

// The entry's text, and in count how many glyphs it holds.
std::string entryText(std::string_view name, std::string_view head, std::string_view freeType,
                      const CharSize& size, const ScaledMetrics& metrics, const GlyphTable& glyphs,
                      std::uint16_t& count) {
    count = 0;
    if (!sizeFits(size) || !metricsFit(metrics) || freeType.empty() || !oneLine(freeType)) {
        return {};
    }
    std::string text(head);
    text.append(freeTypeWord).append(freeType).append("\n");
    append(text, size.width);
    append(text, size.height);
    append(text, metrics.cellHeight);
    append(text, metrics.averageWidth);
    append(text, metrics.ascent);
    const std::size_t countAt = text.size();
    append(text, std::uint16_t{0});
    for (std::size_t character = 0; character < glyphs.size(); ++character) {
        const Glyph* glyph = glyphs[character].get();
        if (!storable(glyph) ||
            text.size() + glyphFieldsBytes + coverageBytes(*glyph) + checksumBytes > maxEntryBytes) {
            continue;
        }
        append(text, static_cast<std::uint8_t>(character));
        for (const std::int32_t field : {glyph->advance, glyph->left, glyph->top, glyph->width, glyph->rows}) {
            append(text, field);
        }
        text.append(reinterpret_cast<const char*>(glyph->coverage.get()), coverageBytes(*glyph));
        ++count;
    }
    text[countAt] = static_cast<char>(count & 0xFFu);
    text[countAt + 1] = static_cast<char>(count >> 8);
    append(text, cacheChecksum(name, text));
    return text;
}

}  // namespace

std::string glyphEntryText(std::string_view name, std::string_view head, std::string_view freeType,
                           const CharSize& size, const ScaledMetrics& metrics, const GlyphTable& glyphs) {
    std::uint16_t count = 0;
    return entryText(name, head, freeType, size, metrics, glyphs, count);
}

namespace {

// The text before the checksum, when the checksum is the one of that text and name.
std::optional<std::string_view> checkedText(std::string_view entry, std::string_view name) noexcept {
    if (entry.size() < checksumBytes) {
        return std::nullopt;
    }
    const std::string_view text = entry.substr(0, entry.size() - checksumBytes);
    BodyReader trailer(entry.substr(text.size()));
    std::uint64_t checksum = 0;
    if (!trailer.read(checksum) || checksum != cacheChecksum(name, text)) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

// Characters come in increasing order, each once, and nothing follows the last.
std::optional<GlyphEntry> parseGlyphEntry(std::string_view entryBytes, std::string_view name,
                                          std::string_view head) {
    if (head.empty() || entryBytes.size() > maxEntryBytes) {
        return std::nullopt;
    }
    const std::optional<std::string_view> checked = checkedText(entryBytes, name);
    if (!checked || !checked->starts_with(head) || !checked->substr(head.size()).starts_with(freeTypeWord)) {
        return std::nullopt;
    }
    const std::string_view afterHead = checked->substr(head.size() + freeTypeWord.size());
    const std::size_t lineEnd = afterHead.find('\n');
    if (lineEnd == 0 || lineEnd == std::string_view::npos) {
        return std::nullopt;
    }
    BodyReader body(afterHead.substr(lineEnd + 1));
    GlyphEntry entry;
    entry.freeType = std::string(afterHead.substr(0, lineEnd));
    std::uint16_t count = 0;
    if (!body.read(entry.size.width) || !body.read(entry.size.height) || !body.read(entry.metrics.cellHeight) ||
        !body.read(entry.metrics.averageWidth) || !body.read(entry.metrics.ascent) || !body.read(count) ||
        !sizeFits(entry.size) || !metricsFit(entry.metrics) || count > entry.glyphs.size()) {
        return std::nullopt;
    }
    int previous = -1;
    for (std::uint16_t read = 0; read < count; ++read) {
        std::uint8_t character = 0;
        if (!body.read(character) || character <= previous) {
            return std::nullopt;
        }
        previous = character;
        entry.glyphs[character] = readGlyph(body);
        if (!entry.glyphs[character]) {
            return std::nullopt;
        }
    }
    if (!body.finished()) {
        return std::nullopt;
    }
    return entry;
}

std::optional<GlyphEntry> findCachedGlyphs(const GlyphEntryKey& key) noexcept try {
    const std::string head = glyphEntryHead(key);
    if (head.empty()) {
        return std::nullopt;
    }
    const FileDescriptor folder = openCacheFolder(false);
    if (!folder.valid()) {
        return std::nullopt;
    }
    const std::string name = glyphEntryName(key);
    const std::optional<std::string> text = readCacheEntry(folder.get(), name, maxEntryBytes);
    std::optional<GlyphEntry> entry = text ? parseGlyphEntry(*text, name, head) : std::nullopt;
    if (!entry || !freeTypeStillInstalled(entry->freeType)) {
        return std::nullopt;
    }
    return entry;
} catch (const std::exception&) {
    return std::nullopt;
}

void storeCachedGlyphs(const GlyphEntryKey& key, std::string_view freeType, const CharSize& size,
                       const ScaledMetrics& metrics, const GlyphTable& glyphs, std::size_t held) noexcept try {
    const std::string head = glyphEntryHead(key);
    if (head.empty()) {
        return;
    }
    const std::string name = glyphEntryName(key);
    std::uint16_t count = 0;
    const std::string text = entryText(name, head, freeType, size, metrics, glyphs, count);
    if (text.empty() || text.size() > maxEntryBytes || count <= held) {
        return;
    }
    const FileDescriptor folder = openCacheFolder(true);
    if (!folder.valid()) {
        return;
    }
    makeRoomFor(folder.get(), name);
    replaceCacheEntry(folder.get(), name, text);
} catch (const std::exception&) {
}

// The line is "<version> <signature> <path>"; a path may hold spaces, a signature none.
bool freeTypeStillInstalled(std::string_view freeType) noexcept {
    const std::size_t afterVersion = freeType.find(' ');
    const std::size_t afterSignature =
        afterVersion == std::string_view::npos ? afterVersion : freeType.find(' ', afterVersion + 1);
    if (afterSignature == std::string_view::npos) {
        return false;
    }
    const std::string_view signature = freeType.substr(afterVersion + 1, afterSignature - afterVersion - 1);
    const std::string_view path = freeType.substr(afterSignature + 1);
    if (!signature.starts_with("f:") || !path.starts_with('/') || path.size() >= 4096) {
        return false;
    }
    std::array<char, 4096> terminated{};
    path.copy(terminated.data(), path.size());
    return FileSignature(terminated.data()).word() == signature;
}

}  // namespace barcode
