#include "surface/vector/VectorDocument.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "surface/vector/CairoHandles.h"
#include "surface/vector/ShapeRecord.h"
#include "surface/vector/VectorSurface.h"

namespace barcode {
namespace {

constexpr double pointsPerMillimetre = 72.0 / 25.4;

// Millimetres to six decimals, a nanometre, without trailing zeros.
std::string millimetres(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string_view digits(text);
    while (digits.ends_with('0')) {
        digits.remove_suffix(1);
    }
    if (digits.ends_with('.')) {
        digits.remove_suffix(1);
    }
    return std::string(digits) + "mm";
}

// cairo keeps an SVG document in the units it is drawn in, the page's pixels, and gives
// the root element the same size. This passes the document on with that size said in
// millimetres instead, the view box staying in pixels, so that a pixel is exactly
// millimetresPerPixel on paper and every coordinate in the file stays whole. (Drawn in
// millimetres, cairo would round each point to 1/256 of one.) cairo also names its
// surfaces by a count kept for the whole process ("surface51"), so the same page would
// differ from one document to the next; the names are renumbered in the order they
// appear, which takes the whole document, a page of one label, before it is passed on.
class SvgPageSize {
public:
    SvgPageSize(DocumentSink sink, std::string width, std::string height)
        : sink_(sink), width_(std::move(width)), height_(std::move(height)) {}

    [[nodiscard]] DocumentSink sink() noexcept { return {&SvgPageSize::take, this}; }

    // Passes the document on, once cairo has finished it. An empty result when it went;
    // otherwise why not.
    [[nodiscard]] std::string passOn() {
        const std::size_t root = document_.find("<svg");
        const std::size_t end = root == std::string::npos ? root : document_.find('>', root);
        if (end == std::string::npos) {
            return "writing the document: cairo wrote no SVG root element";
        }
        std::string element = document_.substr(root, end - root);
        if (!replaceValue(element, " width=\"", width_) || !replaceValue(element, " height=\"", height_)) {
            return "writing the document: cairo wrote an SVG root element without its size";
        }
        const std::string sized = document_.substr(0, root) + element + withSurfacesRenumbered(document_.substr(end));
        const cairo_status_t status = sink_.write(sink_.closure, reinterpret_cast<const unsigned char*>(sized.data()),
                                                  static_cast<unsigned int>(sized.size()));
        return status == CAIRO_STATUS_SUCCESS ? std::string() : "writing the document: the output did not take the document";
    }

private:
    static cairo_status_t take(void* closure, const unsigned char* data, unsigned int length) {
        try {
            static_cast<SvgPageSize*>(closure)->document_.append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        } catch (const std::exception&) {
            return CAIRO_STATUS_NO_MEMORY;
        }
    }

    // "surface" and its number, where it names a surface: in an id or a reference.
    static std::string withSurfacesRenumbered(const std::string& text) {
        constexpr std::string_view name = "surface";
        std::vector<std::string> seen;
        std::string out;
        out.reserve(text.size());
        std::size_t at = 0;
        for (std::size_t found = text.find(name); found != std::string::npos; found = text.find(name, at)) {
            const std::size_t digits = found + name.size();
            std::size_t digitsEnd = digits;
            while (digitsEnd < text.size() && text[digitsEnd] >= '0' && text[digitsEnd] <= '9') {
                ++digitsEnd;
            }
            const bool naming = found > 0 && (text[found - 1] == '"' || text[found - 1] == '#') && digitsEnd > digits;
            out.append(text, at, digits - at);
            if (naming) {
                const std::string number = text.substr(digits, digitsEnd - digits);
                auto place = std::find(seen.begin(), seen.end(), number);
                if (place == seen.end()) {
                    place = seen.insert(seen.end(), number);
                }
                out += std::to_string(place - seen.begin() + 1);
                at = digitsEnd;
            } else {
                at = digits;
            }
        }
        out.append(text, at, std::string::npos);
        return out;
    }

    static bool replaceValue(std::string& element, std::string_view attribute, const std::string& value) {
        const std::size_t start = element.find(attribute);
        const std::size_t valueStart = start == std::string::npos ? start : start + attribute.size();
        const std::size_t valueEnd = start == std::string::npos ? start : element.find('"', valueStart);
        if (valueEnd == std::string::npos) {
            return false;
        }
        element.replace(valueStart, valueEnd - valueStart, value);
        return true;
    }

    DocumentSink sink_;
    std::string width_;
    std::string height_;
    std::string document_;
};

std::string statusText(const char* doing, cairo_status_t status) {
    if (status == CAIRO_STATUS_WRITE_ERROR) {
        return std::string(doing) + ": the output did not take the document";
    }
    return std::string(doing) + ": " + cairo_status_to_string(status);
}

// Finishes document, which draws into sink, and says what went wrong.
std::string finish(cairo_surface_t* document) {
    cairo_surface_finish(document);
    if (const cairo_status_t status = cairo_surface_status(document); status != CAIRO_STATUS_SUCCESS) {
        return statusText("writing the document", status);
    }
    return {};
}

std::string drawingProblem(cairo_t* canvas) {
    const cairo_status_t status = cairo_status(canvas);
    return status == CAIRO_STATUS_SUCCESS ? std::string{} : statusText("drawing the page", status);
}

std::string writeSvg(const DocumentPage& page, DocumentSink sink, const VectorSurface& drawing) {
    SvgPageSize sized(sink, millimetres(page.width * page.millimetresPerPixel),
                      millimetres(page.height * page.millimetresPerPixel));
    const DocumentSink filtered = sized.sink();
    const CairoSurface document(cairo_svg_surface_create_for_stream(filtered.write, filtered.closure, page.width,
                                                                    page.height));
    if (const cairo_status_t status = cairo_surface_status(document.get()); status != CAIRO_STATUS_SUCCESS) {
        return statusText("starting the document", status);
    }
    cairo_svg_surface_set_document_unit(document.get(), CAIRO_SVG_UNIT_USER);
    {
        const CairoCanvas canvas(cairo_create(document.get()));
        drawing.paint(canvas.get());
        if (std::string problem = drawingProblem(canvas.get()); !problem.empty()) {
            return problem;
        }
    }
    std::string problem = finish(document.get());
    return problem.empty() ? sized.passOn() : problem;
}

// PDF and PostScript are drawn in points. The page goes onto them as one recording in
// its pixels under one scale, so that cairo keeps every coordinate whole; drawn in points
// it would round each to 1/256 of one.
std::string writePrinted(DocumentFormat format, const DocumentPage& page, DocumentSink sink,
                         const VectorSurface& drawing) {
    const double pointsPerPixel = page.millimetresPerPixel * pointsPerMillimetre;
    const double width = page.width * pointsPerPixel;
    const double height = page.height * pointsPerPixel;
    const CairoSurface document(format == DocumentFormat::Pdf
                                    ? cairo_pdf_surface_create_for_stream(sink.write, sink.closure, width, height)
                                    : cairo_ps_surface_create_for_stream(sink.write, sink.closure, width, height));
    if (const cairo_status_t status = cairo_surface_status(document.get()); status != CAIRO_STATUS_SUCCESS) {
        return statusText("starting the document", status);
    }
    if (format == DocumentFormat::Eps) {
        cairo_ps_surface_set_eps(document.get(), 1);
    }
    const cairo_rectangle_t bounds{0.0, 0.0, static_cast<double>(page.width), static_cast<double>(page.height)};
    const CairoSurface recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &bounds));
    {
        const CairoCanvas recorder(cairo_create(recording.get()));
        drawing.paint(recorder.get());
        if (std::string problem = drawingProblem(recorder.get()); !problem.empty()) {
            return problem;
        }
        const CairoCanvas canvas(cairo_create(document.get()));
        cairo_scale(canvas.get(), pointsPerPixel, pointsPerPixel);
        cairo_set_source_surface(canvas.get(), recording.get(), 0.0, 0.0);
        cairo_paint(canvas.get());
        if (std::string problem = drawingProblem(canvas.get()); !problem.empty()) {
            return problem;
        }
    }
    return finish(document.get());
}

}  // namespace

std::string writeDocument(DocumentFormat format, const DocumentPage& page, DocumentSink sink,
                          const std::function<void(DrawSurface&)>& draw) {
    if (page.width <= 0 || page.height <= 0) {
        return "the page has no area";
    }
    if (page.width > maxRecordSide || page.height > maxRecordSide) {
        return "the page is more than " + std::to_string(maxRecordSide) + " pixels a side";
    }
    if (!std::isfinite(page.millimetresPerPixel) || page.millimetresPerPixel <= 0.0) {
        return "the size of a pixel on the page is not a positive number";
    }
    VectorSurface drawing(page.width, page.height);
    draw(drawing);
    if (drawing.failed()) {
        return "drawing the page: out of memory";
    }
    return format == DocumentFormat::Svg ? writeSvg(page, sink, drawing) : writePrinted(format, page, sink, drawing);
}

}  // namespace barcode
