// The vector output module: paints one label onto the library's vector document writer,
// through the page writer of the C interface's documents. Only its entry point is
// visible outside it.

#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "label/AddOnLabel.h"
#include "label/LabelFile.h"
#include "output/VectorWriter.h"
#include "symbologies/Encoders.h"
#include "vector/VectorModuleAbi.h"

namespace barcode {
namespace {

// Held in 64 bits so that the page sums compared with it in jobProblem can exceed it without
// overflowing first.
constexpr std::int64_t int32Maximum = std::numeric_limits<std::int32_t>::max();

// The job's output, whose error number becomes the sink's.
class JobSink final : public ByteSink {
public:
    explicit JobSink(const barcode_vector_job& job) noexcept : job_(job) {}

private:
    // Zero and positive results of the job's callback pass through as they are; a negative one is
    // no error number, so it becomes EIO.
    int take(std::span<const std::uint8_t> bytes) noexcept override {
        const int error = job_.write(job_.write_closure, bytes.data(), bytes.size());
        return error >= 0 ? error : EIO;
    }

    // A reference, not a copy: the job has to outlive the sink, which holds because writeSymbol
    // creates the sink on its own stack from the caller's job.
    const barcode_vector_job& job_;
};

bool knownFormat(std::int32_t format) noexcept {
    return format == BARCODE_VECTOR_SVG || format == BARCODE_VECTOR_PDF || format == BARCODE_VECTOR_EPS;
}

// The default case stands for SVG alone, since jobProblem has already refused every number but the
// three known ones.
FileFormat fileFormat(std::int32_t format) noexcept {
    switch (format) {
        case BARCODE_VECTOR_PDF: return FileFormat::Pdf;
        case BARCODE_VECTOR_EPS: return FileFormat::Eps;
        default: return FileFormat::Svg;
    }
}

// Returns the first problem found, or an empty string for a job that may go on. It has to run
// before writeSymbol, which relies on these checks for its pointers and its 32-bit arithmetic.
std::string jobProblem(const barcode_vector_job& job) {
    if (!knownFormat(job.format)) {
        return "unknown vector format " + std::to_string(job.format);
    }
    // A null text of length 0 passes as empty text; only a null pointer that claims characters is
    // refused.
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
    // The first operand is widened so that the whole sum runs in 64 bits. A drawing of 200 by 100
    // with quiet zones of 10 and a margin of 5 gives a page of 200 + 10 + 10 + 10 = 230 by 100 +
    // 10 = 110; quiet zones widen the page but never heighten it.
    const std::int64_t pageWidth = std::int64_t{job.drawing_width} + job.quiet_left + job.quiet_right +
                                   2 * std::int64_t{job.margin};
    const std::int64_t pageHeight = std::int64_t{job.drawing_height} + 2 * std::int64_t{job.margin};
    if (pageWidth > int32Maximum || pageHeight > int32Maximum) {
        return "the drawing with its margin lies beyond 32-bit pixel coordinates";
    }
    return {};
}

// How a symbology after the renderer's eleven is encoded beyond its text.
SymbolOptions symbolOptionsOf(const barcode_vector_job& job) {
    SymbolOptions options;
    options.itf14 = {job.itf14_wide_halves, static_cast<BearerStyle>(job.itf14_bearer), job.itf14_bearer_modules};
    options.gs1.acceptMissingPairs = job.gs1_accept_missing_pairs != 0;
    options.qrCode.level = static_cast<QrErrorCorrection>(job.qr_level);
    // Level 0 is a real level, so only a negative value leaves the encoder options' default in
    // place.
    if (job.pdf417_level >= 0) {
        options.pdf417.errorCorrectionLevel = job.pdf417_level;
    }
    options.dataMatrix.shape = static_cast<DataMatrixShape>(job.dm_shape);
    // Rows of 0 leave the size as the options start out; the columns count only together with
    // positive rows.
    if (job.dm_rows > 0) {
        options.dataMatrix.size = DataMatrixSize{job.dm_rows, job.dm_columns};
    }
    return options;
}

// The layout beyond the fixed drawing, as the job carries it.
void takeLayout(const barcode_vector_job& job, LabelPlan& page) {
    // When both flags are set, hiding the text wins over placing it above.
    page.textPlacement = job.text_none != 0    ? TextPlacement::None
                         : job.text_above != 0 ? TextPlacement::Above
                                               : TextPlacement::Below;
    page.textHeight = job.text_height > 0 ? std::optional<std::int32_t>(job.text_height) : std::nullopt;
    // Without a font the plan keeps the face it was constructed with.
    if (job.font_length > 0) {
        page.fontFace.assign(job.font, job.font_length);
    }
    // The job's flag is inverted, so that a zeroed job still prints the start and stop characters.
    page.startStopText = job.start_stop_hidden == 0;
    page.barReduction = job.bar_reduction;
    page.rotation = static_cast<Rotation>(job.rotation);
}

// Lengths decide, not pointers: a non-null add-on or line of length 0 counts as absent.
bool isExtended(const barcode_vector_job& job) noexcept { return job.add_on_length > 0 || job.top_line_length > 0; }

// The symbol with its add-on or line above, as the label plan paints it.
void paintExtended(const barcode_vector_job& job, const Rect& drawing, DrawSurface& surface) {
    ExtendedDrawing extended;
    extended.symbology = job.symbology;
    // jobProblem lets a null pointer through only with length 0, and the empty literal then gives
    // assign a valid pointer to read nothing from.
    extended.text.assign(job.text == nullptr ? "" : job.text, job.text_length);
    extended.addOn.assign(job.add_on == nullptr ? "" : job.add_on, job.add_on_length);
    extended.addOnGap = job.add_on_gap;
    extended.line.assign(job.top_line == nullptr ? "" : job.top_line, job.top_line_length);
    extended.drawingRect = drawing;
    extended.moduleWidth = job.module_width;
    extended.barColor = job.bar_color;
    paintExtendedDrawing(extended, surface);
}

// The page of a symbol with its add-on or line above, painted as the label plan paints it.
std::string writeExtended(const barcode_vector_job& job, const LabelPlan& page, ByteSink& sink) {
    // The plan holds its image size in 64 bits; narrowing loses nothing because jobProblem has
    // bounded both sides.
    const VectorPage size{static_cast<std::int32_t>(page.image.width), static_cast<std::int32_t>(page.image.height),
                          job.millimetres_per_pixel, page.rotation};
    const VectorWriteResult written = writeVectorDocument(fileFormat(job.format), size,
                                                          [&](DrawSurface& surface) {
                                                              // The background goes first, as anything filled
                                                              // after the symbol would cover it.
                                                              if (!page.transparent) {
                                                                  surface.fillRect(0, 0, size.width, size.height,
                                                                                   page.backColor);
                                                              }
                                                              paintExtended(job, page.drawingRect, surface);
                                                          },
                                                          sink);
    return written.reason;
}

// A page the program paints from the plan it made: nothing is encoded here.
std::string writePainted(const barcode_vector_job& job, const LabelPlan& page, ByteSink& sink) {
    const VectorPage size{static_cast<std::int32_t>(page.image.width), static_cast<std::int32_t>(page.image.height),
                          job.millimetres_per_pixel, page.rotation};
    // No background is filled here, because the job's callback paints the whole page itself.
    const VectorWriteResult written = writeVectorDocument(
        fileFormat(job.format), size, [&job](DrawSurface& surface) { job.paint(job.paint_closure, &surface); }, sink);
    return written.reason;
}

// The page of the label: its background unless it is transparent, then the symbol in
// the drawing inside the margin, beside its quiet zones, through the page writer of the
// C interface's documents. jobProblem has held the page within 32-bit coordinates.
std::string writeSymbol(const barcode_vector_job& job) {
    // With a margin of 5 and a left quiet zone of 10 the drawing starts at 15; 200 pixels wide, it
    // ends at 215 on a page of 230, leaving the same 15 on the right.
    const std::int32_t left = job.margin + job.quiet_left;
    const std::string_view text(job.text == nullptr ? "" : job.text, job.text_length);
    LabelPlan page;
    page.symbology = job.symbology;
    page.drawingRect = Rect{left, job.margin, left + job.drawing_width, job.margin + job.drawing_height};
    page.image = DrawingSize{std::int64_t{job.drawing_width} + job.quiet_left + job.quiet_right + 2 * job.margin,
                             std::int64_t{job.drawing_height} + 2 * job.margin};
    page.barColor = job.bar_color;
    page.backColor = job.back_color;
    page.transparent = job.transparent != 0;
    page.millimetresPerPixel = job.millimetres_per_pixel;
    // Filled in before the paths part, since the page's rotation is used by all of them.
    takeLayout(job, page);
    JobSink sink(job);
    // Tested first, so a job with a paint callback goes this way even if it carries an add-on or
    // line, and returns without calling text_written_back.
    if (job.paint != nullptr) {
        return writePainted(job, page, sink);
    }
    if (isExtended(job)) {
        std::string problem = writeExtended(job, page, sink);
        // The text goes back only once the document is written without a problem. No encoded
        // symbol is held on this path, so the job's own text is returned unchanged.
        if (problem.empty() && job.text_written_back != nullptr) {
            job.text_written_back(job.text_closure, text.data(), text.size());
        }
        return problem;
    }
    const Encoder encode = encoderFor(job.symbology);
    // A symbology without an encoder leaves page.symbol empty and so ends in the same refusal as a
    // text its encoder turns down.
    if (encode != nullptr) {
        page.symbol = encode(text, symbolOptionsOf(job));
    }
    if (!page.symbol) {
        return "the symbology draws no symbol of the text";
    }
    std::string problem = writeLabelPage(page, fileFormat(job.format), sink);
    if (problem.empty() && job.text_written_back != nullptr) {
        const std::string& written = page.symbol->writtenBackText;
        job.text_written_back(job.text_closure, written.data(), written.size());
    }
    return problem;
}

// An empty problem means success and leaves an empty reason. snprintf cuts a long message to the
// 255 characters that fit before the terminator, so the end of detail is lost first.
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
    // The size is compared before any other field is read, because a job of another layout would
    // have its fields at other offsets.
    if (job == nullptr || job->size != sizeof(barcode_vector_job)) {
        barcode::report(result, "the request does not match this module's version");
        return;
    }
    // Building strings and encoding can throw, and an exception leaving this noexcept function
    // would end the program; each one becomes a reason in the result instead.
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
