#include "label/SizeAdvice.h"

#include <limits>
#include <optional>
#include <vector>

#include "label/SymbolImage.h"
#include "surface/DrawSurface.h"

namespace barcode {
namespace {

constexpr std::int64_t maximumPixels = kMaxImageBytes / 4;

bool fits(DrawingSize drawing, std::int64_t margin) {
    return margin <= std::numeric_limits<std::int32_t>::max() &&
           imageSizeProblem(drawing, static_cast<std::int32_t>(margin)).empty();
}

// The largest value in [low, high] for which works holds, when it holds for low and,
// once it fails, for nothing larger.
template <typename Works>
std::optional<std::int64_t> largestWhere(std::int64_t low, std::int64_t high, Works works) {
    if (low > high || !works(low)) {
        return std::nullopt;
    }
    while (low < high) {
        const std::int64_t middle = low + (high - low + 1) / 2;
        if (works(middle)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

std::string sizeOption(DrawingSize size) {
    return "--size " + std::to_string(size.width) + "x" + std::to_string(size.height);
}

// A --size the renderer draws as asked: not enlarged, so the image is what it says.
bool drawnAsAsked(std::int32_t symbology, std::string_view text, DrawingSize size, std::int32_t margin) {
    return size.width >= 1 && size.height >= 1 && enlargedToFit(symbology, text, size) == size &&
           fits(size, margin);
}

std::string largerSizeAdvice(std::int32_t symbology, std::string_view text, DrawingSize drawing,
                             std::int32_t margin) {
    const std::int64_t border = 2 * std::int64_t{margin};
    const DrawingSize sameWidth{drawing.width, maximumPixels / (drawing.width + border) - border};
    const DrawingSize sameHeight{maximumPixels / (drawing.height + border) - border, drawing.height};
    std::vector<std::string> choices;
    if (drawnAsAsked(symbology, text, sameWidth, margin)) {
        choices.push_back(sizeOption(sameWidth) + " at this width");
    }
    if (drawnAsAsked(symbology, text, sameHeight, margin)) {
        choices.push_back(sizeOption(sameHeight) + " at this height");
    }
    if (choices.empty()) {
        const auto module = largestWhere(1, maximumPixels, [&](std::int64_t moduleWidth) {
            return fits(drawingSizeForModule(symbology, text, static_cast<std::int32_t>(moduleWidth)), margin);
        });
        if (!module) {
            return {};
        }
        const DrawingSize size = drawingSizeForModule(symbology, text, static_cast<std::int32_t>(*module));
        return "the largest size that works is " + sizeOption(size) + " (" + std::to_string(*module) +
               (*module == 1 ? " pixel" : " pixels") + " per module)";
    }
    std::string advice = "the largest size that works is " + choices.front();
    if (choices.size() > 1) {
        advice += ", or " + choices.back();
    }
    return advice;
}

}  // namespace

std::string largestSizeThatWorks(std::int32_t symbology, std::string_view text, DrawingSize drawing,
                                 std::int32_t margin) {
    const DrawingSize smallest = enlargedToFit(symbology, text, {1, 1});
    if (fits(smallest, margin)) {
        return largerSizeAdvice(symbology, text, drawing, margin);
    }
    if (!fits(smallest, 0)) {
        return {};
    }
    const auto largestMargin = largestWhere(0, margin, [&](std::int64_t m) { return fits(smallest, m); });
    return "the largest margin that works is " + std::to_string(*largestMargin) + " pixels";
}

}  // namespace barcode
