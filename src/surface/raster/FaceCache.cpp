#include "surface/raster/FaceCache.h"

#include "surface/raster/CacheFolder.h"

#include <array>
#include <climits>
#include <charconv>
#include <exception>

namespace barcode {

namespace {

constexpr std::string_view formatLine = "barcoderender face cache 1\n";
// Far more than an entry of any configuration seen; a larger file is not one of ours.
constexpr std::size_t maxEntryBytes = std::size_t{256} * 1024;

std::string entryName(std::string_view identity, std::string_view family) {
    std::string key(identity);
    key.append(family);
    return cacheEntryName("face-", key);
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
    const std::size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    return word;
}

// A path, stored after a signature, still looks the same.
bool unchanged(std::string_view storedSignature, std::string_view path) {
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
    if (error != std::errc() || end != index.data() + index.size() || face.index < 0) {
        return false;
    }
    const std::string_view word = firstWord(rest);
    face.file = rest;
    return isRegularFileSignature(word) && unchanged(word, rest);
}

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
// path it names is unchanged. Kind, name and file come first, each once; "end" closes it.
std::optional<FaceReport> parseEntry(std::string_view text, std::string_view head) {
    if (!text.starts_with(head) || !text.ends_with("\nend\n")) {
        return std::nullopt;
    }
    text.remove_prefix(head.size());
    text.remove_suffix(std::string_view("end\n").size());
    FaceReport face;
    for (const std::string_view tag : {"kind ", "name ", "file "}) {
        const std::size_t end = text.find('\n');
        if (!text.starts_with(tag) || !parseLine(text.substr(0, end), face)) {
            return std::nullopt;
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
    return face;
}

// Empty when the face or a path cannot be written as the reader expects it.
std::string entryText(std::string_view head, const FaceReport& face, const std::vector<std::string>& watched) {
    if (face.family.empty() || !oneLine(face.family) || !oneLine(face.file) || !face.file.starts_with('/') ||
        face.index < 0) {
        return {};
    }
    std::string text(head);
    text.append("kind ").append(face.kind == FaceReport::Kind::Requested ? "requested" : "fallback").append("\n");
    text.append("name ").append(face.family).append("\n");
    text.append("file ").append(std::to_string(face.index)).append(" ");
    text.append(signature(face.file)).append(" ").append(face.file).append("\n");
    for (const std::string& path : watched) {
        if (!oneLine(path) || !path.starts_with('/')) {
            return {};
        }
        text.append("watch ").append(signature(path)).append(" ").append(path).append("\n");
    }
    text.append("end\n");
    return text;
}

bool cacheable(std::string_view identity, std::string_view family) noexcept {
    return !identity.empty() && oneLine(family);
}

}  // namespace

std::optional<FaceReport> findCachedFace(std::string_view identity, std::string_view family) noexcept try {
    if (!cacheable(identity, family)) {
        return std::nullopt;
    }
    const FileDescriptor folder = openCacheFolder(false);
    if (!folder.valid()) {
        return std::nullopt;
    }
    const std::optional<std::string> text = readCacheEntry(folder.get(), entryName(identity, family), maxEntryBytes);
    return text ? parseEntry(*text, entryHead(identity, family)) : std::nullopt;
} catch (const std::exception&) {
    return std::nullopt;
}

void storeCachedFace(std::string_view identity, std::string_view family, const FaceReport& face,
                     const std::vector<std::string>& watched) noexcept try {
    if (!cacheable(identity, family) || face.kind == FaceReport::Kind::None) {
        return;
    }
    const std::string text = entryText(entryHead(identity, family), face, watched);
    if (text.empty() || text.size() > maxEntryBytes) {
        return;
    }
    const FileDescriptor folder = openCacheFolder(true);
    if (folder.valid()) {
        replaceCacheEntry(folder.get(), entryName(identity, family), text);
    }
} catch (const std::exception&) {
}

}  // namespace barcode
