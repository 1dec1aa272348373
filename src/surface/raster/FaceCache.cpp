#include "surface/raster/FaceCache.h"

#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <utility>

namespace barcode {

namespace {

constexpr std::string_view formatLine = "barcoderender face cache 1\n";
constexpr std::string_view folderName = "barcoderender";
// Far more than an entry of any configuration seen; a larger file is not one of ours.
constexpr std::size_t maxEntryBytes = std::size_t{256} * 1024;

// FNV-1a: a stable spread of the key over file names; the entry's head still has to
// match in full.
std::uint64_t keyHash(std::string_view key) noexcept {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : key) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    return hash;
}

std::string entryName(std::string_view identity, std::string_view family) {
    std::string key(identity);
    key.append(family);
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, keyHash(key), 16).ptr;
    return "face-" + std::string(digits, end);
}

// What an entry was stored for, word for word.
std::string entryHead(std::string_view identity, std::string_view family) {
    std::string head(formatLine);
    head.append(identity).append("family ").append(family).append("\n");
    return head;
}

// What a path looks like now, in one word: "-" when it cannot be looked at, otherwise
// its kind, device, inode, size and modification and change times. Any edit, and any
// replacement by rename, changes the word. Every run checks every watched path, so the
// word is made on the stack.
class Signature {
public:
    explicit Signature(const char* path) noexcept {
        struct stat info {};
        if (::stat(path, &info) != 0) {
            text_[0] = '-';
            length_ = 1;
            return;
        }
        text_[0] = S_ISREG(info.st_mode) ? 'f' : S_ISDIR(info.st_mode) ? 'd' : 'o';
        length_ = 1;
        for (const auto value : {std::intmax_t(info.st_dev), std::intmax_t(info.st_ino), std::intmax_t(info.st_size),
                                 std::intmax_t(info.st_mtim.tv_sec), std::intmax_t(info.st_mtim.tv_nsec),
                                 std::intmax_t(info.st_ctim.tv_sec), std::intmax_t(info.st_ctim.tv_nsec)}) {
            text_[length_++] = ':';
            length_ = static_cast<std::size_t>(
                std::to_chars(text_.data() + length_, text_.data() + text_.size(), value).ptr - text_.data());
        }
    }

    [[nodiscard]] std::string_view word() const noexcept { return {text_.data(), length_}; }

private:
    // A kind letter, then seven fields of a colon and at most 20 characters each.
    std::array<char, 1 + 7 * 21> text_{};
    std::size_t length_ = 0;
};

std::string signature(const std::string& path) { return std::string(Signature(path.c_str()).word()); }

bool isRegularFileSignature(std::string_view word) noexcept { return word.starts_with("f:"); }

// The cache folder, made when asked and missing; invalid unless it is a real folder of
// this user that nobody else may write to.
FileDescriptor openCacheFolder(bool create) {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.cache";
    } else {
        return FileDescriptor(-1);
    }
    const std::string folder = base + "/" + std::string(folderName);
    if (create) {
        // Failures show when the folder is opened.
        ::mkdir(base.c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
    }
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || info.st_uid != ::geteuid() ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return FileDescriptor(-1);
    }
    return fd;
}

// The whole entry file, when it is a regular file of this user of a plausible size.
// Opened without blocking, so that a FIFO put in its place cannot hang the process.
std::optional<std::string> readEntry(int folder, const std::string& name) {
    const FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxEntryBytes) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = ::read(file.get(), text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    // One byte more than the file held means it grew while being read.
    if (filled != static_cast<std::size_t>(info.st_size)) {
        return std::nullopt;
    }
    text.resize(filled);
    return text;
}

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
    return Signature(terminated.data()).word() == storedSignature;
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

bool oneLine(std::string_view text) noexcept { return text.find('\n') == std::string_view::npos; }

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

bool writeAll(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Readers see the old entry or the new one, never a part: the text goes to a file of
// this process's own and is renamed over the entry. A name left by an earlier process
// of the same id is taken over.
void replaceEntry(int folder, const std::string& name, std::string_view text) {
    const std::string temporary = "." + name + "." + std::to_string(::getpid()) + ".tmp";
    const auto create = [&] {
        return ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    };
    int fd = create();
    if (fd < 0 && errno == EEXIST && ::unlinkat(folder, temporary.c_str(), 0) == 0) {
        fd = create();
    }
    FileDescriptor file(fd);
    if (!file.valid()) {
        return;
    }
    const bool written = writeAll(file.get(), text) && file.close() == 0;
    if (!written || ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
    }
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
    const std::optional<std::string> text = readEntry(folder.get(), entryName(identity, family));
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
        replaceEntry(folder.get(), entryName(identity, family), text);
    }
} catch (const std::exception&) {
}

}  // namespace barcode
