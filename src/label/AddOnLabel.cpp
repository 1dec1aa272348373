/*
 * Extends a planned EAN/UPC label with an add-on symbol beside the bars and a line of text above
 * them. The LabelPlan carries the state between the steps: enterAddOn parses the request and
 * records digits, gap, line and problems in it, and extendDrawing later enlarges the drawing to
 * fit them. The quiet zone and painting functions then rely on those enlarged measures, so they
 * must agree on module width, band height and centring. Painting also works from an
 * ExtendedDrawing, out of which a small plan is rebuilt first.
 */
#include "label/AddOnLabel.h"

#include <algorithm>

#include "catalogue/SymbologyRecord.h"
#include "symbologies/SelectedFont.h"
#include "symbologies/eanupc/AddOnDrawing.h"

namespace barcode {
namespace {

// The line above the symbol is smaller than the symbol's digits, so that a hyphenated
// ISBN fits over the bars: its band is the font and a module of space below it.
constexpr std::int32_t lineFontModules = 7;
constexpr std::int32_t lineBandModules = lineFontModules + 1;
// The renderer's EAN/UPC drawings need 18 modules of height for bars and digits.
constexpr std::int64_t minimumHeightModules = 18;

LabelProblem problemOf(LabelProblemKind kind, ProblemWeight weight) {
    LabelProblem problem;
    problem.kind = kind;
    problem.weight = weight;
    return problem;
}

// The caller must have checked that bookNumber is set. ISMN leaves the switch for the final
// return, which gives every path a result.
eanupc::BookNumberEntry bookNumberEntry(const LabelRequest& request) {
    switch (*request.bookNumber) {
        case eanupc::BookNumberType::Isbn: return eanupc::isbnEntry(request.text);
        case eanupc::BookNumberType::Issn: return eanupc::issnEntry(request.text, request.issnVariant);
        case eanupc::BookNumberType::Ismn: break;
    }
    return eanupc::ismnEntry(request.text);
}

// The add-on of the request field, judged as one typed after "+" but placed nowhere in
// the text.
eanupc::AddOnSplit fieldAddOn(Symbology main, const std::string& addOn) {
    // The prefixed "+" lets the field pass through the same parser as typed text, with nothing in
    // front of the add-on.
    eanupc::AddOnSplit split = eanupc::splitAddOn(main, "+" + addOn);
    if (split.problem) {
        // The position found counts characters of the string built here, not of the request's
        // text, so it is reset.
        split.problem->position = 0;
    }
    return split;
}

// The weight is ChangesData rather than Blocking, because the main number can still be encoded
// without its add-on.
void addAddOnProblem(LabelPlan& plan, const eanupc::AddOnProblem& found) {
    LabelProblem problem = problemOf(LabelProblemKind::AddOn, ProblemWeight::ChangesData);
    problem.addOn = found;
    problem.position = found.position;
    plan.problems.push_back(problem);
}

// The add-on's digits from the field when the text carries none; empty on a problem.
std::string addOnFromField(LabelPlan& plan, const LabelRequest& request) {
    const auto main = static_cast<Symbology>(plan.symbology);
    // A symbology without a default gap is one that takes no add-on, so the digits are refused
    // before they are parsed.
    if (!eanupc::defaultAddOnGap(main)) {
        plan.problems.push_back(problemOf(LabelProblemKind::AddOnNotTaken, ProblemWeight::ChangesData));
        return {};
    }
    const eanupc::AddOnSplit field = fieldAddOn(main, request.addOn);
    if (field.problem) {
        addAddOnProblem(plan, *field.problem);
        return {};
    }
    return field.addOn;
}

void takeAddOn(LabelPlan& plan, const LabelRequest& request, const std::string& digits) {
    const auto main = static_cast<Symbology>(plan.symbology);
    // The requested gap wins over the symbology's default, and 0 stands in when there is neither.
    const std::int32_t gap = request.addOnGap.value_or(eanupc::defaultAddOnGap(main).value_or(0));
    if (!eanupc::isAddOnGap(gap)) {
        LabelProblem problem = problemOf(LabelProblemKind::AddOnGap, ProblemWeight::Blocking);
        // The length is unsigned, so a negative gap is stored as 0 instead of wrapping to a huge
        // number.
        problem.actualLength = static_cast<std::size_t>(std::max(gap, 0));
        plan.problems.push_back(problem);
        return;
    }
    plan.addOn = eanupc::encodeAddOn(digits);
    plan.addOnGap = gap;
}

// Modules of the bars' row: the main symbol's, and the gap and the add-on's when there is one.
std::int64_t symbolRowModules(const LabelPlan& plan) noexcept {
    // The symbol must already be encoded. For example, a main row of 95 modules, a gap of 9 and an
    // add-on of 47 give 151.
    const auto main = static_cast<std::int64_t>(plan.symbol->modules.size());
    return plan.addOn ? main + plan.addOnGap + static_cast<std::int64_t>(plan.addOn->modules.size()) : main;
}

// Zero without a line, so callers can add or subtract the band unconditionally. With a module
// width of 3 pixels the band is 8 * 3 = 24 pixels.
std::int32_t lineBand(const LabelPlan& plan) noexcept {
    return plan.bookNumberLine.empty() ? 0 : lineBandModules * plan.drawing.moduleWidth;
}

void paintLine(const LabelPlan& plan, DrawSurface& surface, std::int32_t moduleWidth) {
    const std::int32_t fontHeight = lineFontModules * moduleWidth;
    const SelectedFont font(surface, fontHeight, fontHeight / 2, plan.barColor);
    // Level with the main symbol's left guard, which the drawing's lead of 7 modules precedes.
    const std::int64_t drawnModules = plan.drawing.symbolModules + eanupc::drawingLeadModules +
                                      (plan.addOn ? eanupc::addOnQuietZone : eanupc::drawingLeadModules);
    // Spare pixels are split evenly around the drawn modules. With 95 symbol modules, no add-on
    // and 2 pixels a module, 109 modules take 218 pixels; a 230 pixel drawing leaves 12, so the
    // text starts 6 + 14 = 20 pixels from the left edge.
    const std::int64_t leftOver = std::max<std::int64_t>(0, plan.drawing.drawing.width - drawnModules * moduleWidth);
    const auto left = static_cast<std::int32_t>(plan.drawingRect.left + leftOver / 2 +
                                                eanupc::drawingLeadModules * moduleWidth);
    surface.drawText(left, plan.drawingRect.top, plan.bookNumberLine);
}

}  // namespace

// Returns nothing only when the book number is bad. Add-on problems are recorded in the plan, and
// the main text is still returned for encoding.
std::optional<TypedAddOn> enterAddOn(LabelPlan& plan, const LabelRequest& request) {
    std::string digits;
    TypedAddOn typed;
    if (request.bookNumber) {
        const eanupc::BookNumberEntry entry = bookNumberEntry(request);
        if (!entry.ok()) {
            LabelProblem problem = problemOf(LabelProblemKind::BookNumber, ProblemWeight::Blocking);
            problem.bookNumber = entry.problem;
            problem.position = entry.problem->position;
            plan.problems.push_back(problem);
            return std::nullopt;
        }
        typed.main = entry.number.ean13;
        digits = entry.number.addOn;
        if (request.bookNumberLine) {
            plan.bookNumberLine = entry.number.humanReadable;
        }
    } else {
        const eanupc::AddOnSplit split = eanupc::splitAddOn(static_cast<Symbology>(plan.symbology), request.text);
        typed.main = split.main;
        if (split.problem) {
            addAddOnProblem(plan, *split.problem);
            // Leaving here keeps the field's add-on from silently replacing a faulty one typed in
            // the text.
            return typed;
        }
        digits = split.addOn;
    }
    // An add-on in the text takes precedence; the field is read only when the text has none.
    if (digits.empty() && !request.addOn.empty()) {
        digits = addOnFromField(plan, request);
    }
    if (!digits.empty()) {
        takeAddOn(plan, request, digits);
    }
    return typed;
}

bool hasExtendedDrawing(const LabelPlan& plan) noexcept { return plan.addOn || !plan.bookNumberLine.empty(); }

// Call this once for each plan, since the band is added to the heights on every call. With an
// add-on, the main symbol must be encoded beforehand.
void extendDrawing(LabelPlan& plan, const SizeRequest& size) {
    PlannedDrawing& drawing = plan.drawing;
    if (plan.addOn) {
        const std::int32_t modules = *eanupc::addOnDrawingModules(static_cast<Symbology>(plan.symbology),
                                                                  *plan.symbol, plan.addOnGap, *plan.addOn);
        if (size.size) {
            drawing.drawing.width = std::max<std::int64_t>(size.size->width, modules);
            // The division rounds down, and the width is at least one pixel a module. For 160
            // modules, a request of 400 pixels gives a module width of 2, a minimum height of 36
            // and 80 spare pixels; a request of 100 is widened to 160.
            drawing.moduleWidth = static_cast<std::int32_t>(drawing.drawing.width / modules);
            drawing.drawing.height = std::max(size.size->height, minimumHeightModules * drawing.moduleWidth);
        } else {
            // Without a requested size the module width stays and the width follows from it. The
            // product is taken in 64 bits, and the requested width is set alike so that the two do
            // not differ.
            drawing.drawing.width = std::int64_t{modules} * drawing.moduleWidth;
            drawing.requested.width = drawing.drawing.width;
        }
        drawing.symbolModules = symbolRowModules(plan);
    }
    // The band is part of what was asked for, so that it is no enlargement to report.
    drawing.drawing.height += lineBand(plan);
    drawing.requested.height += lineBand(plan);
}

// Reverses the band on a copy, so it is meant for a plan that extendDrawing has already enlarged.
PlannedDrawing withoutLineBand(const LabelPlan& plan) noexcept {
    PlannedDrawing drawing = plan.drawing;
    drawing.drawing.height -= lineBand(plan);
    drawing.requested.height -= lineBand(plan);
    return drawing;
}

QuietZonePixels extendedQuietZonePixels(const LabelPlan& plan, std::optional<std::int32_t> modules) {
    if (!plan.addOn) {
        return quietZonePixels(plan.symbology, plan.drawing, modules);
    }
    const SymbologyRecord& record = *findSymbologyRecord(plan.symbology);
    const std::int64_t m = plan.drawing.moduleWidth;
    const std::int64_t drawnModules = plan.drawing.symbolModules + eanupc::drawingLeadModules + eanupc::addOnQuietZone;
    const std::int64_t leftOver = std::max<std::int64_t>(0, plan.drawing.drawing.width - drawnModules * m);
    // The drawing already holds some blank space, and only what is lacking is returned. At 2
    // pixels a module with 13 spare pixels, the left has 6 + 14 = 20 pixels, so a zone of 11
    // modules, or 22 pixels, needs 2 more. The odd spare pixel counts on the right.
    const std::int64_t drawnLeft = leftOver / 2 + eanupc::drawingLeadModules * m;
    const std::int64_t drawnRight = leftOver - leftOver / 2 + eanupc::addOnQuietZone * m;
    return {std::max<std::int64_t>(0, modules.value_or(record.quietZones.left) * m - drawnLeft),
            std::max<std::int64_t>(0, modules.value_or(eanupc::addOnQuietZone) * m - drawnRight)};
}

void paintExtendedDrawing(const LabelPlan& plan, DrawSurface& surface) {
    const std::int32_t band = lineBand(plan);
    if (band > 0) {
        paintLine(plan, surface, plan.drawing.moduleWidth);
    }
    Rect symbolArea = plan.drawingRect;
    // Only the top edge moves, so the bars keep the bottom of the rectangle and lose the band's
    // height.
    symbolArea.top += band;
    if (plan.addOn) {
        eanupc::paintWithAddOn(surface, symbolArea, plan.barColor, static_cast<Symbology>(plan.symbology),
                               *plan.symbol, plan.addOnGap, *plan.addOn);
    } else {
        painterFor(plan.symbology)(surface, symbolArea, plan.barColor, *plan.symbol);
    }
}

// Rebuilds just the plan fields that the other overload reads, and paints nothing if the text
// cannot be encoded.
void paintExtendedDrawing(const ExtendedDrawing& drawing, DrawSurface& surface) {
    LabelPlan plan;
    plan.symbology = drawing.symbology;
    plan.symbol = encodeSymbol(drawing.symbology, drawing.text);
    if (!plan.symbol) {
        return;
    }
    if (!drawing.addOn.empty()) {
        plan.addOn = eanupc::encodeAddOn(drawing.addOn);
        plan.addOnGap = drawing.addOnGap;
    }
    plan.bookNumberLine = drawing.line;
    plan.drawingRect = drawing.drawingRect;
    plan.drawing.moduleWidth = drawing.moduleWidth;
    plan.drawing.drawing = {drawing.drawingRect.right - drawing.drawingRect.left,
                            drawing.drawingRect.bottom - drawing.drawingRect.top};
    // Counted only after the symbol, add-on and gap are set, because the text line is centred by
    // this sum.
    plan.drawing.symbolModules = symbolRowModules(plan);
    plan.barColor = drawing.barColor;
    paintExtendedDrawing(plan, surface);
}

// Yields an empty string for problem kinds not handled here.
std::string describeAddOnLabelProblem(const std::string& symbologyName, const LabelProblem& problem) {
    switch (problem.kind) {
        case LabelProblemKind::AddOn: return problem.addOn ? eanupc::describeAddOnProblem(*problem.addOn) : "bad add-on";
        case LabelProblemKind::AddOnNotTaken: return symbologyName + " takes no add-on";
        case LabelProblemKind::AddOnGap:
            return "an add-on gap of " + std::to_string(problem.actualLength) + " modules is outside " +
                   std::to_string(eanupc::addOnGapMinimum) + " to " + std::to_string(eanupc::addOnGapMaximum);
        case LabelProblemKind::BookNumber:
            return problem.bookNumber ? eanupc::describeBookNumberProblem(*problem.bookNumber) : "bad number";
        default: break;
    }
    return {};
}

}  // namespace barcode
