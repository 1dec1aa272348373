#pragma once

#include <optional>
#include <string>

#include "label/LabelPlan.h"

namespace barcode {

// The parts of a label beyond its main symbol: an EAN/UPC add-on typed after "+" or
// given as a request field, and a book, serial or music number entered as printed.

// What the main symbol is made of once the add-on or book number is taken off.
struct TypedAddOn {
    std::string main;
};

// Takes the add-on (and book number) of request into plan: its symbol and gap, the
// line above the symbol, and their problems. Nothing when a problem leaves no main text
// to encode (a wrong book number).
[[nodiscard]] std::optional<TypedAddOn> enterAddOn(LabelPlan& plan, const LabelRequest& request);

// Whether plan's drawing is more than its symbology's own: an add-on or a line above.
[[nodiscard]] bool hasExtendedDrawing(const LabelPlan& plan) noexcept;

// Widens the main symbol's planned drawing by the gap, the add-on and its quiet zone
// (at the module width asked for, or the one the requested size gives) and heightens it
// by the line above the symbol.
void extendDrawing(LabelPlan& plan, const SizeRequest& size);

// The planned drawing as it was before extendDrawing heightened it by the line above.
[[nodiscard]] PlannedDrawing withoutLineBand(const LabelPlan& plan) noexcept;

// The quiet zones beside an extended drawing: the symbology's on the left, the add-on's
// 5 modules on the right, or modules on both sides when given.
[[nodiscard]] QuietZonePixels extendedQuietZonePixels(const LabelPlan& plan, std::optional<std::int32_t> modules);

// Paints the main symbol, its add-on and the line above in plan.drawingRect.
void paintExtendedDrawing(const LabelPlan& plan, DrawSurface& surface);

// What a painter of an extended drawing sized elsewhere (a vector page) needs: the
// symbology and its text as planned, the add-on's digits and gap, the line above.
struct ExtendedDrawing {
    std::int32_t symbology = 0;
    std::string text;
    std::string addOn;  // empty: none
    std::int32_t addOnGap = 0;
    std::string line;   // empty: none
    Rect drawingRect;
    std::int32_t moduleWidth = 0;
    ColorRef barColor = 0x000000;
};

// Paints drawing as paintExtendedDrawing paints the plan it came from; nothing when its
// text makes no symbol.
void paintExtendedDrawing(const ExtendedDrawing& drawing, DrawSurface& surface);

[[nodiscard]] std::string describeAddOnLabelProblem(const std::string& symbologyName, const LabelProblem& problem);

}  // namespace barcode
