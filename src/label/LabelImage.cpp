#include "label/LabelImage.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "surface/raster/FontLibrary.h"
#include "surface/raster/ImageTurn.h"
#include "surface/raster/RasterSurface.h"

namespace barcode {

void paintLabelOnto(const LabelPlan& plan, const PixelView& pixels) {
    RasterSurface surface(pixels);
    paintLabel(plan, surface);
}

namespace {

// The turn that undoes rotation.
Rotation undoing(Rotation rotation) noexcept {
    return static_cast<Rotation>((360 - static_cast<std::int32_t>(rotation)) % 360);
}

// from's top-left width x height pixels onto to's.
void copyPixels(const PixelView& from, const PixelView& to, std::int32_t width, std::int32_t height) {
    for (std::int32_t y = 0; y < height; ++y) {
        std::copy_n(from.row(y), width, to.row(y));
    }
}

// paintLabelInto's painting; false when memory for the image ran out.
bool paintUntilTurned(const LabelPlan& plan, RasterImage& image, PixelMemory memory) {
    const auto width = static_cast<std::int32_t>(plan.image.width);
    const auto height = static_cast<std::int32_t>(plan.image.height);
    if (image.empty() || image.width() != width || image.height() != height) {
        // An opaque painting covers every pixel; a transparent one starts from zero.
        image = plan.transparent ? RasterImage(width, height, memory)
                                 : RasterImage::uninitialized(width, height, memory);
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
    if (plan.rotation != Rotation::None) {
        image = turnedImage(std::move(image), plan.rotation);
    }
    return true;
}

// paintTurnedLabelOnto's painting; false when memory for the turn ran out.
bool paintTurnedUntilCopied(const LabelPlan& plan, const PixelView& pixels) {
    if (plan.rotation == Rotation::None) {
        paintLabelOnto(plan, pixels);
        return true;
    }
    // What the pixels hold is turned upright first, so that a transparent label is laid
    // over it as an upright one is.
    const auto width = static_cast<std::int32_t>(plan.turnedImage().width);
    const auto height = static_cast<std::int32_t>(plan.turnedImage().height);
    RasterImage shown = RasterImage::uninitialized(width, height);
    if (shown.empty()) {
        return false;
    }
    copyPixels(pixels, shown.view(), width, height);
    RasterImage upright = turnedImage(std::move(shown), undoing(plan.rotation));
    if (upright.empty()) {
        return false;
    }
    paintLabelOnto(plan, upright.view());
    RasterImage turned = turnedImage(std::move(upright), plan.rotation);
    if (turned.empty()) {
        return false;
    }
    copyPixels(turned.view(), pixels, width, height);
    return true;
}

// paint's result: TextLost when it drew a character without its glyph.
template <typename Paint>
PaintResult watchingText(Paint paint) {
    const std::uint64_t lostBefore = glyphsLostOnThisThread();
    if (!paint()) {
        return PaintResult::NoMemory;
    }
    return glyphsLostOnThisThread() == lostBefore ? PaintResult::Painted : PaintResult::TextLost;
}

}  // namespace

std::string lostTextSentence() {
    std::string sentence = "its text cannot be drawn: no font face loads";
    if (const std::string problem = fontLookupProblem(); !problem.empty()) {
        sentence.append(": ").append(problem);
    }
    return sentence;
}

PaintResult paintLabelInto(const LabelPlan& plan, RasterImage& image, PixelMemory memory) {
    return watchingText([&] { return paintUntilTurned(plan, image, memory); });
}

PaintResult paintTurnedLabelOnto(const LabelPlan& plan, const PixelView& pixels) {
    return watchingText([&] { return paintTurnedUntilCopied(plan, pixels); });
}

}  // namespace barcode
