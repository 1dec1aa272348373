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

// Writes a page planned already (by vectorPlan, or by the tool's vector module from what
// it is given) as a document of a vector format. Empty on success; otherwise why not.
[[nodiscard]] std::string writeLabelPage(const LabelPlan& page, FileFormat format, ByteSink& sink);

}  // namespace barcode
