#include "OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "PlainText.h"
#include "StopSignals.h"
#include "catalogue/Characters.h"
#include "platform/FileDescriptor.h"

namespace barcode {
namespace {

constexpr std::string_view temporaryNameSuffix = ".tmp";
constexpr int maximumLinkHops = 40;  // as many as the kernel follows

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string errorText(int error) { return std::strerror(error); }

OutputResult failure(std::string reason, bool forceWouldReplace = false) {
    return {false, std::move(reason), forceWouldReplace, {}};
}

OutputResult alreadyExists(const std::string& path) {
    OutputResult result = failure(quoted(path) + " already exists", true);
    result.alreadyExists = true;
    return result;
}

OutputResult cannotWrite(const std::string& path, const std::string& reason) {
    return failure("cannot write " + quoted(path) + ": " + reason);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string inFolder(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.ends_with('/')) {
        path += '/';
    }
    path.append(name);
    return path;
}

FileIdentity identityFrom(const struct stat& status) noexcept { return {status.st_dev, status.st_ino}; }

// ---- Writing through a stream -----------------------------------------------------

// Where a stream's bytes go, and the first error on the way. Its own loop rather than
// the C library's, which would go back to waiting on a pipe after a stop signal cut a
// write short.
struct DescriptorSink {
    int fd;
    int error = 0;
};

ssize_t writeToSink(void* cookie, const char* data, std::size_t size) {
    auto& sink = *static_cast<DescriptorSink*>(cookie);
    std::size_t done = 0;
    while (done < size && sink.error == 0) {
        if (stopSignal() != 0) {
            sink.error = EINTR;
            break;
        }
        const ssize_t written = ::write(sink.fd, data + done, size - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written == 0 || errno != EINTR) {
            sink.error = written == 0 ? EIO : errno;
        }
    }
    if (sink.error != 0) {
        errno = sink.error;
    }
    return static_cast<ssize_t>(done);
}

struct StreamCloser {
    void operator()(std::FILE* stream) const noexcept { std::fclose(stream); }
};

// Runs content on a buffered stream into fd; empty when every byte arrived.
std::string fillDescriptor(int fd, const ContentWriter& content) {
    DescriptorSink sink{fd};
    cookie_io_functions_t functions{};
    functions.write = writeToSink;
    std::unique_ptr<std::FILE, StreamCloser> stream(fopencookie(&sink, "w", functions));
    if (!stream) {
        return errorText(errno);
    }
    constexpr std::size_t bufferSize = 64 * 1024;
    std::setvbuf(stream.get(), nullptr, _IOFBF, bufferSize);
    const std::string reason = content(stream.get());
    const bool flushed = std::fflush(stream.get()) == 0 && std::ferror(stream.get()) == 0;
    if (sink.error != 0) {
        return errorText(sink.error);
    }
    if (!reason.empty()) {
        return reason;
    }
    return flushed ? std::string() : errorText(EIO);
}

// ---- Temporary files ----------------------------------------------------------------

// The threads of a run each take their own number.
std::string newTemporaryName() {
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::array<char, 16> hex{};
    const auto end = std::to_chars(hex.data(), hex.data() + hex.size(), ticks & 0xFFFFFF, 16).ptr;
    return std::string(temporaryNamePrefix) + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::string(hex.data(), end) + std::string(temporaryNameSuffix);
}

// The process id in a temporary name; nullopt for any other name.
std::optional<pid_t> temporaryOwner(std::string_view name) {
    if (!name.starts_with(temporaryNamePrefix) || !name.ends_with(temporaryNameSuffix)) {
        return std::nullopt;
    }
    name.remove_prefix(temporaryNamePrefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end == name.data() || *end != '-' || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

// A process id can be taken again by another process; then its file stays, which errs
// on the safe side.
bool processIsGone(pid_t pid) { return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

struct DirectoryCloser {
    void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

// Once per folder and run: temporary files that a killed run could not remove. Only a
// run that names a temporary file itself sweeps, since only such runs leave them, and
// a file without a name needs no listing of a folder that may hold thousands of labels.
// The threads of a run write at once; the first to reach a folder sweeps it.
void removeStaleTemporaryFiles(const std::string& folder) {
    static std::mutex sweptMutex;
    static std::set<std::string> swept;
    {
        const std::lock_guard lock(sweptMutex);
        if (!swept.insert(folder).second) {
            return;
        }
    }
    const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folder.c_str()));
    if (!directory) {
        return;
    }
    const int folderFd = ::dirfd(directory.get());
    while (const dirent* entry = ::readdir(directory.get())) {
        const auto owner = temporaryOwner(entry->d_name);
        struct stat status {};
        if (owner && processIsGone(*owner) && ::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode)) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
    }
}

// Linking a file made with O_TMPFILE goes through its /proc entry: linkat with
// AT_EMPTY_PATH would need a privilege.
bool unnamedFilesCanBeLinked() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// A file being written in a folder, which takes its final name only once whole. Until
// then destruction closes it and removes any name it has, so that no failure leaves it
// behind.
class TemporaryFile {
public:
    struct Made;

    static Made createIn(const std::string& folder, bool named);

    TemporaryFile(TemporaryFile&& other) noexcept
        : fd_(std::move(other.fd_)), folder_(std::move(other.folder_)), name_(std::exchange(other.name_, {})) {}
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { forgetName(true); }

    [[nodiscard]] int fd() const noexcept { return fd_.get(); }
    [[nodiscard]] const std::string& path() const noexcept { return name_; }

    // Gives the whole file its final name, in the same folder: Keep never takes a name
    // that exists, Replace replaces it in one rename. 0 on success, else an errno.
    int place(const std::string& finalPath, ExistingFile existing) {
        if (name_.empty()) {
            // Most names are new: one link gives the file its name. linkat never
            // replaces one, so a name that exists, or appeared meanwhile, is replaced
            // through a temporary name and a rename.
            const int linked = linkUnnamed(finalPath);
            if (existing == ExistingFile::Keep || linked != EEXIST) {
                return linked;
            }
            if (const int error = nameUnnamed(); error != 0) {
                return error;
            }
        }
        if (existing == ExistingFile::Keep) {
            if (::link(name_.c_str(), finalPath.c_str()) != 0) {
                return errno;
            }
            forgetName(true);
            return 0;
        }
        if (std::rename(name_.c_str(), finalPath.c_str()) != 0) {
            return errno;
        }
        forgetName(false);
        return 0;
    }

    int close() noexcept { return fd_.close(); }

private:
    TemporaryFile(FileDescriptor fd, std::string folder, std::string name)
        : fd_(std::move(fd)), folder_(std::move(folder)), name_(std::move(name)) {}

    [[nodiscard]] std::string procPath() const { return "/proc/self/fd/" + std::to_string(fd_.get()); }

    int linkUnnamed(const std::string& path) const {
        return ::linkat(AT_FDCWD, procPath().c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }

    int nameUnnamed() {
        removeStaleTemporaryFiles(folder_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string path = inFolder(folder_, newTemporaryName());
            notePendingName(path);
            const int error = linkUnnamed(path);
            if (error == 0) {
                name_ = std::move(path);
                return 0;
            }
            clearPendingName();
            if (error != EEXIST) {
                return error;
            }
        }
        return EEXIST;
    }

    void forgetName(bool remove) noexcept {
        if (name_.empty()) {
            return;
        }
        if (remove) {
            ::unlink(name_.c_str());
        }
        clearPendingName();
        name_.clear();
    }

    FileDescriptor fd_;
    std::string folder_;
    std::string name_;  // empty while the file has no name
};

struct TemporaryFile::Made {
    std::optional<TemporaryFile> file;
    int error = 0;
};

TemporaryFile::Made TemporaryFile::createIn(const std::string& folder, bool named) {
    if (!named && unnamedFilesCanBeLinked()) {
        FileDescriptor fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (fd.valid()) {
            return {TemporaryFile(std::move(fd), folder, {}), 0};
        }
        // Other errors are the folder's, and a named file would meet them too.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return {std::nullopt, errno};
        }
    }
    removeStaleTemporaryFiles(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = inFolder(folder, newTemporaryName());
        notePendingName(path);
        FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.valid()) {
            return {TemporaryFile(std::move(fd), folder, std::move(path)), 0};
        }
        const int error = errno;
        clearPendingName();
        if (error != EEXIST) {
            return {std::nullopt, error};
        }
    }
    return {std::nullopt, EEXIST};
}

// ---- Where a name leads ---------------------------------------------------------------

enum class Placement {
    NewName,    // nothing there: a temporary file takes the name
    Replace,    // a regular file with no other name: replaced by a temporary file
    InPlace,    // opened and written as it is
};

struct Destination {
    Placement placement = Placement::NewName;
    std::string target;         // the final name, or what InPlace opens
    struct stat existing {};    // Replace and InPlace: the file found there
    bool throughProc = false;   // InPlace through /proc: its link must be followed
};

struct Examined {
    std::optional<Destination> destination;
    OutputResult refusal;
};

Examined refused(OutputResult refusal) { return {std::nullopt, std::move(refusal)}; }

Examined at(Placement placement, std::string target, const struct stat& existing = {}, bool throughProc = false) {
    return {Destination{placement, std::move(target), existing, throughProc}, {}};
}

bool nobodyMayWrite(const struct stat& status) noexcept { return (status.st_mode & 0222) == 0; }

bool onProcFileSystem(const std::string& folder) {
    struct statfs fileSystem {};
    return ::statfs(folder.c_str(), &fileSystem) == 0 && fileSystem.f_type == PROC_SUPER_MAGIC;
}

// The kernel's protected-symlinks rule: in a sticky folder anyone may write to, a link
// is only followed when it belongs to the follower or to the folder's owner, since
// anyone could have planted it there.
bool mayFollow(const std::string& folder, const struct stat& link) {
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0) {
        return false;
    }
    const bool shared = (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folderStatus.st_uid;
}

std::optional<std::string> linkTarget(const std::string& link, std::size_t size) {
    std::string target(size > 0 ? size + 1 : 4096, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) == target.size()) {
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
}

// An open descriptor named through /proc is written whatever it is, short of what
// cannot take a file's bytes.
Examined descriptorDestination(const std::string& path, const std::string& link) {
    struct stat status {};
    if (::stat(link.c_str(), &status) != 0) {
        return refused(cannotWrite(path, errorText(errno)));
    }
    if (S_ISSOCK(status.st_mode) || S_ISDIR(status.st_mode)) {
        return refused(cannotWrite(path, S_ISDIR(status.st_mode) ? errorText(EISDIR) : "it is a socket"));
    }
    return at(Placement::InPlace, link, status, true);
}

Examined byKind(const std::string& path, const std::string& target, const struct stat& status,
                const OutputPolicy& policy) {
    if (S_ISDIR(status.st_mode)) {
        return refused(cannotWrite(path, errorText(EISDIR)));
    }
    if (S_ISSOCK(status.st_mode)) {
        return refused(cannotWrite(path, "it is a socket"));
    }
    if (nobodyMayWrite(status) && !policy.replaceReadOnly) {
        return refused(failure(quoted(path) + " is read-only", true));
    }
    if (S_ISREG(status.st_mode) && status.st_nlink <= 1) {
        return at(Placement::Replace, target, status);
    }
    return at(Placement::InPlace, target, status);
}

Examined examine(const std::string& path, const OutputPolicy& policy) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? at(Placement::NewName, path) : refused(cannotWrite(path, errorText(errno)));
    }
    if (policy.existing == ExistingFile::Keep) {
        return refused(alreadyExists(path));
    }
    std::string current = path;
    for (int hops = 0; S_ISLNK(status.st_mode); ++hops) {
        const std::string folder = folderOf(current);
        if (hops == maximumLinkHops) {
            return refused(cannotWrite(path, errorText(ELOOP)));
        }
        if (!mayFollow(folder, status)) {
            return refused(cannotWrite(path, "the link " + quoted(current) +
                                                 " in a sticky folder anyone may write to belongs to neither you "
                                                 "nor the folder's owner, so it is not followed"));
        }
        if (onProcFileSystem(folder)) {
            return descriptorDestination(path, current);
        }
        const auto target = linkTarget(current, static_cast<std::size_t>(status.st_size));
        if (!target) {
            return refused(cannotWrite(path, errorText(errno)));
        }
        current = target->starts_with('/') ? *target : inFolder(folder, *target);
        if (::lstat(current.c_str(), &status) != 0) {
            // A dangling link: its target is made.
            return errno == ENOENT ? at(Placement::NewName, current) : refused(cannotWrite(path, errorText(errno)));
        }
    }
    return byKind(path, current, status, policy);
}

// ---- Writing --------------------------------------------------------------------------

OutputResult writeInPlace(const std::string& path, const Destination& destination, const ContentWriter& content) {
    const int followFlag = destination.throughProc ? 0 : O_NOFOLLOW;
    FileDescriptor fd(::open(destination.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | followFlag));
    if (!fd.valid()) {
        return cannotWrite(path, errorText(errno));
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) {
        return cannotWrite(path, errorText(errno));
    }
    if (identityFrom(opened) != identityFrom(destination.existing)) {
        return cannotWrite(path, "it was replaced while being opened");
    }
    if (::isatty(fd.get()) == 1) {
        return cannotWrite(path, "it is a terminal");
    }
    // Truncated only now that it is known to be the file examined.
    if (S_ISREG(opened.st_mode) && ::ftruncate(fd.get(), 0) != 0) {
        return cannotWrite(path, errorText(errno));
    }
    if (const std::string reason = fillDescriptor(fd.get(), content); !reason.empty()) {
        return cannotWrite(path, reason);
    }
    if (const int error = fd.close(); error != 0) {
        return cannotWrite(path, errorText(error));
    }
    return {true, {}, false, identityFrom(opened)};
}

// The owner goes first: changing it clears the set-id bits that the mode then restores.
// Only a privileged user may give a file away, so that part is done where allowed.
int keepOwnerAndMode(int fd, const struct stat& existing) {
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
        static_cast<void>(::fchown(fd, existing.st_uid, existing.st_gid));
    }
    return ::fchmod(fd, existing.st_mode & 07777) == 0 ? 0 : errno;
}

OutputResult writeThroughTemporary(const std::string& path, const Destination& destination,
                                   const OutputPolicy& policy, const ContentWriter& content) {
    const std::string folder = folderOf(destination.target);
    auto made = TemporaryFile::createIn(folder, policy.namedTemporary);
    if (!made.file) {
        return cannotWrite(path, errorText(made.error));
    }
    TemporaryFile& temporary = *made.file;
    if (destination.placement == Placement::Replace) {
        if (const int error = keepOwnerAndMode(temporary.fd(), destination.existing); error != 0) {
            return cannotWrite(path, errorText(error));
        }
    }
    if (const std::string reason = fillDescriptor(temporary.fd(), content); !reason.empty()) {
        return cannotWrite(path, reason);
    }
    struct stat written {};
    if (::fstat(temporary.fd(), &written) != 0) {
        return cannotWrite(path, errorText(errno));
    }
    if (stopSignal() != 0) {
        return cannotWrite(path, errorText(EINTR));
    }
    const ExistingFile existing = destination.placement == Placement::Replace ? ExistingFile::Replace : policy.existing;
    if (const int error = temporary.place(destination.target, existing); error != 0) {
        if (error == EEXIST && existing == ExistingFile::Keep) {
            return alreadyExists(path);
        }
        return cannotWrite(path, errorText(error));
    }
    if (const int error = temporary.close(); error != 0) {
        return cannotWrite(path, errorText(error));
    }
    return {true, {}, false, identityFrom(written)};
}

}  // namespace

OutputResult writeOutputFile(const std::string& path, const OutputPolicy& policy, const ContentWriter& content) {
    if (path.empty()) {
        return failure("no output file name");
    }
    const Examined examined = examine(path, policy);
    if (!examined.destination) {
        return examined.refusal;
    }
    if (examined.destination->placement == Placement::InPlace) {
        return writeInPlace(path, *examined.destination, content);
    }
    return writeThroughTemporary(path, *examined.destination, policy, content);
}

OutputResult writeStandardOutput(const ContentWriter& content) {
    if (::isatty(STDOUT_FILENO) == 1) {
        return failure("standard output is a terminal; redirect it or name a file with -o");
    }
    if (const std::string reason = fillDescriptor(STDOUT_FILENO, content); !reason.empty()) {
        return failure("cannot write to standard output: " + reason);
    }
    struct stat written {};
    if (::fstat(STDOUT_FILENO, &written) != 0) {
        return failure("cannot write to standard output: " + errorText(errno));
    }
    return {true, {}, false, identityFrom(written)};
}

ContentWriter pngContent(const PixelView& image, const PngOptions& options) {
    return [image, options](std::FILE* stream) {
        StreamSink sink(stream);
        const PngWriteResult written = writePng(sink, image, options);
        return written ? std::string() : written.reason;
    };
}

OutputResult writePngFile(const std::string& path, const PixelView& image, const OutputPolicy& policy,
                          const PngOptions& options) {
    return writeOutputFile(path, policy, pngContent(image, options));
}

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return identityFrom(status);
}

bool folderIgnoresCase(const std::string& folder) {
    std::string existing = folder.empty() ? "." : folder;
    struct stat status {};
    while (::stat(existing.c_str(), &status) != 0 && errno == ENOENT && existing != "." && existing != "/") {
        existing = folderOf(existing);
    }
    removeStaleTemporaryFiles(existing);
    auto made = TemporaryFile::createIn(existing, true);
    if (!made.file) {
        return false;
    }
    struct stat probe {};
    if (::fstat(made.file->fd(), &probe) != 0) {
        return false;
    }
    // The name holds letters in lower case only; its upper-case twin is the same file
    // only where case is ignored.
    const std::string& path = made.file->path();
    std::string twin = path.substr(path.rfind('/') + 1);
    for (char& c : twin) {
        if (isLowerLetter(c)) {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    struct stat found {};
    return ::stat(inFolder(existing, twin).c_str(), &found) == 0 && identityFrom(found) == identityFrom(probe);
}

std::string RunNameCheck::problem(const std::string& path) {
    if (path == "-") {
        return "'-' would be standard output, which takes a single label";
    }
    if (path.size() >= PATH_MAX) {
        return "the file name has " + std::to_string(path.size()) + " bytes, more than the " +
               std::to_string(PATH_MAX - 1) + " a path may have";
    }
    for (std::size_t at = 0; at < path.size();) {
        if (plainCharacterLength(path, at) == 0) {
            return "the file name holds a control character or a byte that is not UTF-8";
        }
        at += plainCharacterLength(path, at);
    }
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.size() > NAME_MAX) {
            return "a part of the file name has " + std::to_string(part.size()) + " bytes, more than the " +
                   std::to_string(NAME_MAX) + " a name may have";
        }
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    }
    const std::size_t lastSlash = path.rfind('/');
    const std::string_view last = lastSlash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(lastSlash + 1);
    if (last.empty() || last == "." || last == "..") {
        return "the file name names a folder, not a file";
    }
    return lastSlash == std::string::npos ? std::string() : folderProblem(path.substr(0, std::max<std::size_t>(lastSlash, 1)));
}

// The nearest folder of the path that exists must be a folder: below a file, no folder
// can be made.
std::string RunNameCheck::folderProblem(const std::string& folder) {
    if (goodFolders_.contains(folder)) {
        return {};
    }
    std::string existing = folder;
    struct stat status {};
    while (::stat(existing.c_str(), &status) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            return "cannot look up the folder " + quoted(existing) + ": " + errorText(errno);
        }
        const std::size_t slash = existing.rfind('/');
        if (slash == std::string::npos) {
            goodFolders_.insert(folder);
            return {};
        }
        existing.resize(std::max<std::size_t>(slash, 1));
    }
    if (!S_ISDIR(status.st_mode)) {
        return quoted(existing) + " is not a folder";
    }
    goodFolders_.insert(folder);
    return {};
}

}  // namespace barcode
