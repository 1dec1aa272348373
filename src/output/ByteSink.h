#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace barcode {

// Where a writer's bytes go. A write either takes every byte or fails; after the first
// failure the sink takes nothing more and keeps the system's error number, so that a
// writer may go on producing and ask once at the end.
class ByteSink {
public:
    ByteSink() = default;
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;
    virtual ~ByteSink() = default;

    // False once any write has failed.
    bool write(std::span<const std::uint8_t> bytes) noexcept;
    bool write(const void* data, std::size_t length) noexcept {
        return write(std::span(static_cast<const std::uint8_t*>(data), length));
    }

    // Pushes out what the sink holds back; false when that fails or a write did.
    bool flush() noexcept;

    [[nodiscard]] bool failed() const noexcept { return error_ != 0; }
    // The error number of the first failure; 0 when there was none.
    [[nodiscard]] int error() const noexcept { return error_; }
    // The system's sentence for the first failure.
    [[nodiscard]] std::string errorText() const;

protected:
    // Takes all of bytes, or returns the error number of why not.
    virtual int take(std::span<const std::uint8_t> bytes) noexcept = 0;
    virtual int push() noexcept { return 0; }
    void forgetFailure() noexcept { error_ = 0; }

private:
    int error_ = 0;
};

// Keeps the bytes in memory, up to a limit.
class MemorySink final : public ByteSink {
public:
    explicit MemorySink(std::size_t limit = SIZE_MAX) noexcept : limit_(limit) {}

    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }
    [[nodiscard]] std::string text() const { return {bytes_.begin(), bytes_.end()}; }
    // Empties the buffer, keeping its storage, and forgets a failure.
    void clear() noexcept;

private:
    int take(std::span<const std::uint8_t> bytes) noexcept override;

    std::size_t limit_;
    std::vector<std::uint8_t> bytes_;
};

// Writes to a file descriptor, which stays open, in full: short writes are continued and
// interrupted ones retried.
class DescriptorSink final : public ByteSink {
public:
    explicit DescriptorSink(int fd) noexcept : fd_(fd) {}

private:
    int take(std::span<const std::uint8_t> bytes) noexcept override;

    int fd_;
};

// Writes to an open stream, which stays open; flush flushes it.
class StreamSink final : public ByteSink {
public:
    explicit StreamSink(std::FILE* stream) noexcept : stream_(stream) {}

private:
    int take(std::span<const std::uint8_t> bytes) noexcept override;
    int push() noexcept override;

    std::FILE* stream_;
};

}  // namespace barcode
