#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "surface/Geometry.h"

namespace barcode {

// No image larger than this is ever allocated: a draw whose image would exceed it
// composes and copies nothing.
inline constexpr std::int64_t kMaxImageBytes = std::int64_t{256} * 1024 * 1024;

// Everything a font request carries. The drawing code only ever chooses height, width
// and face; the other members keep the fixed values every request is made with, so a
// recording surface can show them.
struct FontRequest {
    std::int32_t height = 0;  // whole character cell (ascent plus descent), pixels
    std::int32_t width = 0;   // average character width, pixels
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;  // 0: the face's default weight
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::int32_t charSet = 1;  // default character set
    std::int32_t outPrecision = 2;
    std::int32_t clipPrecision = 1;
    std::int32_t quality = 0;
    std::int32_t pitchAndFamily = 0;
    std::string_view face;

    friend bool operator==(const FontRequest&, const FontRequest&) = default;
};

// The platform object behind a Font; each surface kind derives its own.
class FontObject {
public:
    virtual ~FontObject() = default;
};

// Owns its platform object until releaseFont deletes it; a font still holding one
// deletes it when destroyed.
class Font {
public:
    Font() = default;
    explicit Font(std::unique_ptr<FontObject> object) noexcept : object_(std::move(object)) {}
    Font(Font&&) noexcept = default;
    Font& operator=(Font&&) noexcept = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() = default;

    [[nodiscard]] FontObject* object() const noexcept { return object_.get(); }
    [[nodiscard]] bool holdsObject() const noexcept { return object_ != nullptr; }
    void deleteObject() noexcept { object_.reset(); }

private:
    std::unique_ptr<FontObject> object_;
};

// A window onto 32-bit pixels, each stored as ColorRef | 0xFF000000 (bytes R, G, B, A
// in memory). stride counts pixels from one row to the next.
struct PixelView {
    std::uint32_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::ptrdiff_t stride = 0;

    [[nodiscard]] bool empty() const noexcept { return pixels == nullptr || width <= 0 || height <= 0; }
    [[nodiscard]] std::uint32_t* row(std::int32_t y) const noexcept { return pixels + y * stride; }
};

// The drawing operations the renderer needs from a raster surface. Coordinates and
// sizes are signed 32-bit pixels; nothing here reports failure.
class DrawSurface {
public:
    DrawSurface() = default;
    DrawSurface(const DrawSurface&) = delete;
    DrawSurface& operator=(const DrawSurface&) = delete;
    virtual ~DrawSurface() = default;

    virtual void fillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                          ColorRef color) = 0;

    // The request every piece of human-readable text is drawn with.
    Font createFont(std::int32_t height, std::int32_t width, std::string_view face) {
        FontRequest request;
        request.height = height;
        request.width = width;
        request.face = face;
        return createFont(request);
    }
    virtual Font createFont(const FontRequest& request) = 0;
    // Makes font current and returns the font that was current (possibly null).
    virtual Font* selectFont(Font* font) = 0;
    virtual void setTextColor(ColorRef color) = 0;
    virtual void setTransparentText() = 0;
    // (x, y) is the top-left corner of the first character cell.
    virtual void drawText(std::int32_t x, std::int32_t y, std::string_view text) = 0;
    virtual void releaseFont(Font& font) = 0;

    // An off-screen surface of this surface's kind with a new width x height image
    // selected into it.
    virtual std::unique_ptr<DrawSurface> createCompatibleSurface(std::int32_t width,
                                                                 std::int32_t height) = 0;
    // Copies width x height pixels from (srcX, srcY) of this surface to (x, y) of target,
    // without scaling. Opaque pixels arrive unchanged; pixels nothing was drawn on (an
    // image left unfilled under skipBackground) leave the target's as they were.
    virtual void copyTo(DrawSurface& target, std::int32_t x, std::int32_t y, std::int32_t width,
                        std::int32_t height, std::int32_t srcX, std::int32_t srcY) = 0;
    // Selects the image kept by createCompatibleSurface back and deletes the new one.
    virtual void releaseImage() = 0;

    // The pixels of the selected image; empty for surfaces that hold none.
    [[nodiscard]] virtual PixelView pixels() noexcept = 0;
};

// Selects the kept image back, deletes the new image, then deletes the surface.
inline void releaseSurface(std::unique_ptr<DrawSurface> surface) {
    if (surface) {
        surface->releaseImage();
    }
}

}  // namespace barcode
