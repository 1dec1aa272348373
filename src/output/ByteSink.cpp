/*
 * Sends bytes to memory, a descriptor or a stream. While error_ is 0, write and flush call the
 * virtual take and push and store the returned errno value there, so the first failure sticks.
 */
#include "output/ByteSink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace barcode {

bool ByteSink::write(std::span<const std::uint8_t> bytes) noexcept {
    if (error_ == 0 && !bytes.empty()) {
        error_ = take(bytes);
    }
    return error_ == 0;
}

bool ByteSink::flush() noexcept {
    if (error_ == 0) {
        error_ = push();
    }
    return error_ == 0;
}

std::string ByteSink::errorText() const { return error_ == 0 ? std::string() : std::strerror(error_); }

void MemorySink::clear() noexcept {
    bytes_.clear();
    forgetFailure();
}

int MemorySink::take(std::span<const std::uint8_t> bytes) noexcept {
    // Subtracting cannot wrap, since the size never passes limit_; adding could. With limit 10 and
    // 8 bytes held, 3 more are refused whole.
    if (bytes.size() > limit_ - bytes_.size()) {
        return ENOSPC;
    }
    try {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    return 0;
}

int DescriptorSink::take(std::span<const std::uint8_t> bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A zero return sets no errno, and passing 0 on would read as success, hence EIO.
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

int StreamSink::take(std::span<const std::uint8_t> bytes) noexcept {
    // Cleared so that a failure which sets no errno gives EIO, not a stale number.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
        return errno != 0 ? errno : EIO;
    }
    return 0;
}

int StreamSink::push() noexcept {
    errno = 0;
    // ferror still reports an earlier stream error when this fflush succeeds.
    if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) {
        return errno != 0 ? errno : EIO;
    }
    return 0;
}

}  // namespace barcode
