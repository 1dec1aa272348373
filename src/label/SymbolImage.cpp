#include "label/SymbolImage.h"

#include <algorithm>
#include <limits>

#include "surface/raster/RasterSurface.h"

namespace barcode {
namespace {

constexpr std::int64_t int32Maximum = std::numeric_limits<std::int32_t>::max();

// Every term is below 2^31 before they are added: imageSizeProblem refuses more.
DrawingSize imageSizeOf(DrawingSize drawing, std::int32_t margin, QuietZonePixels quietZones) noexcept {
    const std::int64_t margins = 2 * std::int64_t{margin};
    return {drawing.width + quietZones.left + quietZones.right + margins, drawing.height + margins};
}

// The sizes are read once: stores through a row could alias the view's own fields,
// which would otherwise be read again after every pixel.
void fillWith(const PixelView& view, std::uint32_t pixel) noexcept {
    const std::int32_t width = view.width;
    const std::int32_t height = view.height;
    for (std::int32_t y = 0; y < height; ++y) {
        std::fill_n(view.row(y), width, pixel);
    }
}


// The pixels of view outside rect: the margin and the quiet zones around the drawing.
void fillAround(const PixelView& view, const Rect& rect, ColorRef color) noexcept {
    const std::uint32_t pixel = color | 0xFF000000u;
    const std::int32_t width = view.width;
    for (std::int32_t y = 0; y < view.height; ++y) {
        std::uint32_t* row = view.row(y);
        if (y < rect.top || y >= rect.bottom) {
            std::fill_n(row, width, pixel);
        } else {
            std::fill_n(row, rect.left, pixel);
            std::fill_n(row + rect.right, width - rect.right, pixel);
        }
    }
}

}  // namespace

std::string imageSizeProblem(DrawingSize drawing, std::int32_t margin, QuietZonePixels quietZones) {
    const bool termsFit = drawing.width <= int32Maximum && drawing.height <= int32Maximum &&
                          quietZones.left <= int32Maximum && quietZones.right <= int32Maximum;
    const DrawingSize image = termsFit ? imageSizeOf(drawing, margin, quietZones) : DrawingSize{drawing.width, drawing.height};
    if (!termsFit || !RasterImage::fitsBound(image.width, image.height)) {
        return "an image of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
               " pixels is larger than the " + std::to_string(kMaxImageBytes / (1024 * 1024)) +
               " MiB an image may take";
    }
    return {};
}

std::string renderSymbolInto(BarcodeRenderer& renderer, const SymbolRequest& request, RasterImage& image,
                             QuietZonePixels quietZones) {
    const DrawingSize size = imageSizeOf(request.drawing, request.margin, quietZones);
    const auto width = static_cast<std::int32_t>(size.width);
    const auto height = static_cast<std::int32_t>(size.height);
    if (image.empty() || image.width() != width || image.height() != height) {
        // The draw and the fill around it cover every pixel; a transparent one starts
        // from zero.
        image = request.transparent ? RasterImage(width, height) : RasterImage::uninitialized(width, height);
    } else if (request.transparent) {
        fillWith(image.view(), 0);
    }
    const PixelView pixels = image.view();
    const auto left = static_cast<std::int32_t>(request.margin + quietZones.left);
    const Rect rect{left, request.margin, static_cast<std::int32_t>(left + request.drawing.width),
                    static_cast<std::int32_t>(request.margin + request.drawing.height)};
    // An opaque draw writes every pixel of its rectangle, background included.
    if (!request.transparent) {
        fillAround(pixels, rect, request.backColor);
    }
    BarcodeSettings settings;
    settings.symbology = request.symbology;
    settings.barColor = request.barColor;
    settings.backColor = request.backColor;
    settings.skipBackground = request.transparent ? 1 : 0;
    settings.text = request.text;
    RasterSurface target(pixels);
    renderer.draw(&target, &rect, &settings);
    return renderer.settings.text;
}

RenderedSymbol renderSymbol(BarcodeRenderer& renderer, const SymbolRequest& request, QuietZonePixels quietZones) {
    RenderedSymbol symbol;
    symbol.writtenBackText = renderSymbolInto(renderer, request, symbol.image, quietZones);
    return symbol;
}

}  // namespace barcode
