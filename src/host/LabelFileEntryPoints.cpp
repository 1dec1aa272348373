// The entry points that write labels as files, PNG, SVG, PDF or EPS, as the tool does.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "host/CallRules.h"
#include "host/HostLabel.h"
#include "label/LabelFile.h"
#include "output/ByteSink.h"
#include "output/FileFormat.h"

namespace barcode::host {
namespace {

// Gives nullopt for a number that is no br_file_format value; writeLabel answers that with
// BR_ERROR_OUT_OF_RANGE before it plans anything.
std::optional<FileFormat> formatOf(std::int32_t format) noexcept {
    switch (format) {
        case BR_FORMAT_PNG: return FileFormat::Png;
        case BR_FORMAT_SVG: return FileFormat::Svg;
        case BR_FORMAT_PDF: return FileFormat::Pdf;
        case BR_FORMAT_EPS: return FileFormat::Eps;
        default: break;
    }
    return std::nullopt;
}

// Plans the label for format and writes it into sink; a status.
std::int32_t writeLabel(const br_label_request* request, std::int32_t format, ByteSink& sink) {
    const std::optional<FileFormat> fileFormat = formatOf(format);
    if (!fileFormat) {
        return BR_ERROR_OUT_OF_RANGE;
    }
    // The use has to be settled before planning, because the plan is made for it: SVG and other
    // vector formats plan a Document, the rest an Image.
    const LabelUse use = recordOf(*fileFormat).vector ? LabelUse::Document : LabelUse::Image;
    const PlannedLabel label = planHostLabel(request, use);
    if (label.status != BR_OK) {
        return label.status;
    }
    const std::string problem = writeLabelFile(label.request, label.plan, *fileFormat, sink);
    if (problem.empty()) {
        return BR_OK;
    }
    // A sink full at its limit holds a file too large for any buffer.
    return sink.error() == ENOSPC ? std::int32_t{BR_ERROR_BUFFER_TOO_SMALL} : std::int32_t{BR_ERROR_INTERNAL};
}

}  // namespace
}  // namespace barcode::host

using namespace barcode::host;

extern "C" {

// Makes the whole file in memory and copies it as the last step, so out is untouched whenever an
// error is returned. A size query does the same work and skips only the copy.
int32_t br_label_write(const br_label_request* request, int32_t format, void* out, int32_t out_size) {
    return guarded([&] {
        if (out_size < 0) {
            return std::int32_t{BR_ERROR_NEGATIVE_SIZE};
        }
        if (out == nullptr && out_size > 0) {
            return std::int32_t{BR_ERROR_NULL_POINTER};
        }
        // The limit is the largest int32_t, so the size of a finished file fits the result and the
        // casts below cannot turn it negative.
        barcode::MemorySink sink(static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()));
        if (const std::int32_t status = writeLabel(request, format, sink); status != BR_OK) {
            return status;
        }
        const std::size_t size = sink.bytes().size();
        if (out == nullptr) {
            return static_cast<std::int32_t>(size);
        }
        // No terminator is added, so an exact fit is enough: a file of 5000 bytes goes into
        // out_size 5000, while 4999 is refused.
        if (size > static_cast<std::size_t>(out_size)) {
            return std::int32_t{BR_ERROR_BUFFER_TOO_SMALL};
        }
        std::memcpy(out, sink.bytes().data(), size);
        return static_cast<std::int32_t>(size);
    });
}

int32_t br_label_write_fd(const br_label_request* request, int32_t format, int32_t fd) {
    return guarded([&] {
        if (fd < 0) {
            return std::int32_t{BR_ERROR_OUT_OF_RANGE};
        }
        barcode::DescriptorSink sink(fd);
        const std::int32_t status = writeLabel(request, format, sink);
        // The sink keeps the error number of its failed write. It is put back into errno here
        // because calls made since that write may have changed errno.
        if (sink.failed()) {
            errno = sink.error();
        }
        return status;
    });
}

}  // extern "C"
