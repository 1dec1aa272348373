#include "surface/raster/RasterImage.h"

#include <sys/mman.h>

#include <cstddef>

namespace barcode {

namespace {

// From this size on, an image has its own mapping with every page in place from the
// start: painting touches every page anyway, and one call that populates them all costs
// the kernel less than a fault on each page as the paint first reaches it.
constexpr std::size_t mappedImageBytes = std::size_t{64} * 1024;

#ifdef MAP_POPULATE
constexpr int populated = MAP_POPULATE;
#else
constexpr int populated = 0;
#endif

// Zeroed pages, or null.
void* mapPages(std::size_t bytes) noexcept {
    void* const block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populated, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

}  // namespace

void PixelRelease::operator()(std::uint32_t* pixels) const noexcept {
    if (mappedBytes > 0) {
        ::munmap(pixels, mappedBytes);
    } else {
        std::free(pixels);
    }
}

RasterImage::RasterImage(std::int32_t width, std::int32_t height) noexcept
    : RasterImage(width, height, Contents::Zero) {}

RasterImage RasterImage::uninitialized(std::int32_t width, std::int32_t height) noexcept {
    return RasterImage(width, height, Contents::Unset);
}

// calloc and malloc rather than new[]: they report failure by a null pointer, and large
// zeroed blocks come straight from zeroed pages instead of being cleared pixel by pixel.
RasterImage::RasterImage(std::int32_t width, std::int32_t height, Contents contents) noexcept {
    if (!fitsBound(width, height)) {
        return;
    }
    const auto count = static_cast<std::size_t>(std::int64_t{width} * height);
    const std::size_t bytes = count * sizeof(std::uint32_t);
    if (bytes >= mappedImageBytes) {
        pixels_ = {static_cast<std::uint32_t*>(mapPages(bytes)), PixelRelease{bytes}};
    } else {
        void* const block = contents == Contents::Zero ? std::calloc(count, sizeof(std::uint32_t)) : std::malloc(bytes);
        pixels_.reset(static_cast<std::uint32_t*>(block));
    }
    if (pixels_) {
        width_ = width;
        height_ = height;
    }
}

}  // namespace barcode
