#pragma once

#include <string>

#include "label/LabelPlan.h"
#include "output/ByteSink.h"
#include "output/FileFormat.h"

namespace barcode {

// Writes the label of plan, made of request, as a file of format into sink:
// a PNG of its image, stating the plan's resolution when it has one, or a vector page
// of vectorPlan(request, plan), on which a module measures the X dimension (a plan whose
// image alone is too large still has a page). Empty on
// success; otherwise why nothing whole was written.
[[nodiscard]] std::string writeLabelFile(const LabelRequest& request, const LabelPlan& plan, FileFormat format,
                                         ByteSink& sink);

}  // namespace barcode
