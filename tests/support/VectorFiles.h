#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace barcode::testing {

// A fill of one axis-aligned rectangle in a vector document, in millimetres from the
// page's top-left corner, y growing downward. color is 0xRRGGBB.
struct FilledBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    std::uint32_t color = 0;

    [[nodiscard]] double width() const noexcept { return right - left; }
};

// What a document paints, as far as the tests need to see it.
struct DocumentShapes {
    double pageWidth = 0.0;  // millimetres
    double pageHeight = 0.0;
    std::vector<FilledBox> boxes;
    int curvedFills = 0;  // fills of paths with curves, such as glyph outlines
    int images = 0;       // raster images, which cairo falls back to for what it cannot draw
};

// The shapes of an SVG file whose page size is given in millimetres, its view box
// scaling its units onto that size. nullopt when the size is not in millimetres or the
// file moves shapes by transforms or uses of definitions.
[[nodiscard]] std::optional<DocumentShapes> svgShapes(const std::string& svg);

// The shapes of a one-page PDF file, found by running its content stream and the form
// objects it draws, inflating compressed streams. nullopt when no page is found.
[[nodiscard]] std::optional<DocumentShapes> pdfShapes(const std::string& pdf);

// How the bars of one colour lie on a grid of modules.
struct ModuleGrid {
    int bars = 0;
    double narrowest = 0.0;      // the narrowest bar, millimetres
    double worstDeviation = 0.0;  // the furthest any bar's edge lies from the grid
};

// The bars of barColor on a grid of xDimension millimetres from the first bar's left
// edge: every bar is a whole number of modules wide and starts on a module boundary.
[[nodiscard]] ModuleGrid moduleGrid(const std::vector<FilledBox>& boxes, std::uint32_t barColor,
                                    double xDimension);

[[nodiscard]] std::string readWholeFile(const std::filesystem::path& file);

}  // namespace barcode::testing
