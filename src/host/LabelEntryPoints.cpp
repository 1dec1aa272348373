// The entry points of labels: planned, drawn and listed as the command-line tool does.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "catalogue/SymbologyRecord.h"
#include "host/CallRules.h"
#include "host/HostLabel.h"
#include "host/LabelRequest.h"
#include "label/LabelImage.h"
#include "label/PrintSize.h"

namespace barcode::host {
namespace {

// Kinds are matched by name, not by casting, so the two enumerations may number their values
// differently. The switch has no default: a kind without a case of its own falls out of it and
// reaches the host as BR_LABEL_OTHER.
constexpr std::int32_t labelProblemKind(LabelProblemKind kind) noexcept {
    switch (kind) {
        case LabelProblemKind::CheckDigitMismatch: return BR_LABEL_CHECK_DIGIT;
        case LabelProblemKind::WrongLength: return BR_LABEL_WRONG_LENGTH;
        case LabelProblemKind::BadCharacter: return BR_LABEL_BAD_CHARACTER;
        case LabelProblemKind::FillerCharacter: return BR_LABEL_FILLER_CHARACTER;
        case LabelProblemKind::MissingPrefix: return BR_LABEL_MISSING_PREFIX;
        case LabelProblemKind::AddOn: return BR_LABEL_ADD_ON;
        case LabelProblemKind::StartStopInside: return BR_LABEL_START_STOP_INSIDE;
        case LabelProblemKind::UpcENumberSystem: return BR_LABEL_UPC_E_NUMBER_SYSTEM;
        case LabelProblemKind::NoSymbol: return BR_LABEL_NO_SYMBOL;
        case LabelProblemKind::XDimensionTooLarge: return BR_LABEL_X_DIMENSION_TOO_LARGE;
        case LabelProblemKind::HeightTooLarge: return BR_LABEL_HEIGHT_TOO_LARGE;
        case LabelProblemKind::ImageTooLarge: return BR_LABEL_IMAGE_TOO_LARGE;
        case LabelProblemKind::AddOnNotTaken: return BR_LABEL_ADD_ON_NOT_TAKEN;
        case LabelProblemKind::AddOnGap: return BR_LABEL_ADD_ON_GAP;
        case LabelProblemKind::BookNumber: return BR_LABEL_BOOK_NUMBER;
        case LabelProblemKind::TextTooLarge: return BR_LABEL_TEXT_TOO_LARGE;
        case LabelProblemKind::BarReductionTooLarge: return BR_LABEL_BAR_REDUCTION_TOO_LARGE;
        case LabelProblemKind::LayoutNotDrawn: return BR_LABEL_LAYOUT_NOT_DRAWN;
        case LabelProblemKind::Gs1Element: return BR_LABEL_GS1_ELEMENT;
        case LabelProblemKind::Itf14Data: return BR_LABEL_ITF14_DATA;
        case LabelProblemKind::Gs1MatrixElement: return BR_LABEL_GS1_MATRIX_ELEMENT;
    }
    return BR_LABEL_OTHER;
}

constexpr std::int32_t problemWeight(ProblemWeight weight) noexcept {
    switch (weight) {
        case ProblemWeight::ChangesData: return BR_WEIGHT_CHANGES_DATA;
        case ProblemWeight::ScanWarning: return BR_WEIGHT_SCAN_WARNING;
        // Blocking leaves the switch to share the last return, so a weight without a case is
        // reported as blocking too. That agrees with refuses in HostLabel.cpp, which also refuses
        // a weight it has no case for.
        case ProblemWeight::Blocking: break;
    }
    return BR_WEIGHT_BLOCKING;
}

// Sizes are held below 2^31 by the plan before an image is planned at all.
std::int32_t pixels(std::int64_t value) noexcept { return static_cast<std::int32_t>(value); }

// Expects out to be zeroed: with no problem to show it writes nothing, and the sentence is copied
// without a terminator. The problem shown is the one that decided the status, or else the first in
// the plan, so an accepted label can still carry a warning.
void describeProblem(const PlannedLabel& label, br_label_plan& out) {
    const LabelProblem* problem = label.shownProblem();
    if (problem == nullptr) {
        return;
    }
    out.problem_kind = labelProblemKind(problem->kind);
    out.problem_weight = problemWeight(problem->weight);
    // The bound is applied while the position is still a size_t, so the cast cannot overflow; a
    // position beyond BR_MAX_TEXT_LENGTH is reported as that limit.
    out.problem_position = static_cast<std::int32_t>(std::min<std::size_t>(problem->position, BR_MAX_TEXT_LENGTH));
    const std::string sentence = describeLabelProblem(label.plan, *problem);
    // At most BR_LABEL_PROBLEM_SIZE - 1 bytes are kept, so a longer sentence is cut and the last
    // byte of the zeroed array remains as its terminator.
    const std::size_t kept = std::min(sentence.size(), std::size_t{BR_LABEL_PROBLEM_SIZE - 1});
    std::memcpy(out.problem, sentence.data(), kept);
}

// Where the drawing stands in the image as turned: a quarter turn clockwise takes the
// upright pixel (x, y) to (height - 1 - y, x).
br_rect turnedRect(const LabelPlan& plan) noexcept {
    // The rectangle, width and height are all those of the upright image. Right and bottom are
    // exclusive, which is why the edges below need no - 1. For a 100 by 40 image with a drawing at
    // left 10, top 5, right 70, bottom 25, a quarter turn gives 15, 10, 35, 70, a half turn 30,
    // 15, 90, 35, and three quarters 5, 30, 25, 90.
    const Rect r = plan.drawingRect;
    const std::int32_t width = pixels(plan.image.width);
    const std::int32_t height = pixels(plan.image.height);
    switch (plan.rotation) {
        case Rotation::Quarter: return br_rect{height - r.bottom, r.left, height - r.top, r.right};
        case Rotation::Half: return br_rect{width - r.right, height - r.bottom, width - r.left, height - r.top};
        case Rotation::ThreeQuarters: return br_rect{r.top, width - r.right, r.bottom, width - r.left};
        case Rotation::None: break;
    }
    return br_rect{r.left, r.top, r.right, r.bottom};
}

// The problem goes in before the status is looked at, so a refused label still tells the host why,
// with its measurements left at zero. struct_size is zero here as well; copyPlan puts the host's
// value back.
br_label_plan planRecord(const PlannedLabel& label) {
    br_label_plan out{};
    describeProblem(label, out);
    const LabelPlan& plan = label.plan;
    if (label.status != BR_OK || !plan.paintable()) {
        return out;
    }
    // The size after turning, the same one br_label_draw holds the host's buffer against, so a
    // buffer made from these two numbers is large enough.
    out.image_width = pixels(plan.turnedImage().width);
    out.image_height = pixels(plan.turnedImage().height);
    out.drawing = turnedRect(plan);
    out.module_width = plan.drawing.moduleWidth;
    out.quiet_zone_left = pixels(plan.quietZones.left);
    out.quiet_zone_right = pixels(plan.quietZones.right);
    // In this and the next two fields, 0 tells the host that the plan has no value.
    out.dpi = plan.dotsPerInch.value_or(0.0);
    out.x_dimension_mm = plan.xDimension.value_or(0.0);
    out.magnification = plan.magnification.value_or(0.0);
    return out;
}

// The host's record takes what its size covers of ours.
void copyPlan(const br_label_plan& made, br_label_plan& host) {
    // Read before the copy, which overwrites struct_size with the zero in made. If the record here
    // were 200 bytes, a host giving 160 would get the first 160, and one giving 300 would keep its
    // last 100 bytes untouched.
    const std::uint32_t hostSize = host.struct_size;
    const std::size_t size = std::min<std::size_t>(hostSize, sizeof made);
    std::memcpy(&host, &made, size);
    host.struct_size = hostSize;
}

// A host's record must reach at least to the end of problem, so copyPlan never cuts the sentence
// or its terminator. Fields placed after problem may be missing from it.
constexpr std::size_t smallestPlanRecord = offsetof(br_label_plan, problem) + BR_LABEL_PROBLEM_SIZE;

// The member pointer picks which text of the record is returned. The buffer is judged before the
// index, so a call wrong in both gets the buffer's error. The length returned leaves out the
// terminator: a text of 7 bytes returns 7 and needs an out_size of at least 8.
std::int32_t catalogueText(std::int32_t index, std::string_view SymbologyRecord::*field, char* out,
                           std::int32_t outSize) {
    if (const std::int32_t status = checkOutputBuffer(out, outSize); status != BR_OK) {
        return status;
    }
    const SymbologyRecord* record = findSymbologyRecord(index);
    return record == nullptr ? std::int32_t{BR_ERROR_BAD_INDEX} : writeOutput(record->*field, out, outSize);
}

}  // namespace
}  // namespace barcode::host

using namespace barcode::host;

extern "C" {

int32_t br_catalogue_count(void) { return static_cast<std::int32_t>(barcode::symbologyRecords.size()); }

int32_t br_catalogue_name(int32_t index, char* out, int32_t out_size) {
    return guarded([&] { return catalogueText(index, &barcode::SymbologyRecord::displayName, out, out_size); });
}

int32_t br_catalogue_sample(int32_t index, char* out, int32_t out_size) {
    return guarded([&] { return catalogueText(index, &barcode::SymbologyRecord::sampleText, out, out_size); });
}

int32_t br_parse_length(const char* text, int32_t length, int32_t kind, double* value, int32_t* unit) {
    // The lambda declares no return type, so every return in it must have the same one; that is
    // why the status constants are wrapped in std::int32_t.
    return guarded([&] {
        if (value == nullptr || unit == nullptr) {
            return std::int32_t{BR_ERROR_NULL_POINTER};
        }
        if (const std::int32_t status = checkInputText(text, length); status != BR_OK) {
            return status;
        }
        const std::string_view typed = inputText(text, length);
        std::optional<barcode::Length> parsed;
        switch (kind) {
            case BR_LENGTH_X_DIMENSION: parsed = barcode::parsePhysicalLength(typed); break;
            case BR_LENGTH_HEIGHT: parsed = barcode::parseHeight(typed); break;
            case BR_LENGTH_TEXT_SIZE: parsed = barcode::parseTextSize(typed); break;
            case BR_LENGTH_BAR_REDUCTION: parsed = barcode::parseBarReduction(typed); break;
            default: break;
        }
        // An unknown kind and a text its parser turns down both end here. As on the earlier
        // returns, value and unit have not been written.
        if (!parsed) {
            return std::int32_t{BR_ERROR_OUT_OF_RANGE};
        }
        *value = parsed->value;
        *unit = parsed->unit == barcode::Length::Unit::Pixels ? BR_UNIT_PIXELS : BR_UNIT_MILLIMETRES;
        return std::int32_t{BR_OK};
    });
}

int32_t br_label_plan_request(const br_label_request* request, br_label_plan* plan) {
    return guarded([&] {
        if (plan == nullptr) {
            return std::int32_t{BR_ERROR_NULL_POINTER};
        }
        // The host must set struct_size before the call. It is checked before anything is planned
        // or written.
        if (plan->struct_size < smallestPlanRecord) {
            return std::int32_t{BR_ERROR_OUT_OF_RANGE};
        }
        const PlannedLabel label = planHostLabel(request, LabelUse::Image);
        // A request that could not be read or converted leaves the host's record as it was. Once a
        // plan exists the record is filled even when the status is an error, so the host can read
        // the problem behind it.
        if (!label.planned) {
            return label.status;
        }
        copyPlan(planRecord(label), *plan);
        return label.status;
    });
}

int32_t br_label_draw(const br_label_request* request, void* pixels, int32_t width, int32_t height, int32_t stride) {
    return guarded([&] {
        // Needed besides checkImage, which lets a null pointer through because address zero counts
        // as aligned.
        if (pixels == nullptr) {
            return std::int32_t{BR_ERROR_NULL_POINTER};
        }
        if (const std::int32_t status = checkImage(pixels, width, height, stride); status != BR_OK) {
            return status;
        }
        const PlannedLabel label = planHostLabel(request, LabelUse::Image);
        if (label.status != BR_OK) {
            return label.status;
        }
        const barcode::DrawingSize image = label.plan.turnedImage();
        // Compared with the turned size: a label of 300 by 100 upright needs a buffer of 100 by
        // 300 after a quarter turn. A larger buffer is accepted, and an empty one that passed
        // checkImage is refused here if the image has any size.
        if (image.width > width || image.height > height) {
            return std::int32_t{BR_ERROR_BUFFER_TOO_SMALL};
        }
        // The view counts its stride in pixels, the host in bytes: 1280 bytes become 320 pixels.
        // checkImage has already made sure that the division leaves no remainder and that the
        // pointer is aligned for 32-bit pixels.
        const barcode::PixelView view{static_cast<std::uint32_t*>(pixels), width, height, stride / bytesPerPixel};
        return barcode::paintTurnedLabelOnto(label.plan, view) == barcode::PaintResult::Painted ? std::int32_t{BR_OK}
                                                                                     : std::int32_t{BR_ERROR_INTERNAL};
    });
}

}  // extern "C"
