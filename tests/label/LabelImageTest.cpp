/*
 * Renders the default text of each symbology that has a short name, opaque and transparent, once
 * into a new image and once into an image already filled with a foreign colour. Equal pixels and
 * equal written-back text show that renderSymbolInto leaves nothing of the earlier contents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "label/SymbolImage.h"
#include "label/SymbolLayout.h"
#include "catalogue/SymbologyRecord.h"
#include "renderer/BarcodeRenderer.h"

namespace barcode {
namespace {

bool samePixels(RasterImage& a, RasterImage& b) {
    // Sizes are compared first, since the loop reads rows of b by the height and width of a.
    if (a.width() != b.width() || a.height() != b.height()) {
        return false;
    }
    for (std::int32_t y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.view().row(y), b.view().row(y), static_cast<std::size_t>(a.width()) * 4) != 0) {
            return false;
        }
    }
    return true;
}

// A run draws each label into the image of the label before: whatever that held, the
// result is the image a fresh draw makes, margin and quiet zones included.
TEST(LabelImage, AKeptImageGivesTheSamePixelsAsAFreshOne) {
    BarcodeRenderer renderer;
    for (const SymbologyRecord& record : symbologyRecords) {
        if (record.shortName.empty()) {
            continue;
        }
        const auto symbology = static_cast<std::int32_t>(record.symbology);
        std::string text;
        renderer.defaultText(text, symbology);
        for (const bool transparent : {false, true}) {
            SCOPED_TRACE(std::string(record.shortName) + (transparent ? " transparent" : " opaque"));
            const SymbolRequest request{symbology, text,     defaultDrawingSize(symbology, text), 7,
                                        0x102030,  0xE0F0D0, transparent};
            const QuietZonePixels quietZones{11, 13};
            RenderedSymbol fresh = renderSymbol(renderer, request, quietZones);
            // The kept image takes the fresh one's size. Its fill colour is neither the bars' nor
            // the background's, so a pixel that drawing skips keeps it and fails the comparison.
            RasterImage kept = RasterImage::uninitialized(fresh.image.width(), fresh.image.height());
            for (std::int32_t y = 0; y < kept.height(); ++y) {
                std::fill_n(kept.view().row(y), kept.width(), 0x5A6B7C8Du);
            }
            EXPECT_EQ(renderSymbolInto(renderer, request, kept, quietZones), fresh.writtenBackText);
            EXPECT_TRUE(samePixels(kept, fresh.image));
        }
    }
}

}  // namespace
}  // namespace barcode
