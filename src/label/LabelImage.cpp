#include "label/LabelImage.h"

#include <algorithm>
#include <cstdint>

#include "surface/raster/RasterSurface.h"

namespace barcode {

bool paintLabelInto(const LabelPlan& plan, RasterImage& image) {
    const auto width = static_cast<std::int32_t>(plan.image.width);
    const auto height = static_cast<std::int32_t>(plan.image.height);
    if (image.empty() || image.width() != width || image.height() != height) {
        // An opaque painting covers every pixel; a transparent one starts from zero.
        image = plan.transparent ? RasterImage(width, height) : RasterImage::uninitialized(width, height);
        if (image.empty() && width > 0 && height > 0) {
            return false;
        }
    } else if (plan.transparent) {
        const PixelView view = image.view();
        for (std::int32_t y = 0; y < view.height; ++y) {
            std::fill_n(view.row(y), view.width, 0u);
        }
    }
    paintLabelOnto(plan, image.view());
    return true;
}

void paintLabelOnto(const LabelPlan& plan, const PixelView& pixels) {
    RasterSurface surface(pixels);
    paintLabel(plan, surface);
}

}  // namespace barcode
