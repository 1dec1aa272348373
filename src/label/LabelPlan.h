#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/EncodedSymbol.h"
#include "gs1/ElementString.h"
#include "label/PrintSize.h"
#include "label/SymbolLayout.h"
#include "surface/raster/ImageTurn.h"
#include "surface/DrawSurface.h"
#include "surface/Geometry.h"
#include "symbologies/Encoders.h"
#include "symbologies/eanupc/AddOn.h"
#include "symbologies/eanupc/BookNumbers.h"
#include "symbologies/PaintStyle.h"

namespace barcode {

// One label as a user asks for it: the text as typed, its size, its background.
struct LabelRequest {
    std::int32_t symbology = 0;
    std::string text;
    SizeRequest size;
    std::optional<std::int32_t> quietZoneModules;  // none: the symbology's own zones
    std::int32_t margin = 0;
    ColorRef barColor = 0x000000;
    ColorRef backColor = 0xFFFFFF;
    bool transparent = false;
    SymbolOptions options;  // how the symbol is encoded beyond its text
    // EAN-13, UPC-A and UPC-E add-ons: 2 or 5 digits beside the symbol, when the text
    // carries none after "+", and the modules between the two (default by symbology).
    std::string addOn;
    std::optional<std::int32_t> addOnGap;
    // The text is a book, serial or music number as printed, drawn as the EAN-13 it
    // stands for; the symbology is then EAN-13's.
    std::optional<eanupc::BookNumberType> bookNumber;
    std::string issnVariant = "00";
    bool bookNumberLine = false;  // the number as typed printed above the symbol
    // How the symbol is laid out beyond its drawing; the defaults draw the fixed drawing.
    TextPlacement textPlacement = TextPlacement::Below;
    std::optional<Length> textSize;      // height of the text's character cell; none: the layout's
    std::string fontFace{barcode::fontFace};  // a fontconfig pattern
    bool startStopText = true;           // Code 39 prints its "*" start and stop
    std::optional<Length> barReduction;  // how much narrower every dark element is drawn
    Rotation rotation = Rotation::None;  // of the whole image, margins and quiet zones with it
};

enum class LabelProblemKind {
    CheckDigitMismatch,  // a complete number whose check digit is not its data's: given, expected
    WrongLength,         // expectedLength, actualLength
    BadCharacter,        // a character outside the symbology's set: byte, position
    FillerCharacter,     // a character the symbol carries as its filler: byte, position
    MissingPrefix,       // the fixed prefix is not there
    AddOn,               // the add-on is not 2 or 5 digits: addOn
    StartStopInside,     // a Code 39 "*" where readers stop: position
    UpcENumberSystem,    // a UPC-E number system readers refuse: byte
    NoSymbol,            // no symbol holds a text of actualLength bytes
    XDimensionTooLarge,  // the X dimension is beyond 32-bit pixels at the resolution
    HeightTooLarge,      // the height is beyond 32-bit pixels at the resolution
    ImageTooLarge,       // image: the label's image exceeds the draw bound
    AddOnNotTaken,       // an add-on for a symbology that has none
    AddOnGap,            // the gap of actualLength modules is outside 7 to 12
    BookNumber,          // the book, serial or music number is wrong: bookNumber
    TextTooLarge,          // the text size asked (actualLength pixels) beyond the room (expectedLength)
    BarReductionTooLarge,  // a reduction of actualLength pixels removes modules of expectedLength
    LayoutNotDrawn,        // layout options for a symbology whose painter draws only its own layout, or
                           // text above for one whose text stands elsewhere or that prints none
    Gs1Element,          // a GS1 element breaks a rule of the dictionary: position, detail
    Itf14Data,           // no GTIN-14 of the text or no symbol of the options: position, detail
    Gs1MatrixElement,    // a GS1 element string for a matrix symbol fails a check: gs1
};

// Whether a problem is one of the layout options the label cannot draw, rather than of
// its text or size.
[[nodiscard]] constexpr bool isLayoutProblem(LabelProblemKind kind) noexcept {
    return kind == LabelProblemKind::TextTooLarge || kind == LabelProblemKind::BarReductionTooLarge ||
           kind == LabelProblemKind::LayoutNotDrawn;
}

// How a problem stands in the way of drawing.
enum class ProblemWeight {
    Blocking,     // nothing can be drawn
    ChangesData,  // the symbol would carry other data than was typed
    ScanWarning,  // the symbol is drawn as typed but readers refuse it
};

struct LabelProblem {
    LabelProblemKind kind{};
    ProblemWeight weight{};
    std::size_t position = 0;  // 1-based, in the text as typed; 0 where none applies
    std::size_t expectedLength = 0;
    std::size_t actualLength = 0;
    unsigned char byte = 0;
    char given = 0;
    char expected = 0;
    DrawingSize image;
    std::optional<eanupc::AddOnProblem> addOn;
    std::optional<eanupc::BookNumberProblem> bookNumber;
    std::string detail;  // the component's own sentence, for the kinds that carry one
    std::optional<gs1::Problem> gs1;  // the check an element string fails, its AI, position and rule

    friend bool operator==(const LabelProblem&, const LabelProblem&) = default;
};

// Everything one label needs, worked out once: what is encoded and how, where it goes,
// how large the image is, what its module measures and what is wrong with it.
struct LabelPlan {
    std::int32_t symbology = 0;
    std::string text;                    // what the encoder was given: separators and check digit off
    std::optional<EncodedSymbol> symbol;  // none when the text makes no symbol
    PlannedDrawing drawing;
    QuietZonePixels quietZones;
    std::optional<std::int32_t> quietZoneModules;  // as requested
    std::int32_t margin = 0;
    Rect drawingRect;  // where the drawing stands in the image
    DrawingSize image;
    ColorRef barColor = 0x000000;
    ColorRef backColor = 0xFFFFFF;
    bool transparent = false;
    std::optional<double> dotsPerInch;            // the resolution the image is meant for
    std::optional<double> xDimension;             // millimetres one module measures, when a resolution is known
    std::optional<double> magnification;          // against the nominal EAN/UPC X dimension
    std::optional<double> millimetresPerPixel;    // of a vector page
    std::vector<LabelProblem> problems;           // in the order found
    std::optional<EncodedSymbol> addOn;           // drawn addOnGap modules right of the symbol
    std::int32_t addOnGap = 0;
    std::string bookNumberLine;                   // printed above the symbol when not empty
    TextPlacement textPlacement = TextPlacement::Below;
    std::optional<std::int32_t> textHeight;       // pixels
    std::string fontFace{barcode::fontFace};
    bool startStopText = true;
    std::int32_t barReduction = 0;                // pixels
    Rotation rotation = Rotation::None;

    // Whether the image can be made at all; problems of data or scanning aside.
    [[nodiscard]] bool paintable() const noexcept;
    // The first problem of the given weight, or null.
    [[nodiscard]] const LabelProblem* firstOf(ProblemWeight weight) const noexcept;
    // The style the painter draws with; it refers to this plan's font face.
    [[nodiscard]] PaintStyle paintStyle() const noexcept;
    // The image as written: plan.image, its sides swapped by a quarter turn.
    [[nodiscard]] DrawingSize turnedImage() const noexcept;
};

// The plan of request, its text encoded once by the symbology's encoder.
[[nodiscard]] LabelPlan planLabel(const LabelRequest& request);
// The same with encode in the encoder's place, which a caller can watch.
[[nodiscard]] LabelPlan planLabel(const LabelRequest& request, Encoder encode);

// The plan of a vector page of the label raster planned: a module of vectorModuleWidth
// surface pixels that measures the raster's X dimension, the margin scaled alike, and
// millimetresPerPixel set. The symbol is raster's, not encoded again.
[[nodiscard]] LabelPlan vectorPlan(const LabelRequest& request, const LabelPlan& raster);

// Paints the label onto surface, which is plan.image large: background (unless
// transparent), then the drawing in its rectangle. Nothing is encoded again.
void paintLabel(const LabelPlan& plan, DrawSurface& surface);

// One line for a user, e.g. "check digit 2 does not match, expected 1 for 400638133393".
[[nodiscard]] std::string describeLabelProblem(const LabelPlan& plan, const LabelProblem& problem);

}  // namespace barcode
