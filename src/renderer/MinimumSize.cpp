#include "renderer/MinimumSize.h"

#include <algorithm>
#include <limits>

#include "catalogue/SymbologyRecord.h"
#include "renderer/BarcodeRenderer.h"

namespace barcode {
namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// For factors of at least 0: a product beyond 64 bits becomes the largest value, which
// no area can hold either.
constexpr std::int64_t saturatingProduct(std::int64_t a, std::int64_t b) noexcept {
    return b != 0 && a > kInt64Max / b ? kInt64Max : a * b;
}

// Modules across one row of the drawing: the encoded row and the margins the drawing
// leaves on both sides of it. A bearer frame stands outside the quiet zones, so a
// framed drawing carries both.
std::int64_t drawnRowModules(const SymbologyRecord& record, const EncodedSymbol& encoded) noexcept {
    const auto rowModules = static_cast<std::int64_t>(encoded.modules.size() / static_cast<std::size_t>(encoded.rows));
    const std::int64_t frame =
        encoded.bearers.style == BearerStyle::Frame
            ? record.quietZones.left + record.quietZones.right +
                  2 * std::int64_t{encoded.bearers.modules} * encoded.unitsPerModule
            : 0;
    return rowModules + 2 * std::int64_t{record.drawnMarginModules} + frame;
}

}  // namespace

std::optional<MinimumSize> minimumSize(std::int32_t symbology, std::size_t textLength) noexcept {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    if (record == nullptr || !record->minimumSize) {
        return std::nullopt;
    }
    // Any text longer than this already needs a width beyond 32 bits.
    const std::size_t length = std::min<std::size_t>(textLength, std::numeric_limits<std::int32_t>::max());
    return MinimumSize{record->minimumSize->width.modulesFor(length), record->minimumSize->heightFactor};
}

EnlargedSize enlargeToMinimum(std::int32_t symbology, std::size_t textLength, std::int64_t width,
                              std::int64_t height) noexcept {
    EnlargedSize size{width, height, false};
    const std::optional<MinimumSize> rule = minimumSize(symbology, textLength);
    if (!rule) {
        return size;
    }
    if (size.width < rule->width) {
        size.width = rule->width;
        size.enlarged = true;
    }
    // A negative minimum width (Symbology9 of an empty text) gives no positive height.
    const std::int64_t minimumHeight = rule->heightFactor * (size.width / rule->width);
    if (size.height < minimumHeight) {
        size.height = minimumHeight;
        size.enlarged = true;
    }
    return size;
}

std::optional<SymbolSize> symbolDrawingSize(std::int32_t symbology, std::string_view text, std::int32_t moduleWidth) {
    if (findSymbologyRecord(symbology) == nullptr || moduleWidth < 1) {
        return std::nullopt;
    }
    const std::optional<EncodedSymbol> encoded = BarcodeRenderer::encodedSymbol(symbology, text);
    if (!encoded) {
        return std::nullopt;
    }
    return symbolDrawingSize(symbology, text.size(), *encoded, moduleWidth);
}

std::optional<SymbolSize> symbolDrawingSize(std::int32_t symbology, std::size_t textLength,
                                            const EncodedSymbol& encoded, std::int32_t moduleWidth) noexcept {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    const std::optional<MinimumSize> rule = minimumSize(symbology, textLength);
    const bool square = record != nullptr && record->shape == DrawingShape::Square;
    if (record == nullptr || (!rule && !square) || moduleWidth < 1 || encoded.rows < 1 || encoded.modules.empty()) {
        return std::nullopt;
    }
    // A matrix symbol has no rule: its rows down and its columns across, square modules,
    // its quiet zone included both ways.
    if (square) {
        const std::int64_t down = std::int64_t{encoded.rows} + 2 * std::int64_t{record->drawnMarginModules};
        return SymbolSize{saturatingProduct(moduleWidth, drawnRowModules(*record, encoded)),
                          saturatingProduct(moduleWidth, down)};
    }
    const std::int64_t modules = std::max(rule->width, drawnRowModules(*record, encoded));
    const std::int64_t width = saturatingProduct(moduleWidth, modules);
    // The renderer enlarges the height to heightFactor pixels per pixel of the module
    // width the rule finds in the width; a rule whose minimum is not positive finds none,
    // and the encoder asks the same of the module width it draws at.
    const std::int64_t ruleModule = rule->width >= 1 ? width / rule->width : moduleWidth;
    return SymbolSize{width, saturatingProduct(rule->heightFactor, ruleModule)};
}

}  // namespace barcode
