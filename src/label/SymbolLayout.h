#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/EncodedSymbol.h"
#include "label/PrintSize.h"

namespace barcode {

// A drawing size in 64 bits, so that the size a very long text asks for can be judged
// before anything is allocated.
struct DrawingSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    friend bool operator==(const DrawingSize&, const DrawingSize&) = default;
};

// The size the renderer enlarges a requested drawing to for a text of textLength
// characters: at least one pixel per module, and a height that keeps the human-readable
// characters below the bars. The tool sizes its image by it so that nothing is cut off.
[[nodiscard]] DrawingSize enlargedToMinimum(std::int32_t symbology, std::size_t textLength,
                                            DrawingSize requested) noexcept;

// enlargedToMinimum, and for a square symbol at least one pixel per module of the
// symbol its text makes (with its quiet zone), which the renderer does not enlarge to.
[[nodiscard]] DrawingSize enlargedToFit(std::int32_t symbology, std::string_view text, DrawingSize requested);
// The same for the symbol encoded already from a text of textLength characters.
[[nodiscard]] DrawingSize enlargedToFit(std::int32_t symbology, std::size_t textLength, const EncodedSymbol& encoded,
                                        DrawingSize requested) noexcept;

// A size that reads well: the symbology's preferred module width (three pixels for the
// linear symbologies, four for QR Code), and bars tall enough for a hand-held scanner,
// never lower than the renderer's minimum for that width.
[[nodiscard]] DrawingSize defaultDrawingSize(std::int32_t symbology, std::string_view text);

// The size of a drawing with the given module width, as the renderer draws it; 0 × 0
// when there is nothing to draw.
[[nodiscard]] DrawingSize drawingSizeForModule(std::int32_t symbology, std::string_view text,
                                               std::int32_t moduleWidth);
[[nodiscard]] DrawingSize drawingSizeForModule(std::int32_t symbology, std::size_t textLength,
                                               const EncodedSymbol& encoded, std::int32_t moduleWidth) noexcept;

// Empty when the symbology's symbol holds a text of this length; otherwise a one-line
// reason, such as a text too long for any QR Code.
[[nodiscard]] std::string textLengthProblem(std::int32_t symbology, std::size_t textLength);

// Background beside the drawing, in pixels, left and right.
struct QuietZonePixels {
    std::int64_t left = 0;
    std::int64_t right = 0;

    friend bool operator==(const QuietZonePixels&, const QuietZonePixels&) = default;
};

// The EAN/UPC symbologies, whose X dimension has a nominal size to magnify.
[[nodiscard]] bool hasNominalXDimension(std::int32_t symbology) noexcept;

// How large the user asked the drawing to be: --size in pixels, or a module width from
// an X dimension and a height, in pixels or millimetres.
struct SizeRequest {
    std::optional<DrawingSize> size;
    std::optional<double> xDimension;  // millimetres
    std::optional<Length> height;
    std::optional<double> dotsPerInch;

    // The resolution lengths in millimetres are drawn at, and the one a PNG states:
    // the given one, else the default when anything is in millimetres; none otherwise.
    [[nodiscard]] std::optional<double> resolution() const noexcept;
};

enum class DrawingProblem {
    None,
    NoSymbol,            // the symbology draws no symbol of the text
    XDimensionTooLarge,  // beyond 32-bit pixels at the resolution
    HeightTooLarge,
};

struct PlannedDrawing {
    DrawingSize requested;  // before the renderer's minimum
    DrawingSize drawing;
    std::int32_t moduleWidth = 0;  // the pixels the renderer gives one module
    std::int64_t symbolModules = 0;  // the bars' row, from the first bar to the last
    // Pixel modules of one X dimension: 2 where the symbol counts half narrow elements.
    std::int32_t unitsPerModule = 1;
    std::string problem;           // empty unless the request cannot be drawn
    DrawingProblem problemKind = DrawingProblem::None;

    [[nodiscard]] bool ok() const noexcept { return problem.empty(); }
};

// The drawing of text: at --size, enlarged as the renderer would (a square symbol to one
// pixel per module); else the width the symbol spans at the module width of the X
// dimension (the symbology's preferred one without) and the height asked for, or one
// that reads well and needs no enlarging (a square symbol's own). Encodes text, so it
// may throw std::bad_alloc.
[[nodiscard]] PlannedDrawing planDrawing(std::int32_t symbology, std::string_view text, const SizeRequest& request);
// The same for the symbol encoded already from a text of textLength characters.
[[nodiscard]] PlannedDrawing planDrawing(std::int32_t symbology, std::size_t textLength, const EncodedSymbol& encoded,
                                         const SizeRequest& request);

// What completes the quiet zones on either side of the bars of plan, counted in modules
// from the bars: the record's zones (or modules on both sides when given), less the
// background the drawing itself leaves there.
[[nodiscard]] QuietZonePixels quietZonePixels(std::int32_t symbology, const PlannedDrawing& plan,
                                              std::optional<std::int32_t> modules = std::nullopt) noexcept;

// A vector document draws at this many surface pixels per module and scales the whole
// page, so that a module is exactly one X dimension in the document's units.
inline constexpr std::int32_t vectorModuleWidth = 10;

// The request of a vector drawing of what planned shows in pixels: the same X dimension
// (the one asked for, else what the module width measures at the request's resolution
// or, without one, at screenDotsPerInch) at vectorModuleWidth pixels per module, the
// height as asked or as drawn, measured the same way.
// A page may take a finer grid of modulePixels a module instead.
[[nodiscard]] SizeRequest vectorRequest(const SizeRequest& raster, const PlannedDrawing& planned,
                                        std::int32_t modulePixels = vectorModuleWidth);

// pixels of an image at resolution raster.resolution() (or screenDotsPerInch) as pixels
// of the vector surface of vector.
[[nodiscard]] std::int64_t vectorPixels(std::int64_t pixels, const SizeRequest& raster, const SizeRequest& vector);

// What the tool says of the X dimension it drew: "X-dimension 0.339 mm (4 px at 300
// dpi)" for an image (pixels and dotsPerInch given), the millimetres alone for a vector
// document; for the EAN/UPC symbologies the magnification against the nominal 0.33 mm,
// and a warning when that lies outside what readers are built for.
struct XDimensionReport {
    std::string line;
    std::string warning;  // empty when there is nothing to warn of
};

[[nodiscard]] XDimensionReport describeXDimension(std::int32_t symbology, double millimetres,
                                                  std::optional<std::int32_t> pixels = std::nullopt,
                                                  double dotsPerInch = 0.0);

// A square symbol takes its modules from the shorter side, so a height below the width
// an X dimension asks for draws smaller modules than asked: a warning that names both
// X dimensions and the height, for an image of plan. Empty when the X dimension asked
// for was drawn, or none was asked for.
[[nodiscard]] std::string xDimensionNotKept(std::int32_t symbology, const SizeRequest& request,
                                            const PlannedDrawing& plan);

}  // namespace barcode
