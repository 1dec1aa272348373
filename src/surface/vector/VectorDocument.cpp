#include "surface/vector/VectorDocument.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>

#include <cmath>

#include "surface/vector/CairoHandles.h"
#include "surface/vector/VectorSurface.h"

namespace barcode {
namespace {

constexpr double pointsPerMillimetre = 72.0 / 25.4;

// Document units per millimetre: SVG is written in millimetres, PDF and EPS in points.
double unitsPerMillimetre(DocumentFormat format) noexcept {
    return format == DocumentFormat::Svg ? 1.0 : pointsPerMillimetre;
}

CairoSurface documentSurface(DocumentFormat format, DocumentSink sink, double width, double height) noexcept {
    switch (format) {
        case DocumentFormat::Svg: {
            CairoSurface surface(cairo_svg_surface_create_for_stream(sink.write, sink.closure, width, height));
            cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_MM);
            return surface;
        }
        case DocumentFormat::Pdf: return CairoSurface(cairo_pdf_surface_create_for_stream(sink.write, sink.closure, width, height));
        case DocumentFormat::Eps: {
            CairoSurface surface(cairo_ps_surface_create_for_stream(sink.write, sink.closure, width, height));
            cairo_ps_surface_set_eps(surface.get(), 1);
            return surface;
        }
    }
    return nullptr;
}

std::string statusText(const char* doing, cairo_status_t status) {
    if (status == CAIRO_STATUS_WRITE_ERROR) {
        return std::string(doing) + ": the output did not take the document";
    }
    return std::string(doing) + ": " + cairo_status_to_string(status);
}

}  // namespace

std::string writeDocument(DocumentFormat format, const DocumentPage& page, DocumentSink sink,
                          const std::function<void(DrawSurface&)>& draw) {
    if (page.width <= 0 || page.height <= 0) {
        return "the page has no area";
    }
    if (!std::isfinite(page.millimetresPerPixel) || page.millimetresPerPixel <= 0.0) {
        return "the size of a pixel on the page is not a positive number";
    }
    const double unitsPerPixel = page.millimetresPerPixel * unitsPerMillimetre(format);
    const CairoSurface document =
        documentSurface(format, sink, page.width * unitsPerPixel, page.height * unitsPerPixel);
    if (!document) {
        return "unknown document format";
    }
    if (const cairo_status_t status = cairo_surface_status(document.get()); status != CAIRO_STATUS_SUCCESS) {
        return statusText("starting the document", status);
    }
    {
        VectorSurface surface(page.width, page.height);
        draw(surface);
        const CairoCanvas canvas(cairo_create(document.get()));
        cairo_scale(canvas.get(), unitsPerPixel, unitsPerPixel);
        surface.paint(canvas.get());
        if (const cairo_status_t status = cairo_status(canvas.get()); status != CAIRO_STATUS_SUCCESS) {
            return statusText("drawing the page", status);
        }
    }
    cairo_surface_finish(document.get());
    if (const cairo_status_t status = cairo_surface_status(document.get()); status != CAIRO_STATUS_SUCCESS) {
        return statusText("writing the document", status);
    }
    return {};
}

}  // namespace barcode
