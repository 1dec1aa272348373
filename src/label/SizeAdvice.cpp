/*
 * Searches for the nearest --size or margin that would bring an oversized label image within the
 * image bound, and words it as advice. largestSizeThatWorks decides which of the two to change.
 * LabelSizes tells whether a candidate fits by planning the already encoded symbol again, and
 * largestWhere bisects over those answers, so no image is drawn to find out.
 */
#include "label/SizeAdvice.h"

#include <limits>
#include <optional>
#include <vector>

#include "label/SymbolImage.h"
#include "surface/DrawSurface.h"

namespace barcode {
namespace {

// A pixel takes four bytes, so no side of an image within the bound can be longer than this; it is
// the upper end of the size searches.
constexpr std::int64_t maximumPixels = kMaxImageBytes / 4;

// The largest value in [low, high] for which works holds, when it holds for low and,
// once it fails, for nothing larger.
template <typename Works>
std::optional<std::int64_t> largestWhere(std::int64_t low, std::int64_t high, Works works) {
    // From here on works(low) holds, and the loop keeps it so, which is why low can be returned
    // without another test.
    if (low > high || !works(low)) {
        return std::nullopt;
    }
    while (low < high) {
        // Rounded up so that low = middle makes progress: with low 4 and high 5 the middle is 5,
        // while rounding down would give 4 and repeat for ever.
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

// Sizes of one label's symbol, worked out from the symbol the plan encoded.
class LabelSizes {
public:
    explicit LabelSizes(const LabelPlan& plan) : plan_(plan) {}

    // The drawing of --size size, as the plan would make it.
    [[nodiscard]] PlannedDrawing drawingAt(DrawingSize size) const {
        // With size set, planDrawing ignores X dimension, height and resolution, so none of them
        // is copied from the plan.
        SizeRequest request;
        request.size = size;
        return planDrawing(plan_.symbology, plan_.text.size(), *plan_.symbol, request);
    }

    // Whether the image of drawing, its quiet zones and margin beside it, is within the bound.
    [[nodiscard]] bool fits(const PlannedDrawing& drawing, std::int64_t margin) const {
        if (!drawing.ok() || margin > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        // Worked out afresh for each drawing, because the zones depend on its module width and on
        // the background it already leaves beside the bars.
        const QuietZonePixels quietZones = quietZonePixels(plan_.symbology, drawing, plan_.quietZoneModules);
        return imageSizeProblem(drawing.drawing, static_cast<std::int32_t>(margin), quietZones).empty();
    }

    // A --size drawn as asked (not enlarged, so the image is what it says) that fits.
    [[nodiscard]] bool worksAsAsked(DrawingSize size, std::int64_t margin) const {
        if (size.width < 1 || size.height < 1) {
            return false;
        }
        const PlannedDrawing drawing = drawingAt(size);
        return drawing.drawing == size && fits(drawing, margin);
    }

    [[nodiscard]] PlannedDrawing smallest() const { return drawingAt({1, 1}); }

    [[nodiscard]] DrawingSize forModule(std::int64_t moduleWidth) const {
        return drawingSizeForModule(plan_.symbology, plan_.text.size(), *plan_.symbol,
                                    static_cast<std::int32_t>(moduleWidth));
    }

private:
    const LabelPlan& plan_;
};

std::string largerSizeAdvice(const LabelSizes& sizes, DrawingSize drawing, std::int32_t margin) {
    std::vector<std::string> choices;
    // Asking for height 1 gives the height the symbol is enlarged to at this width. A search from
    // any lower would start on a size that worksAsAsked rejects and end at once with nullopt.
    const std::int64_t lowestHeight = sizes.drawingAt({drawing.width, 1}).drawing.height;
    if (const auto height = largestWhere(lowestHeight, maximumPixels, [&](std::int64_t h) {
            return sizes.worksAsAsked({drawing.width, h}, margin);
        })) {
        choices.push_back(sizeOption({drawing.width, *height}) + " at this width");
    }
    const std::int64_t narrowest = sizes.drawingAt({1, drawing.height}).drawing.width;
    if (const auto width = largestWhere(narrowest, maximumPixels, [&](std::int64_t w) {
            return sizes.worksAsAsked({w, drawing.height}, margin);
        })) {
        choices.push_back(sizeOption({*width, drawing.height}) + " at this height");
    }
    // Changing one side alone was not enough, so both now follow the module width.
    if (choices.empty()) {
        const auto module = largestWhere(1, maximumPixels, [&](std::int64_t moduleWidth) {
            return sizes.worksAsAsked(sizes.forModule(moduleWidth), margin);
        });
        if (!module) {
            return {};
        }
        return "the largest size that works is " + sizeOption(sizes.forModule(*module)) + " (" +
               std::to_string(*module) + (*module == 1 ? " pixel" : " pixels") + " per module)";
    }
    std::string advice = "the largest size that works is " + choices.front();
    if (choices.size() > 1) {
        advice += ", or " + choices.back();
    }
    return advice;
}

}  // namespace

std::string largestSizeThatWorks(const LabelPlan& plan) {
    if (!plan.symbol) {
        return {};
    }
    const LabelSizes sizes(plan);
    // The dereference needs fits(drawing, 0) to hold, which is tested before each call, and a
    // margin that is not negative.
    const auto largestMargin = [&](const PlannedDrawing& drawing) {
        return *largestWhere(0, plan.margin, [&](std::int64_t m) { return sizes.fits(drawing, m); });
    };
    if (sizes.fits(plan.drawing, 0)) {
        return "the largest margin that works is " + std::to_string(largestMargin(plan.drawing)) + " pixels";
    }
    const PlannedDrawing smallest = sizes.smallest();
    // The margin can stay if the smallest drawing fits beside it; otherwise the margin has to
    // shrink as well.
    if (sizes.fits(smallest, plan.margin)) {
        return largerSizeAdvice(sizes, plan.drawing.drawing, plan.margin);
    }
    if (!sizes.fits(smallest, 0)) {
        return {};
    }
    return "the largest margin that works is " + std::to_string(largestMargin(smallest)) + " pixels, at " +
           sizeOption(smallest.drawing);
}

}  // namespace barcode
