/*
 * Turns a painter's drawing into SVG, PDF or EPS bytes in the caller's sink. The document writer
 * pushes those bytes through a C callback as it produces them. Problems, returned or thrown while
 * painting, become text, and empty text means success.
 */
#include "output/VectorWriter.h"

#include <exception>

#include "surface/vector/VectorDocument.h"

namespace barcode {
namespace {

extern "C" cairo_status_t writeDocumentBytes(void* closure, const unsigned char* data, unsigned int length) {
    // The closure is the ByteSink handed over in DocumentSink; a write it refuses reaches cairo as
    // an error status.
    return static_cast<ByteSink*>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

DocumentFormat documentFormat(FileFormat format) noexcept {
    switch (format) {
        case FileFormat::Pdf: return DocumentFormat::Pdf;
        case FileFormat::Eps: return DocumentFormat::Eps;
        case FileFormat::Svg:
        case FileFormat::Png: break;
    }
    return DocumentFormat::Svg;
}

std::string writeChecked(FileFormat format, const VectorPage& page, const PagePainter& paint, ByteSink& sink) {
    if (!recordOf(format).vector) {
        return std::string(recordOf(format).name) + " is not a vector format";
    }
    try {
        std::string problem = writeDocument(documentFormat(format), {page.width, page.height, page.millimetresPerPixel, page.rotation},
                                            DocumentSink{writeDocumentBytes, &sink}, paint);
        // Flushed only when the document came out without a problem, so an earlier reason is never
        // overwritten.
        if (problem.empty() && !sink.flush()) {
            problem = "writing the document: the output did not take the document";
        }
        if (!problem.empty() && sink.failed()) {
            problem += " (" + sink.errorText() + ")";
        }
        return problem;
    } catch (const std::exception& error) {
        return std::string("cannot write the document: ") + error.what();
    } catch (...) {
        return "cannot write the document";
    }
}

}  // namespace

VectorWriteResult writeVectorDocument(FileFormat format, const VectorPage& page, const PagePainter& paint,
                                      ByteSink& sink) {
    std::string problem = writeChecked(format, page, paint, sink);
    // Braces evaluate left to right, so empty() reads problem before the move takes its text.
    return {problem.empty(), std::move(problem)};
}

}  // namespace barcode
