// The vector output module: draws one symbol through the renderer onto the library's
// vector document writer. Only its entry point is visible outside it.

#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "label/AddOnLabel.h"
#include "renderer/BarcodeRenderer.h"
#include "output/VectorWriter.h"
#include "vector/VectorModuleAbi.h"

namespace barcode {
namespace {

constexpr std::int64_t int32Maximum = std::numeric_limits<std::int32_t>::max();

// The job's output, whose error number becomes the sink's.
class JobSink final : public ByteSink {
public:
    explicit JobSink(const barcode_vector_job& job) noexcept : job_(job) {}

private:
    int take(std::span<const std::uint8_t> bytes) noexcept override {
        const int error = job_.write(job_.write_closure, bytes.data(), bytes.size());
        return error >= 0 ? error : EIO;
    }

    const barcode_vector_job& job_;
};

bool knownFormat(std::int32_t format) noexcept {
    return format == BARCODE_VECTOR_SVG || format == BARCODE_VECTOR_PDF || format == BARCODE_VECTOR_EPS;
}

FileFormat fileFormat(std::int32_t format) noexcept {
    switch (format) {
        case BARCODE_VECTOR_PDF: return FileFormat::Pdf;
        case BARCODE_VECTOR_EPS: return FileFormat::Eps;
        default: return FileFormat::Svg;
    }
}

std::string jobProblem(const barcode_vector_job& job) {
    if (!knownFormat(job.format)) {
        return "unknown vector format " + std::to_string(job.format);
    }
    if (job.write == nullptr || (job.text == nullptr && job.text_length != 0)) {
        return "the request has no output or no text";
    }
    if ((job.add_on == nullptr && job.add_on_length != 0) || (job.top_line == nullptr && job.top_line_length != 0)) {
        return "the request's add-on or line has no characters";
    }
    if (job.drawing_width <= 0 || job.drawing_height <= 0 || job.margin < 0 || job.quiet_left < 0 ||
        job.quiet_right < 0) {
        return "the drawing has no area, or a negative margin or quiet zone";
    }
    const std::int64_t pageWidth = std::int64_t{job.drawing_width} + job.quiet_left + job.quiet_right +
                                   2 * std::int64_t{job.margin};
    const std::int64_t pageHeight = std::int64_t{job.drawing_height} + 2 * std::int64_t{job.margin};
    if (pageWidth > int32Maximum || pageHeight > int32Maximum) {
        return "the drawing with its margin lies beyond 32-bit pixel coordinates";
    }
    return {};
}

bool isExtended(const barcode_vector_job& job) noexcept { return job.add_on_length > 0 || job.top_line_length > 0; }

// The symbol with its add-on or line above, as the label plan paints it.
void paintExtended(const barcode_vector_job& job, const Rect& drawing, DrawSurface& surface) {
    ExtendedDrawing extended;
    extended.symbology = job.symbology;
    extended.text.assign(job.text == nullptr ? "" : job.text, job.text_length);
    extended.addOn.assign(job.add_on == nullptr ? "" : job.add_on, job.add_on_length);
    extended.addOnGap = job.add_on_gap;
    extended.line.assign(job.top_line == nullptr ? "" : job.top_line, job.top_line_length);
    extended.drawingRect = drawing;
    extended.moduleWidth = job.module_width;
    extended.barColor = job.bar_color;
    paintExtendedDrawing(extended, surface);
}

// Paints the page's background unless it is transparent, then the symbol into the
// drawing inside the margin, beside its quiet zones.
std::string writeSymbol(const barcode_vector_job& job) {
    const VectorPage page{job.drawing_width + job.quiet_left + job.quiet_right + 2 * job.margin,
                            job.drawing_height + 2 * job.margin, job.millimetres_per_pixel};
    BarcodeSettings settings;
    settings.symbology = job.symbology;
    settings.barColor = job.bar_color;
    settings.backColor = job.back_color;
    settings.skipBackground = job.transparent != 0 ? 1 : 0;
    settings.text.assign(job.text == nullptr ? "" : job.text, job.text_length);
    const std::int32_t left = job.margin + job.quiet_left;
    const Rect drawing{left, job.margin, left + job.drawing_width, job.margin + job.drawing_height};
    const auto renderer = std::make_unique<BarcodeRenderer>();
    JobSink sink(job);
    const VectorWriteResult written = writeVectorDocument(fileFormat(job.format), page,
                                                          [&](DrawSurface& surface) {
                                                              if (job.paint != nullptr) {
                                                                  job.paint(job.paint_closure, &surface);
                                                                  return;
                                                              }
                                                              if (job.transparent == 0) {
                                                                  surface.fillRect(0, 0, page.width, page.height,
                                                                                   job.back_color);
                                                              }
                                                              if (isExtended(job)) {
                                                                  paintExtended(job, drawing, surface);
                                                              } else {
                                                                  renderer->draw(&surface, &drawing, &settings);
                                                              }
                                                          },
                                                          sink);
    if (written && job.text_written_back != nullptr && job.paint == nullptr) {
        job.text_written_back(job.text_closure, renderer->settings.text.data(), renderer->settings.text.size());
    }
    return written.reason;
}

void report(barcode_vector_result* result, const char* problem, const char* detail = "") noexcept {
    result->ok = *problem == '\0' ? 1 : 0;
    std::snprintf(result->reason, sizeof result->reason, "%s%s", problem, detail);
}

}  // namespace
}  // namespace barcode

extern "C" __attribute__((visibility("default"))) void barcode_vector_write_document_v1(
    const barcode_vector_job* job, barcode_vector_result* result) noexcept {
    if (result == nullptr) {
        return;
    }
    if (job == nullptr || job->size != sizeof(barcode_vector_job)) {
        barcode::report(result, "the request does not match this module's version");
        return;
    }
    try {
        std::string problem = barcode::jobProblem(*job);
        if (problem.empty()) {
            problem = barcode::writeSymbol(*job);
        }
        barcode::report(result, problem.c_str());
    } catch (const std::exception& error) {
        barcode::report(result, "cannot write the document: ", error.what());
    } catch (...) {
        barcode::report(result, "cannot write the document");
    }
}

// The loader calls the entry point through this type.
static_assert(std::is_convertible_v<decltype(&barcode_vector_write_document_v1), barcode_vector_write_document_fn>);
