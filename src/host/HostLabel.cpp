#include "host/HostLabel.h"

#include "catalogue/SymbologyRecord.h"
#include "host/LabelRequest.h"

namespace barcode::host {
namespace {

bool isSizeProblem(LabelProblemKind kind) noexcept {
    return kind == LabelProblemKind::XDimensionTooLarge || kind == LabelProblemKind::HeightTooLarge ||
           kind == LabelProblemKind::ImageTooLarge;
}

// As the tool judges a label: anything that leaves no symbol, data the symbol would
// change unless lenient, what readers refuse when strict, and an image beyond the bound
// only where an image is made.
bool refuses(const br_label_request& record, LabelUse use, const LabelProblem& problem) noexcept {
    if (problem.kind == LabelProblemKind::ImageTooLarge && use == LabelUse::Document) {
        return false;
    }
    switch (problem.weight) {
        case ProblemWeight::Blocking: return true;
        case ProblemWeight::ChangesData: return record.lenient == 0;
        case ProblemWeight::ScanWarning: return record.strict != 0;
    }
    return true;
}

std::int32_t statusOf(const LabelProblem& problem) noexcept {
    if (problem.kind == LabelProblemKind::NoSymbol) {
        return BR_ERROR_NO_SYMBOL;
    }
    // The layout block asked for what the label cannot draw.
    if (isLayoutProblem(problem.kind)) {
        return BR_ERROR_OUT_OF_RANGE;
    }
    return isSizeProblem(problem.kind) ? BR_ERROR_TOO_LARGE : BR_ERROR_TEXT_REFUSED;
}

}  // namespace

const LabelProblem* PlannedLabel::shownProblem() const noexcept {
    if (refused) {
        return &plan.problems[*refused];
    }
    return plan.problems.empty() ? nullptr : &plan.problems.front();
}

PlannedLabel planHostLabel(const br_label_request* request, LabelUse use) {
    PlannedLabel label;
    br_label_request record{};
    if (const std::int32_t status = readLabelRequest(request, record); status != BR_OK) {
        label.status = status;
        return label;
    }
    if (const std::int32_t status = labelRequestOf(record, label.request); status != BR_OK) {
        label.status = status;
        return label;
    }
    label.planned = true;
    label.plan = planLabel(label.request);
    if (findSymbologyRecord(record.symbology) == nullptr) {
        label.status = BR_ERROR_BAD_INDEX;
        return label;
    }
    for (std::size_t index = 0; index < label.plan.problems.size(); ++index) {
        if (refuses(record, use, label.plan.problems[index])) {
            label.refused = index;
            label.status = statusOf(label.plan.problems[index]);
            break;
        }
    }
    return label;
}

}  // namespace barcode::host
