#include "BatchInput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace barcode {
namespace {

// A larger input is refused rather than held whole in memory.
constexpr std::uint64_t maximumBatchBytes = std::uint64_t{1} << 30;

std::string_view withoutLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Closes the descriptor it was given, unless that is standard input.
class InputDescriptor {
public:
    explicit InputDescriptor(int fd) noexcept : fd_(fd) {}
    InputDescriptor(const InputDescriptor&) = delete;
    InputDescriptor& operator=(const InputDescriptor&) = delete;
    ~InputDescriptor() {
        if (fd_ > STDIN_FILENO) {
            ::close(fd_);
        }
    }
    [[nodiscard]] int get() const noexcept { return fd_; }

private:
    int fd_;
};

// The whole content, or the errno of the failed read.
int readAll(int fd, std::string& content) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) {
            return 0;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (content.size() + static_cast<std::size_t>(got) > maximumBatchBytes) {
            return EFBIG;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

BatchInput parseBatch(std::string_view content) {
    BatchInput batch;
    std::uint32_t lineNumber = 0;
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        const std::string_view line = withoutLineEnd(content.substr(0, end));
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (lineNumber == std::numeric_limits<std::uint32_t>::max()) {
            batch.error = "more lines than a batch may have";
            return batch;
        }
        ++lineNumber;
        if (isBlank(line) || line.front() == '#') {
            continue;
        }
        BatchLine label{lineNumber, std::string(line), std::nullopt};
        // A tab parts text and name even where the text holds commas.
        const std::size_t tab = line.find('\t');
        const std::size_t separator = tab != std::string_view::npos ? tab : line.find(',');
        if (separator != std::string_view::npos) {
            label.text = line.substr(0, separator);
            label.name = std::string(line.substr(separator + 1));
        }
        if (label.text.empty()) {
            batch.error = "line " + std::to_string(lineNumber) + " has a name but no text";
            return batch;
        }
        batch.lines.push_back(std::move(label));
    }
    return batch;
}

BatchInput readBatchFile(const std::string& path) {
    const bool standardInput = path == "-";
    const InputDescriptor input(standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const std::string shownName = standardInput ? "standard input" : "'" + path + "'";
    if (input.get() < 0) {
        return {{}, "cannot read " + shownName + ": " + std::strerror(errno)};
    }
    std::string content;
    if (const int error = readAll(input.get(), content); error != 0) {
        return {{}, "cannot read " + shownName + ": " + std::strerror(error)};
    }
    BatchInput batch = parseBatch(content);
    if (!batch.ok()) {
        batch.error = shownName + ": " + batch.error;
    }
    return batch;
}

}  // namespace barcode
