/*
 * Both streams' failures are kept in file-level state that is never reset, so one lost write makes
 * everythingDelivered return false from then on.
 */
#include "Messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "PlainText.h"

namespace barcode {
namespace {

bool errorLost = false;
// The first errno standard output failed with; once it is nonzero, later writes there are skipped.
int outputError = 0;
bool outputErrorTold = false;

bool written(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::ferror(stream) == 0;
}

}  // namespace

void holdStandardDescriptors() {
    // Ascending order matters: with every lower number already taken, open returns fd itself.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // A folder opened for reading takes the lowest free number, which is fd; any
            // write to it fails with EBADF.
            static_cast<void>(::open("/", O_RDONLY | O_DIRECTORY));
        }
    }
}

void tellUser(std::string_view kind, std::string_view message) {
    std::string line = "barcode-render: ";
    line.append(kind);
    line += escapedPlainText(message);
    line += '\n';
    writeToStandardError(line);
}

void writeToStandardError(std::string_view text) {
    if (!written(stderr, text)) {
        errorLost = true;
    }
}

void writeToStandardOutput(std::string_view text) {
    errno = 0;
    if (outputError == 0 && !written(stdout, text)) {
        // Zero would mean success, so a failure that left errno unset is kept as EIO.
        outputError = errno != 0 ? errno : EIO;
    }
}

bool everythingDelivered() {
    errno = 0;
    // Buffered text may fail only here, when it is flushed.
    if (outputError == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)) {
        outputError = errno != 0 ? errno : EIO;
    }
    if (outputError != 0 && !outputErrorTold) {
        // Repeated calls report the failure once.
        outputErrorTold = true;
        tellUser("error: ", std::string("cannot write to standard output: ") + std::strerror(outputError));
    }
    return outputError == 0 && !errorLost;
}

}  // namespace barcode
