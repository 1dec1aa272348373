/*
 * Copies each pixel of an image into a new one of the turned size; the new image can start
 * uninitialized because the turn maps the source pixels one to one onto it, so the loop writes
 * them all.
 */
#include "surface/raster/ImageTurn.h"

namespace barcode {

RasterImage turnedImage(RasterImage image, Rotation rotation) noexcept {
    if (rotation == Rotation::None || image.empty()) {
        return image;
    }
    const PixelView from = image.view();
    const bool swapped = swapsSides(rotation);
    RasterImage turned = RasterImage::uninitialized(swapped ? from.height : from.width,
                                                    swapped ? from.width : from.height);
    if (turned.empty()) {
        return turned;
    }
    const PixelView to = turned.view();
    // Pixel (x, y) of the source goes to the place the turn carries it to.
    for (std::int32_t y = 0; y < from.height; ++y) {
        const std::uint32_t* row = from.row(y);
        for (std::int32_t x = 0; x < from.width; ++x) {
            switch (rotation) {
                // In an image 3 wide and 2 high, a quarter turn sends (0, 0) to row 0, column 2 -
                // 1 - 0 = 1, the top right corner.
                case Rotation::Quarter: to.row(x)[from.height - 1 - y] = row[x]; break;
                case Rotation::Half: to.row(from.height - 1 - y)[from.width - 1 - x] = row[x]; break;
                case Rotation::ThreeQuarters: to.row(from.width - 1 - x)[y] = row[x]; break;
                case Rotation::None: break;
            }
        }
    }
    return turned;
}

}  // namespace barcode
