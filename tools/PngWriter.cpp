#include "PngWriter.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <utility>

namespace barcode {
namespace {

// Pixels are ColorRef | 0xFF000000, which is R, G, B, A in memory only on a
// little-endian machine; that is what lets the rows go to libpng untouched.
static_assert(std::endian::native == std::endian::little, "pixel rows are written as stored");

// What libpng's callbacks report back to the caller: plain data only, since the error
// callback leaves by longjmp.
struct WriteContext {
    std::FILE* stream = nullptr;
    int ioError = 0;
    char message[200] = {};
};

WriteContext& contextOf(png_structp png) { return *static_cast<WriteContext*>(png_get_io_ptr(png)); }

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto& context = *static_cast<WriteContext*>(png_get_error_ptr(png));
    std::snprintf(context.message, sizeof context.message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto& context = contextOf(png);
    if (std::fwrite(data, 1, length, context.stream) != length) {
        context.ioError = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

void onPngFlush(png_structp png) {
    auto& context = contextOf(png);
    if (std::fflush(context.stream) != 0) {
        context.ioError = errno != 0 ? errno : EIO;
        png_error(png, "flush failed");
    }
}

// Owns the libpng write and info structures; every way out destroys both.
class PngWriteStructs {
public:
    explicit PngWriteStructs(WriteContext& context)
        : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, onPngError, onPngWarning)),
          info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {
        if (png_ != nullptr) {
            png_set_write_fn(png_, &context, onPngWrite, onPngFlush);
        }
    }
    PngWriteStructs(const PngWriteStructs&) = delete;
    PngWriteStructs& operator=(const PngWriteStructs&) = delete;
    ~PngWriteStructs() { png_destroy_write_struct(&png_, &info_); }

    [[nodiscard]] bool valid() const noexcept { return png_ != nullptr && info_ != nullptr; }
    [[nodiscard]] png_structp png() const noexcept { return png_; }
    [[nodiscard]] png_infop info() const noexcept { return info_; }

private:
    png_structp png_;
    png_infop info_;
};

void writeRows(png_structp png, const PixelView& image) {
    for (std::int32_t y = 0; y < image.height; ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(image.row(y)));
    }
}

// The only frame libpng may longjmp into. It holds no object with a destructor and
// changes no local after setjmp, so the jump skips nothing and clobbers nothing.
bool encode(png_structp png, png_infop info, const PixelView& image) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Bars repeat from row to row, so the "up" filter alone compresses them almost as
    // well as trying every filter, at half the time per label of a series.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    writeRows(png, image);
    png_write_end(png, nullptr);
    return true;
}

PngWriteResult failure(std::string reason) { return {false, std::move(reason)}; }

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A file being written beside its final name. Until commit succeeds, destruction closes
// and removes it, so no failure leaves it behind.
class TemporaryFile {
public:
    // nullopt with errno set when no file could be made in the folder.
    static std::optional<TemporaryFile> createBeside(const std::string& finalPath) {
        const std::string prefix = folderOf(finalPath) + "/.barcode-render-" + std::to_string(getpid()) + "-";
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
            std::string path = prefix + std::to_string(counter++) + "-" + std::to_string(ticks & 0xFFFFFF) + ".tmp";
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                std::FILE* stream = ::fdopen(fd, "wb");
                if (stream == nullptr) {
                    const int error = errno;
                    ::close(fd);
                    ::unlink(path.c_str());
                    errno = error;
                    return std::nullopt;
                }
                return TemporaryFile(std::move(path), stream);
            }
            if (errno != EEXIST) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    TemporaryFile(TemporaryFile&& other) noexcept
        : path_(std::move(other.path_)), stream_(std::exchange(other.stream_, nullptr)),
          owned_(std::exchange(other.owned_, false)) {}
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (stream_ != nullptr) {
            std::fclose(stream_);
        }
        if (owned_) {
            ::unlink(path_.c_str());
        }
    }

    [[nodiscard]] std::FILE* stream() const noexcept { return stream_; }

    // 0 on success, else the errno of the failed close.
    int close() noexcept {
        const int result = std::fclose(std::exchange(stream_, nullptr));
        return result == 0 ? 0 : (errno != 0 ? errno : EIO);
    }

    // Gives the closed file its final name; 0 on success, else an errno.
    int commit(const std::string& finalPath, ExistingFile existing) noexcept {
        if (existing == ExistingFile::Replace) {
            if (std::rename(path_.c_str(), finalPath.c_str()) != 0) {
                return errno;
            }
        } else if (::link(path_.c_str(), finalPath.c_str()) != 0) {
            // link never replaces a name, unlike a rename after checking that it is free.
            return errno;
        } else {
            ::unlink(path_.c_str());
        }
        owned_ = false;
        return 0;
    }

private:
    TemporaryFile(std::string path, std::FILE* stream) : path_(std::move(path)), stream_(stream), owned_(true) {}

    std::string path_;
    std::FILE* stream_;
    bool owned_;
};

}  // namespace

PngWriteResult writePng(std::FILE* stream, const PixelView& image) {
    if (image.empty()) {
        return failure("the image is empty");
    }
    WriteContext context;
    context.stream = stream;
    PngWriteStructs structs(context);
    if (!structs.valid()) {
        return failure("out of memory for the PNG encoder");
    }
    if (!encode(structs.png(), structs.info(), image)) {
        return failure(context.ioError != 0 ? std::strerror(context.ioError) : context.message);
    }
    if (std::fflush(stream) != 0 || std::ferror(stream) != 0) {
        return failure(std::strerror(errno != 0 ? errno : EIO));
    }
    return {};
}

PngWriteResult writePngFile(const std::string& path, const PixelView& image, ExistingFile existing) {
    if (path.empty()) {
        return failure("no output file name");
    }
    auto temporary = TemporaryFile::createBeside(path);
    if (!temporary) {
        return failure("cannot write " + quoted(path) + ": " + std::strerror(errno));
    }
    if (const auto written = writePng(temporary->stream(), image); !written) {
        return failure("cannot write " + quoted(path) + ": " + written.reason);
    }
    if (const int error = temporary->close(); error != 0) {
        return failure("cannot write " + quoted(path) + ": " + std::strerror(error));
    }
    if (const int error = temporary->commit(path, existing); error != 0) {
        if (error == EEXIST) {
            return {false, quoted(path) + " already exists", true};
        }
        return failure("cannot write " + quoted(path) + ": " + std::strerror(error));
    }
    return {};
}

}  // namespace barcode
