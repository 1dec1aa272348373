#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "host/barcoderender.h"
#include "label/LabelPlan.h"

namespace barcode::host {

// What the label is planned for: an image refuses a label beyond the image bound; a
// vector document holds no image, and its own page is judged when it is made.
enum class LabelUse { Image, Document };

// A host's request as planned, and the status the entry point gives for it.
struct PlannedLabel {
    LabelRequest request;
    LabelPlan plan;
    bool planned = false;                 // false: the request itself was refused, no plan made
    std::int32_t status = BR_OK;
    std::optional<std::size_t> refused;   // the index in plan.problems of what status refuses

    // The problem a host is shown: the refused one, else the first found.
    [[nodiscard]] const LabelProblem* shownProblem() const noexcept;
};

// Reads, checks and plans the host's request as the tool plans its options: a text
// problem refuses the label as the tool refuses it (with lenient and strict as its
// --lenient and --strict), a size problem as it refuses the image or document.
[[nodiscard]] PlannedLabel planHostLabel(const br_label_request* request, LabelUse use);

}  // namespace barcode::host
