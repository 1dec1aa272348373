#include "surface/raster/CacheFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "surface/raster/FontLibrary.h"

namespace barcode {

namespace {

constexpr std::string_view folderName = "barcoderender";

struct ConfiguredFolder {
    std::mutex mutex;
    std::string path;  // empty: nothing is kept
};

ConfiguredFolder& configuredFolder() {
    static ConfiguredFolder folder;
    return folder;
}

std::string cacheFolderPath() {
    ConfiguredFolder& folder = configuredFolder();
    const std::lock_guard lock(folder.mutex);
    return folder.path;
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

constexpr std::uint64_t fnvOffset = 0xcbf29ce484222325u;

// FNV-1a. Each step is a bijection of the state, so two texts of one length that differ
// in a single byte never hash alike.
std::uint64_t fnv1a(std::uint64_t hash, std::string_view text) noexcept {
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    return hash;
}

// A stable spread of a key over entry names; an entry's head still has to match in full.
std::uint64_t cacheKeyHash(std::string_view key) noexcept { return fnv1a(fnvOffset, key); }

}  // namespace

FileSignature::FileSignature(const char* path) noexcept {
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

std::string cacheEntryName(std::string_view prefix, std::string_view key) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, cacheKeyHash(key), 16).ptr;
    std::string name(prefix);
    name.append(digits, end);
    return name;
}

std::uint64_t cacheChecksum(std::string_view name, std::string_view text) noexcept {
    // The length first, so that a text cut short cannot pass as another.
    const std::string length = std::to_string(name.size()) + ":" + std::to_string(text.size()) + ":";
    return fnv1a(fnv1a(fnv1a(fnvOffset, length), name), text);
}

void setFontCacheFolder(std::string folder) {
    ConfiguredFolder& configured = configuredFolder();
    const std::lock_guard lock(configured.mutex);
    configured.path = std::move(folder);
}

std::string defaultFontCacheFolder() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/" + std::string(folderName);
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::string(home) + "/.cache/" + std::string(folderName);
    }
    return {};
}

FileDescriptor openCacheFolder(bool create) {
    const std::string folder = cacheFolderPath();
    if (folder.empty() || folder.front() != '/') {
        return FileDescriptor(-1);
    }
    if (create) {
        // Failures show when the folder is opened.
        ::mkdir(folder.substr(0, folder.find_last_of('/')).c_str(), 0700);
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

// Opened without blocking, so that a FIFO put in the entry's place cannot hang the
// process.
std::optional<std::string> readCacheEntry(int folder, const std::string& name, std::size_t maxBytes) {
    const FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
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

// The text goes to a file of this process's own and is renamed over the entry. A name
// left by an earlier process of the same id is taken over.
void replaceCacheEntry(int folder, const std::string& name, std::string_view text) {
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

std::vector<std::string> cacheEntryNames(int folder, std::string_view prefix) {
    std::vector<std::string> names;
    const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (listed < 0) {
        return names;
    }
    // The stream owns the duplicate from here on.
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::fdopendir(listed), &::closedir);
    if (!stream) {
        ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(stream.get())) {
        if (std::string_view name = entry->d_name; name.starts_with(prefix)) {
            names.emplace_back(name);
        }
    }
    return names;
}

}  // namespace barcode
