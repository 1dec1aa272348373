// A C++ host of the static C++ interface: draws UPC-A into a raster image and checks
// that dark bars reached it.
#include <cstdio>

#include "renderer/BarcodeRenderer.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"

int main() {
    barcode::RasterImage image(250, 60);
    barcode::RasterSurface target(image);
    barcode::BarcodeSettings settings;
    settings.backColor = 0xFFFFFF;
    settings.text = "12345678901";
    const barcode::Rect rect{0, 0, 250, 60};
    barcode::BarcodeRenderer renderer;
    renderer.draw(&target, &rect, &settings);

    const barcode::PixelView pixels = image.view();
    int dark = 0;
    for (int x = 0; x < pixels.width; ++x) {
        dark += pixels.row(pixels.height / 2)[x] == 0xFF000000u ? 1 : 0;
    }
    std::printf("dark pixels across the middle row: %d\n", dark);
    return dark > 0 ? 0 : 1;
}
