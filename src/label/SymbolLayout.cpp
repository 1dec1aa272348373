/*
 * Turns a size request and an encoded symbol into a drawing size in pixels, the module width
 * inside it and the quiet zones still to be added around it. The overloads that take text encode
 * it and pass the result to those that take an EncodedSymbol. planDrawing produces the
 * PlannedDrawing that quietZonePixels, vectorRequest and xDimensionNotKept then read, so it has to
 * run first and its ok() decides whether the numbers mean anything. Failures are reported as
 * values: a problem text in the plan, or a size of 0 × 0. The remaining functions word messages
 * about text length and X dimension.
 */
#include "label/SymbolLayout.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <limits>

#include "catalogue/SymbologyRecord.h"
#include "renderer/BarcodeRenderer.h"
#include "renderer/MinimumSize.h"

namespace barcode {
namespace {

constexpr std::int64_t int64Maximum = std::numeric_limits<std::int64_t>::max();

// a × b for non-negative values, held at the largest value instead of overflowing: too
// large a size is then refused by the image bound, never wrapped into a small one.
std::int64_t saturatedProduct(std::int64_t a, std::int64_t b) noexcept {
    // Dividing first tests for overflow without causing it: for b = 4 the largest a still
    // multiplied is 2305843009213693951. The test of b comes first to avoid dividing by zero.
    return b != 0 && a > int64Maximum / b ? int64Maximum : a * b;
}

std::string tooManyPixels(std::string_view what) {
    return std::string(what) + " is more than 2147483647 pixels at this resolution";
}

// An absent length counts as not being in millimetres, so it does not bring in a default
// resolution.
bool inMillimetres(const std::optional<Length>& length) noexcept {
    return length && length->unit == Length::Unit::Millimetres;
}

std::string bytes(std::size_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

bool isSquare(const SymbologyRecord& record) noexcept { return record.shape == DrawingShape::Square; }

}  // namespace

DrawingSize enlargedToMinimum(std::int32_t symbology, std::size_t textLength, DrawingSize requested) noexcept {
    const EnlargedSize size = enlargeToMinimum(symbology, textLength, requested.width, requested.height);
    return {size.width, size.height};
}

DrawingSize enlargedToFit(std::int32_t symbology, std::string_view text, DrawingSize requested) {
    const std::optional<EncodedSymbol> encoded = BarcodeRenderer::encodedSymbol(symbology, text);
    // Without an encoded symbol the minimum that follows from the text length alone has to do.
    return encoded ? enlargedToFit(symbology, text.size(), *encoded, requested)
                   : enlargedToMinimum(symbology, text.size(), requested);
}

DrawingSize enlargedToFit(std::int32_t symbology, std::size_t textLength, const EncodedSymbol& encoded,
                          DrawingSize requested) noexcept {
    const DrawingSize enlarged = enlargedToMinimum(symbology, textLength, requested);
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    // For other symbologies the minimum from the text length already covers the width, so the
    // symbol itself is not measured.
    if (record == nullptr || (!isSquare(*record) && !record->widthFromSymbol)) {
        return enlarged;
    }
    const SymbolSize onePixelPerModule =
        symbolDrawingSize(symbology, textLength, encoded, 1).value_or(SymbolSize{0, 0});
    // Each side is raised on its own, so a request that is large enough in one direction keeps
    // that side. A symbol without a size counts as 0 × 0 and changes nothing.
    return {std::max(enlarged.width, onePixelPerModule.width), std::max(enlarged.height, onePixelPerModule.height)};
}

DrawingSize drawingSizeForModule(std::int32_t symbology, std::string_view text, std::int32_t moduleWidth) {
    const std::optional<EncodedSymbol> encoded = BarcodeRenderer::encodedSymbol(symbology, text);
    return encoded ? drawingSizeForModule(symbology, text.size(), *encoded, moduleWidth) : DrawingSize{};
}

DrawingSize drawingSizeForModule(std::int32_t symbology, std::size_t textLength, const EncodedSymbol& encoded,
                                 std::int32_t moduleWidth) noexcept {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    if (record == nullptr) {
        return {};
    }
    // A square symbol's size follows from its encoded modules in both directions, so it needs no
    // preferred height.
    if (isSquare(*record)) {
        const SymbolSize size = symbolDrawingSize(symbology, textLength, encoded, moduleWidth).value_or(SymbolSize{0, 0});
        return {size.width, size.height};
    }
    // Without a preferred height there is nothing to derive the bars' height from, and the caller
    // gets 0 × 0.
    if (record->preferredHeightModules == 0) {
        return {};
    }
    // The width comes from the record's rule for the text length, not from the encoded symbol. The
    // minimum is applied last, so the result may be larger than the module width alone gives.
    return enlargedToMinimum(symbology, textLength,
                             {saturatedProduct(record->drawingModules.modulesFor(textLength), moduleWidth),
                              std::int64_t{record->preferredHeightModules} * moduleWidth});
}

DrawingSize defaultDrawingSize(std::int32_t symbology, std::string_view text) {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    return record == nullptr ? DrawingSize{} : drawingSizeForModule(symbology, text, record->preferredModulePixels);
}

std::string textLengthProblem(std::int32_t symbology, std::size_t textLength) {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    // An unknown symbology gives no problem here; planDrawing reports it as NoSymbol.
    if (record == nullptr || record->capacity.holds(textLength)) {
        return {};
    }
    const std::string name(record->displayName);
    if (textLength < record->capacity.shortest) {
        const std::string given =
            textLength == 0 ? std::string("the text is empty") : "the text of " + bytes(textLength) + " is too short";
        return given + "; " + name + " needs at least " + bytes(record->capacity.shortest);
    }
    // The capacity does not hold this length and the text is not too short, so it must be too
    // long.
    return "the text of " + bytes(textLength) + " is too long for " + name + ", which holds at most " +
           bytes(record->capacity.longest);
}

// Background the drawing leaves beside the bars: its own margins, and half each of the
// pixels the symbol leaves over in the width, the left half rounded down, as the
// encoders centre it.
static QuietZonePixels drawnBlank(const PlannedDrawing& plan, std::int32_t drawnMarginModules) noexcept {
    const std::int64_t margin = std::int64_t{drawnMarginModules} * plan.moduleWidth;
    const std::int64_t spanned = saturatedProduct(plan.symbolModules, plan.moduleWidth);
    // For a drawing 203 wide with 95 modules of 2 pixels and no drawn margin, 13 pixels are left
    // over: 6 go left and 7 right. The clamp covers a symbol wider than its drawing, where the
    // difference would be negative.
    const std::int64_t leftOver = std::max<std::int64_t>(0, plan.drawing.width - spanned - 2 * margin);
    return {leftOver / 2 + margin, leftOver - leftOver / 2 + margin};
}

QuietZonePixels quietZonePixels(std::int32_t symbology, const PlannedDrawing& plan,
                                std::optional<std::int32_t> modules) noexcept {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    if (record == nullptr || !plan.ok()) {
        return {};
    }
    const QuietZonePixels blank = drawnBlank(plan, record->drawnMarginModules);
    // The record's zones count the symbol's own modules; a zone asked for counts X dimensions.
    const auto beyondDrawing = [&](std::int32_t zone, std::int64_t drawn) {
        // Ten X dimensions asked for at 2 units per module and 3 pixels per unit make 60 pixels;
        // if the drawing leaves 6 blank, 54 are added. A number asked for replaces the record's
        // zones on both sides, even when it is smaller.
        const std::int64_t units = modules ? std::int64_t{*modules} * plan.unitsPerModule : zone;
        return std::max<std::int64_t>(0, units * plan.moduleWidth - drawn);
    };
    return {beyondDrawing(record->quietZones.left, blank.left), beyondDrawing(record->quietZones.right, blank.right)};
}

bool hasNominalXDimension(std::int32_t symbology) noexcept {
    // A number that matches no Symbology value falls to the default and has no nominal size.
    switch (static_cast<Symbology>(symbology)) {
        case Symbology::UpcA:
        case Symbology::UpcE:
        case Symbology::Ean13:
        case Symbology::Ean8:
        case Symbology::PrefixedEan13:
            return true;
        default:
            return false;
    }
}

std::optional<double> SizeRequest::resolution() const noexcept {
    if (dotsPerInch) {
        return dotsPerInch;
    }
    // An X dimension is in millimetres by definition, while a height may be in pixels. A request
    // with just a pixel height or a --size gets no resolution, and callers then choose their own
    // fallback.
    if (xDimension || inMillimetres(height)) {
        return defaultDotsPerInch;
    }
    return std::nullopt;
}

PlannedDrawing planDrawing(std::int32_t symbology, std::string_view text, const SizeRequest& request) {
    const std::optional<EncodedSymbol> encoded = BarcodeRenderer::encodedSymbol(symbology, text);
    if (!encoded) {
        PlannedDrawing plan;
        plan.problem = "the symbology has no symbol to draw";
        plan.problemKind = DrawingProblem::NoSymbol;
        return plan;
    }
    return planDrawing(symbology, text.size(), *encoded, request);
}

PlannedDrawing planDrawing(std::int32_t symbology, std::size_t textLength, const EncodedSymbol& encoded,
                           const SizeRequest& request) {
    PlannedDrawing plan;
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    // What the renderer divides the width by: the rule's modules, or the symbol's with
    // the margins its drawing carries where those are more.
    const std::optional<SymbolSize> oneModule = symbolDrawingSize(symbology, textLength, encoded, 1);
    // The test of rows also protects the division that gives symbolModules further down. A missing
    // preferred height matters just for symbols that are not square, since a square one takes its
    // height from its modules.
    if (record == nullptr || (record->preferredHeightModules == 0 && !isSquare(*record)) || !oneModule ||
        encoded.rows < 1) {
        plan.problem = "the symbology has no symbol to draw";
        plan.problemKind = DrawingProblem::NoSymbol;
        return plan;
    }
    // A --size takes precedence: X dimension and height are not looked at when it is given.
    if (request.size) {
        plan.requested = *request.size;
    } else {
        // The fallback applies when nothing is in millimetres, so the one length it can accompany
        // is a height in pixels.
        const double dotsPerInch = request.resolution().value_or(defaultDotsPerInch);
        std::int32_t moduleWidth = record->preferredModulePixels;
        if (request.xDimension) {
            // 0.33 mm at 300 dpi is 3.9 dots, so 4 pixels. With 2 units per module that makes (4 +
            // 1) / 2 = 2 pixels a unit; the division rounds to the nearest, and the module width
            // never drops below 1.
            const auto pixels = pixelsFor({*request.xDimension, Length::Unit::Millimetres}, dotsPerInch);
            if (!pixels) {
                plan.problem = tooManyPixels("the X dimension");
                plan.problemKind = DrawingProblem::XDimensionTooLarge;
                return plan;
            }
            // An X dimension of several units is drawn at the nearest whole pixels per unit.
            moduleWidth = std::max<std::int32_t>(
                1, static_cast<std::int32_t>((std::int64_t{*pixels} + encoded.unitsPerModule / 2) /
                                             std::max(1, encoded.unitsPerModule)));
        }
        // The width saturates, so a huge module width still ends as a size the image bound
        // refuses.
        plan.requested = {saturatedProduct(oneModule->width, moduleWidth),
                          isSquare(*record) ? saturatedProduct(oneModule->height, moduleWidth)
                                            : std::int64_t{record->preferredHeightModules} * moduleWidth};
        if (request.height) {
            const auto pixels = pixelsFor(*request.height, dotsPerInch);
            if (!pixels) {
                plan.problem = tooManyPixels("the height");
                plan.problemKind = DrawingProblem::HeightTooLarge;
                return plan;
            }
            // Left as asked even when it is too low, so that requested and drawing differ where
            // the height had to be enlarged.
            plan.requested.height = *pixels;
        } else {
            // No height was asked for: the one chosen is already what the renderer draws.
            plan.requested = enlargedToFit(symbology, textLength, encoded, plan.requested);
        }
    }
    plan.drawing = enlargedToFit(symbology, textLength, encoded, plan.requested);
    plan.unitsPerModule = std::max(1, encoded.unitsPerModule);
    // modules holds the rows one after another, so dividing by their number gives the length of
    // one row: 441 modules in 21 rows make 21.
    plan.symbolModules = static_cast<std::int64_t>(encoded.modules.size() / static_cast<std::size_t>(encoded.rows));
    // A matrix symbol's module is the largest that fits both ways.
    std::int64_t module = plan.drawing.width / std::max<std::int64_t>(1, oneModule->width);
    // For a symbol 29 modules each way, a drawing of 200 × 120 allows 6 pixels across but 4 down,
    // so the module is 4.
    if (isSquare(*record)) {
        module = std::min(module, plan.drawing.height / std::max<std::int64_t>(1, oneModule->height));
    }
    // Derived from the final drawing and not from the module width asked for, since a --size or an
    // enlargement can change it. The limit is applied before narrowing because a width in 64 bits
    // may give a module beyond 32 bits.
    plan.moduleWidth = static_cast<std::int32_t>(std::min<std::int64_t>(module, std::numeric_limits<std::int32_t>::max()));
    return plan;
}

SizeRequest vectorRequest(const SizeRequest& raster, const PlannedDrawing& planned, std::int32_t modulePixels) {
    const double rasterDotsPerInch = raster.resolution().value_or(screenDotsPerInch);
    // The X dimension asked for is taken as it is, without the rounding to whole pixels that the
    // raster drawing went through. Otherwise it is measured from the drawing: 4 pixels at 96 dpi
    // are 1.058 mm.
    const double xDimension =
        raster.xDimension.value_or(planned.moduleWidth * planned.unitsPerModule *
                                   millimetresPerPixelAt(rasterDotsPerInch));
    SizeRequest vector;
    vector.xDimension = xDimension;
    // Chosen so that one X dimension is modulePixels pixels: 1.058 mm at 10 pixels gives 240 dpi.
    // This needs an X dimension above zero, hence a plan whose module width is above zero.
    vector.dotsPerInch = modulePixels * millimetresPerInch / xDimension;
    // A height in millimetres is passed on unrounded. One in pixels, or from --size, is measured
    // from the height actually drawn, enlargement included. With neither, height stays unset and
    // planDrawing picks the preferred one.
    if (inMillimetres(raster.height)) {
        vector.height = raster.height;
    } else if (raster.height || raster.size) {
        vector.height =
            Length{static_cast<double>(planned.drawing.height) * millimetresPerPixelAt(rasterDotsPerInch),
                   Length::Unit::Millimetres};
    }
    return vector;
}

std::int64_t vectorPixels(std::int64_t pixels, const SizeRequest& raster, const SizeRequest& vector) {
    const double rasterDotsPerInch = raster.resolution().value_or(screenDotsPerInch);
    // The ratio of the two resolutions keeps the physical length: 20 pixels at 96 dpi become 50 at
    // 240 dpi.
    const double scaled = static_cast<double>(pixels) * vector.dotsPerInch.value_or(rasterDotsPerInch) /
                          rasterDotsPerInch;
    // llround has no defined result beyond 64 bits, so larger values are held at the maximum. As a
    // double that maximum rounds up to 2^63, which is why the test is >= and not >.
    return scaled >= static_cast<double>(int64Maximum) ? int64Maximum : std::llround(scaled);
}

namespace {

std::string fixed(double value, int decimals) {
    std::array<char, 64> text{};
    const int length = std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    // snprintf returns the length the full text would have, which may exceed the buffer, or a
    // negative value on failure; the clamp keeps to the 63 characters that can be stored.
    return std::string(text.data(), static_cast<std::size_t>(std::clamp(length, 0, 63)));
}

std::string percent(double ratio) { return fixed(ratio * 100.0, 0) + " %"; }

}  // namespace

XDimensionReport describeXDimension(std::int32_t symbology, double millimetres, std::optional<std::int32_t> pixels,
                                    double dotsPerInch) {
    XDimensionReport report;
    report.line = "X-dimension " + fixed(millimetres, 3) + " mm";
    if (pixels) {
        // A whole resolution is shown without decimals, as 300, and any other with one, as 203.2.
        report.line += " (" + std::to_string(*pixels) + " px at " + fixed(dotsPerInch, dotsPerInch == std::floor(dotsPerInch) ? 0 : 1) + " dpi)";
    }
    if (!hasNominalXDimension(symbology)) {
        return report;
    }
    const double magnification = millimetres / nominalEanUpcXDimension;
    report.line += ", magnification " + percent(magnification) + " of the nominal " +
                   fixed(nominalEanUpcXDimension, 2) + " mm";
    // Judged on the rounded figure shown, so that what is printed and what is warned of agree.
    const double shown = std::round(magnification * 100.0) / 100.0;
    // 0.2627 mm is a magnification of 0.796, shown as 80 % and therefore not warned of, though the
    // exact value lies below the limit.
    if (shown < smallestMagnification || shown > largestMagnification) {
        report.warning = "magnification " + percent(magnification) + " is outside the " +
                         percent(smallestMagnification) + " to " + percent(largestMagnification) +
                         " EAN/UPC readers are built for";
    }
    return report;
}

std::string xDimensionNotKept(std::int32_t symbology, const SizeRequest& request, const PlannedDrawing& plan) {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    const std::optional<double> dotsPerInch = request.resolution();
    // Other symbols take their module width from the drawing's width alone, so a low height cannot
    // shrink their modules.
    if (record == nullptr || !isSquare(*record) || !request.xDimension || !dotsPerInch || !plan.ok()) {
        return {};
    }
    const std::optional<std::int32_t> asked = pixelsFor({*request.xDimension, Length::Unit::Millimetres}, *dotsPerInch);
    // Both sides are whole pixels, so the rounding of an X dimension to the pixel grid does not
    // count as a change. 0.5 mm at 300 dpi asks for 6 pixels; a height that leaves 4 draws 0.339
    // mm and is reported.
    if (!asked || plan.moduleWidth >= *asked) {
        return {};
    }
    // symbolModules leaves out the margin drawn around the symbol, so it is added for both sides:
    // 21 modules with a margin of 4 make 29.
    const std::int64_t modules = plan.symbolModules + 2 * std::int64_t{record->drawnMarginModules};
    return "X dimension " + fixed(*request.xDimension, 3) + " mm asked for, drawn at " +
           fixed(plan.moduleWidth * millimetresPerPixelAt(*dotsPerInch), 3) + " mm: the height of " +
           std::to_string(plan.drawing.height) + " px holds this square symbol's " + std::to_string(modules) +
           " modules, quiet zone included, at no more than " + std::to_string(plan.moduleWidth) + " px each";
}

}  // namespace barcode
