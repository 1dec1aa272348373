#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "output/PngWriter.h"
#include "surface/DrawSurface.h"

namespace barcode {

enum class ExistingFile {
    Replace,  // what the name leads to takes the new content, as writeOutputFile says
    Keep,     // a name that exists in any form stays as it was, and the write fails
};

struct OutputPolicy {
    ExistingFile existing = ExistingFile::Replace;
    bool replaceReadOnly = false;  // also replace a file whose mode lets nobody write it
    // Give the temporary file a name from the start even where the file system can make
    // one without, as it must where it cannot; lets the tests take that path.
    bool namedTemporary = false;
};

// Which file holds what was written.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct OutputResult {
    bool ok = true;
    std::string reason;              // one line naming the output, when not ok
    bool forceWouldReplace = false;  // refused only because the file exists or is read-only
    FileIdentity written;            // when ok
    bool alreadyExists = false;      // refused only because the name exists (ExistingFile::Keep)

    explicit operator bool() const noexcept { return ok; }
};

// Puts the whole content into an open stream; empty on success, else the reason.
using ContentWriter = std::function<std::string(std::FILE* stream)>;

// Writes content to path, placed by what the name finally leads to (symbolic links
// followed):
// - nothing, or a regular file: the content goes to a temporary file in the same folder
//   and takes the name in one rename, so that a reader never sees a partial file and a
//   failure leaves the old one; a replaced file's permission bits (and, where the system
//   allows, its owner) are kept;
// - a regular file with other hard links: rewritten in place, so that every name of it
//   shows the new content;
// - a device, a FIFO, or an open descriptor named through /proc (/dev/stdout,
//   /dev/fd/N, a shell's >(...)): opened and written in place, never replaced;
// - a socket, a folder or a terminal: refused.
// A symbolic link stays a link; its final target is what is written. A link in a sticky
// folder that anyone may write to is not followed when it belongs to neither the user
// nor the folder's owner, as the kernel's protected-symlinks rule would refuse it. A
// file whose mode gives nobody write permission is kept unless policy.replaceReadOnly.
// Where the file system allows, the temporary file has no name until it is whole. A
// stop signal (see StopSignals.h) abandons the write, and nothing of it stays behind.
[[nodiscard]] OutputResult writeOutputFile(const std::string& path, const OutputPolicy& policy,
                                           const ContentWriter& content);

// Writes content to standard output, which must not be a terminal.
[[nodiscard]] OutputResult writeStandardOutput(const ContentWriter& content);

// The image as a PNG, through writeOutputFile.
[[nodiscard]] OutputResult writePngFile(const std::string& path, const PixelView& image,
                                        const OutputPolicy& policy = {}, const PngOptions& options = {});
[[nodiscard]] ContentWriter pngContent(const PixelView& image, const PngOptions& options = {});

// The file that path leads to now, links followed; nullopt when there is none.
[[nodiscard]] std::optional<FileIdentity> identityOf(const std::string& path);

// Whether the file system of folder ("" for the current one) takes names that differ only in letter case for
// one name, judged by making a temporary file there (in the nearest existing folder
// above while folder is missing) and looking it up in the other case. False when no
// file can be made there.
[[nodiscard]] bool folderIgnoresCase(const std::string& folder);

// Judges the file names of a series or batch before the first file is written, so that
// a run does not fail half-way on a name no file can have.
class RunNameCheck {
public:
    // Why path cannot name a file of the run (too long, in a folder that is a file, a
    // folder rather than a file, characters that are no plain text, or "-", since
    // standard output takes one label only); empty when it can.
    [[nodiscard]] std::string problem(const std::string& path);

private:
    [[nodiscard]] std::string folderProblem(const std::string& folder);

    std::set<std::string, std::less<>> goodFolders_;
};

// Temporary files are named ".barcode-render-<process id>-...tmp". The first write into
// a folder removes those of processes that no longer exist, left by a run that was
// killed without a chance to clean up.
inline constexpr std::string_view temporaryNamePrefix = ".barcode-render-";

}  // namespace barcode
