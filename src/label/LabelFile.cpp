/*
 * Turns a planned label into file bytes, as a painted PNG or a vector document. writeLabelFile
 * picks the path: the raster one paints the plan as given, the vector one plans a page anew and
 * hands it to writeLabelPage. Failures come back as sentences, an empty string meaning success.
 */
#include "label/LabelFile.h"

#include <cstdint>

#include "label/LabelImage.h"
#include "output/PngWriter.h"
#include "output/VectorWriter.h"

namespace barcode {
namespace {

std::string writePngFile(const LabelPlan& plan, ByteSink& sink) {
    RasterImage image;
    const PaintResult painted = paintLabelInto(plan, image);
    if (painted == PaintResult::NoMemory) {
        return "no memory for an image of " + std::to_string(plan.image.width) + "x" +
               std::to_string(plan.image.height) + " pixels";
    }
    // Both failures return before writePng, so no bytes reach the sink.
    if (painted == PaintResult::TextLost) {
        return lostTextSentence();
    }
    const PngWriteResult written = writePng(sink, image.view(), PngOptions{plan.dotsPerInch});
    return written ? std::string() : written.reason;
}

std::string writeVectorFile(const LabelRequest& request, const LabelPlan& plan, FileFormat format, ByteSink& sink) {
    const LabelPlan page = vectorPlan(request, plan);
    // vectorPlan drops the raster's blocking problems and may add its own, so the page is checked
    // again; paintLabel would draw nothing on an unpaintable one.
    if (!page.paintable()) {
        const LabelProblem* problem = page.firstOf(ProblemWeight::Blocking);
        return problem != nullptr ? describeLabelProblem(page, *problem) : "the page cannot be drawn";
    }
    return writeLabelPage(page, format, sink);
}

}  // namespace

std::string writeLabelPage(const LabelPlan& page, FileFormat format, ByteSink& sink) {
    // paintLabel draws upright, so the rotation goes with the page size.
    const VectorPage size{static_cast<std::int32_t>(page.image.width), static_cast<std::int32_t>(page.image.height),
                          page.millimetresPerPixel.value_or(0.0), page.rotation};
    const VectorWriteResult written =
        writeVectorDocument(format, size, [&page](DrawSurface& surface) { paintLabel(page, surface); }, sink);
    return written ? std::string() : written.reason;
}

std::string writeLabelFile(const LabelRequest& request, const LabelPlan& plan, FileFormat format, ByteSink& sink) {
    // A page is planned anew from the symbol and its drawing: an image too large is no
    // page too large.
    if (recordOf(format).vector && plan.symbol && plan.drawing.ok()) {
        return writeVectorFile(request, plan, format, sink);
    }
    // A vector format without a symbol or sound drawing also lands here, but is not paintable, so
    // it never yields a PNG.
    return plan.paintable() ? writePngFile(plan, sink) : "the label cannot be drawn";
}

}  // namespace barcode
