/*
 * Writes a found face as a small text entry and reads it back when the same identity and family
 * ask again. Storing goes from entryText through sealedFaceEntry to replaceCacheEntry; finding
 * reads the file, checkedText tests its checksum, then parseEntry tests the head, the line order
 * and the files named. Writer and parser share entryHead and faceEntryName but spell out the other
 * lines separately, so a change to the format has to be made in both. A test that fails ends as
 * nullopt, with no partial face handed out.
 */
#include "surface/raster/FaceCache.h"

#include "surface/raster/CacheFolder.h"

#include <array>
#include <climits>
#include <charconv>
#include <exception>

namespace barcode {

namespace {

constexpr std::string_view formatLine = "barcoderender face cache 3\n";
constexpr std::string_view endLine = "end\n";
constexpr std::string_view sumTag = "sum ";
// Far more than an entry of any configuration seen; a larger file is not one of ours.
constexpr std::size_t maxEntryBytes = std::size_t{256} * 1024;

// Lower-case hex without leading zeros: 255 becomes ff. Sixteen characters hold any 64-bit value,
// and the comparison is by text, so a padded or upper-case sum does not match.
std::string checksumText(std::string_view name, std::string_view text) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, cacheChecksum(name, text), 16).ptr;
    return std::string(digits, end);
}

// The text before the checksum line, when that line is the checksum of it and the name.
std::optional<std::string_view> checkedText(std::string_view entry, std::string_view name) {
    // The last tag counts, since a family or path further up may contain the same letters. It has
    // to start a line, and the entry has to end in a newline, which also keeps the length below
    // from wrapping.
    const std::size_t sumLine = entry.rfind(sumTag);
    if (sumLine == std::string_view::npos || (sumLine > 0 && entry[sumLine - 1] != '\n') || !entry.ends_with('\n')) {
        return std::nullopt;
    }
    const std::string_view text = entry.substr(0, sumLine);
    // Drops the tag and the final newline: with a last line of "sum 1f" the entry has 7 characters
    // from sumLine on, and 7 - 4 - 1 leaves the 2 of 1f.
    const std::string_view stored = entry.substr(sumLine + sumTag.size(), entry.size() - sumLine - sumTag.size() - 1);
    if (stored != checksumText(name, text)) {
        return std::nullopt;
    }
    return text;
}

// What an entry was stored for, word for word.
std::string entryHead(std::string_view identity, std::string_view family) {
    std::string head(formatLine);
    head.append(identity).append("family ").append(family).append("\n");
    return head;
}

std::string signature(const std::string& path) { return std::string(FileSignature(path.c_str()).word()); }

bool isRegularFileSignature(std::string_view word) noexcept { return word.starts_with("f:"); }

// Splits the first word off rest.
std::string_view firstWord(std::string_view& rest) noexcept {
    // Without a space the whole of rest is the word and rest becomes empty. Callers split off the
    // leading words alone, so a path keeps its own spaces: "0 f:1 /a b" gives 0, then f:1, and
    // leaves /a b.
    const std::size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    return word;
}

// A path, stored after a signature, still looks the same.
bool unchanged(std::string_view storedSignature, std::string_view path) {
    // PATH_MAX counts the terminator, so a path of that length would leave no room for it. The
    // copy is needed because path is a view into the entry, where a newline follows instead of a
    // zero.
    if (path.empty() || path.front() != '/' || path.size() >= PATH_MAX) {
        return false;
    }
    std::array<char, PATH_MAX> terminated;
    path.copy(terminated.data(), path.size());
    terminated[path.size()] = '\0';
    return FileSignature(terminated.data()).word() == storedSignature;
}

// "<index> <signature> <path>" of a font file that is still as stored.
bool parseFile(std::string_view rest, FaceReport& face) {
    const std::string_view index = firstWord(rest);
    const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), face.index);
    // The number has to fill its word: 3x stops before the x and is refused, as are an empty word
    // and -1.
    if (error != std::errc() || end != index.data() + index.size() || face.index < 0) {
        return false;
    }
    const std::string_view word = firstWord(rest);
    face.file = rest;
    return isRegularFileSignature(word) && unchanged(word, rest);
}

// Takes one line without its newline. Order and repetition are left to parseEntry; on false, face
// may be half filled and has to be discarded.
bool parseLine(std::string_view line, FaceReport& face) {
    std::string_view rest = line;
    const std::string_view tag = firstWord(rest);
    if (tag == "kind") {
        face.kind = rest == "requested" ? FaceReport::Kind::Requested
                    : rest == "fallback" ? FaceReport::Kind::Fallback
                                         : FaceReport::Kind::None;
        return face.kind != FaceReport::Kind::None;
    }
    if (tag == "name") {
        face.family = rest;
        return !face.family.empty();
    }
    if (tag == "face") {
        return !rest.empty();  // kept by parseEntry
    }
    if (tag == "file") {
        return parseFile(rest, face);
    }
    if (tag == "watch") {
        const std::string_view word = firstWord(rest);
        return unchanged(word, rest);
    }
    return false;
}

// The face of an entry whose head is `head`, when every line of it parses and every
// path it names is unchanged. Kind, name, file and face come first, each once; "end"
// closes it.
std::optional<CachedFace> parseEntry(std::string_view text, std::string_view head) {
    if (!text.starts_with(head) || !text.ends_with("\nend\n")) {
        return std::nullopt;
    }
    text.remove_prefix(head.size());
    // Takes off "end" but leaves the newline before it, so what remains ends in a newline and the
    // searches below find one while text is not empty.
    text.remove_suffix(endLine.size());
    CachedFace cached;
    FaceReport& face = cached.face;
    for (const std::string_view tag : {"kind ", "name ", "file ", "face "}) {
        const std::size_t end = text.find('\n');
        if (!text.starts_with(tag) || !parseLine(text.substr(0, end), face)) {
            return std::nullopt;
        }
        if (tag == "face ") {
            cached.fileFamily = text.substr(tag.size(), end - tag.size());
        }
        text.remove_prefix(end + 1);
    }
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (!text.starts_with("watch ") || !parseLine(text.substr(0, end), face)) {
            return std::nullopt;
        }
        text.remove_prefix(end + 1);
    }
    return cached;
}

// Empty when the face or a path cannot be written as the reader expects it.
std::string entryText(std::string_view head, const CachedFace& cached, const std::vector<std::string>& watched) {
    const FaceReport& face = cached.face;
    if (face.family.empty() || !oneLine(face.family) || !oneLine(face.file) || !face.file.starts_with('/') ||
        face.index < 0 || cached.fileFamily.empty() || !oneLine(cached.fileFamily)) {
        return {};
    }
    std::string text(head);
    // None would come out as fallback here; storeCachedFace turns it away beforehand.
    text.append("kind ").append(face.kind == FaceReport::Kind::Requested ? "requested" : "fallback").append("\n");
    text.append("name ").append(face.family).append("\n");
    text.append("file ").append(std::to_string(face.index)).append(" ");
    text.append(signature(face.file)).append(" ").append(face.file).append("\n");
    text.append("face ").append(cached.fileFamily).append("\n");
    for (const std::string& path : watched) {
        if (!oneLine(path) || !path.starts_with('/')) {
            return {};
        }
        text.append("watch ").append(signature(path)).append(" ").append(path).append("\n");
    }
    text.append(endLine);
    return text;
}

bool cacheable(std::string_view identity, std::string_view family) noexcept {
    return !identity.empty() && oneLine(family);
}

}  // namespace

std::string faceEntryName(std::string_view identity, std::string_view family) {
    // Joined without a separator, so ab with c and a with bc share a name. That costs a miss, not
    // a wrong face, because the head inside the entry keeps the two apart.
    std::string key(identity);
    key.append(family);
    return cacheEntryName("face-", key);
}

// text has to end in a newline, or checkedText will not find the tag at the start of a line.
std::string sealedFaceEntry(std::string_view name, std::string_view text) {
    std::string entry(text);
    entry.append(sumTag).append(checksumText(name, text)).append("\n");
    return entry;
}

std::optional<CachedFace> findCachedFace(std::string_view identity, std::string_view family) noexcept try {
    if (!cacheable(identity, family)) {
        return std::nullopt;
    }
    const FileDescriptor folder = openCacheFolder(false);
    if (!folder.valid()) {
        return std::nullopt;
    }
    const std::string name = faceEntryName(identity, family);
    const std::optional<std::string> entry = readCacheEntry(folder.get(), name, maxEntryBytes);
    // The checksum comes first, so that parseEntry looks up paths on disk just for text that is
    // intact. text is a view into entry, which has to outlive the parsing.
    const std::optional<std::string_view> text = entry ? checkedText(*entry, name) : std::nullopt;
    return text ? parseEntry(*text, entryHead(identity, family)) : std::nullopt;
} catch (const std::exception&) {
    return std::nullopt;
}

void storeCachedFace(std::string_view identity, std::string_view family, const CachedFace& face,
                     const std::vector<std::string>& watched) noexcept try {
    if (!cacheable(identity, family) || face.face.kind == FaceReport::Kind::None) {
        return;
    }
    const std::string text = entryText(entryHead(identity, family), face, watched);
    if (text.empty() || text.size() > maxEntryBytes) {
        return;
    }
    const FileDescriptor folder = openCacheFolder(true);
    if (folder.valid()) {
        // The name goes into the checksum as well, so an entry copied to another name no longer
        // matches.
        const std::string name = faceEntryName(identity, family);
        replaceCacheEntry(folder.get(), name, sealedFaceEntry(name, text));
    }
} catch (const std::exception&) {
}

}  // namespace barcode
