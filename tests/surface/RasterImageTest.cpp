/*
 * Moves images over one another and checks that the pixels travel with them, for every ordered
 * pair drawn from three sizes and two kinds of pixel memory. In each round one image is filled,
 * move-assigned over a second that already owns pixels, and then move-constructed into a third.
 * The helpers write and read pixels row by row through the image's view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "surface/raster/RasterImage.h"

namespace barcode {
namespace {

bool allPixelsAre(RasterImage& image, std::uint32_t pixel) {
    const PixelView view = image.view();
    for (std::int32_t y = 0; y < view.height; ++y) {
        if (!std::all_of(view.row(y), view.row(y) + view.width, [&](std::uint32_t p) { return p == pixel; })) {
            return false;
        }
    }
    return true;
}

void fill(RasterImage& image, std::uint32_t pixel) {
    const PixelView view = image.view();
    for (std::int32_t y = 0; y < view.height; ++y) {
        std::fill_n(view.row(y), view.width, pixel);
    }
}

// Images from the allocator and mapped ones: either kind is zero when asked, holds every
// pixel written, and gives its pixels back the way it got them when moved over or onto
// the other kind (the sanitizers' build checks the giving back).
TEST(RasterImageTest, AllocatedAndMappedImagesHoldTheirPixelsAndMoveOverEachOther) {
    struct Kind {
        std::int32_t width;
        std::int32_t height;
        PixelMemory memory;
    };
    // Six kinds give 36 pairs, among them each kind over itself, such as mapped 3x2 over mapped
    // 3x2.
    const Kind kinds[] = {{3, 2, PixelMemory::Allocated},     {3, 2, PixelMemory::Mapped},
                          {339, 228, PixelMemory::Allocated}, {339, 228, PixelMemory::Mapped},
                          {1000, 1000, PixelMemory::Allocated}, {1000, 1000, PixelMemory::Mapped}};
    for (const Kind& a : kinds) {
        for (const Kind& b : kinds) {
            SCOPED_TRACE(::testing::Message() << a.width << "x" << a.height << (a.memory == PixelMemory::Mapped ? " mapped" : "")
                                              << " over " << b.width << "x" << b.height
                                              << (b.memory == PixelMemory::Mapped ? " mapped" : ""));
            RasterImage first(a.width, a.height, a.memory);
            ASSERT_FALSE(first.empty());
            EXPECT_TRUE(allPixelsAre(first, 0));
            fill(first, 0xFF102030u);

            // The target owns written pixels before the assignment, so the assignment has old
            // memory to give back. Its pixels start unspecified, so nothing reads them before the
            // fill.
            RasterImage second = RasterImage::uninitialized(b.width, b.height, b.memory);
            ASSERT_FALSE(second.empty());
            fill(second, 0xFFFFFFFFu);
            second = std::move(first);
            EXPECT_EQ(second.width(), a.width);
            EXPECT_EQ(second.height(), a.height);
            EXPECT_TRUE(allPixelsAre(second, 0xFF102030u));
            // The move leaves its source empty, so only one image gives the pixels back.
            EXPECT_TRUE(first.empty());

            RasterImage third(std::move(second));
            EXPECT_TRUE(allPixelsAre(third, 0xFF102030u));
        }
    }
}

}  // namespace
}  // namespace barcode
