#pragma once

#include <cstdint>

#include "host/barcoderender.h"
#include "label/LabelPlan.h"

namespace barcode::host {

// The library's defaults for every field of a request, as BR_LABEL_REQUEST_INIT sets them.
[[nodiscard]] br_label_request defaultLabelRequest() noexcept;

// Copies a host's request, built against any version of the header, into this
// library's record: the fields the host's struct_size covers, the defaults for the
// rest. A host record larger than this library's is taken when its unknown tail is all
// zero. Gives BR_OK, BR_ERROR_NULL_POINTER (host), or BR_ERROR_OUT_OF_RANGE (a
// struct_size that ends inside a field, before text_length's end or beyond
// BR_LABEL_REQUEST_MAX_SIZE, or a nonzero byte past this library's record), with which
// current is left as it was.
[[nodiscard]] std::int32_t readLabelRequest(const br_label_request* host, br_label_request& current) noexcept;

// The label plan's request for a record read by readLabelRequest, as the tool makes one
// of its options. Gives BR_OK, or the error br_label_plan_request documents for the
// record's text and sizes, with which request is left as it was.
[[nodiscard]] std::int32_t labelRequestOf(const br_label_request& record, LabelRequest& request);

}  // namespace barcode::host
