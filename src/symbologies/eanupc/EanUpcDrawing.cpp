#include "symbologies/eanupc/EanUpcDrawing.h"

#include "symbologies/SelectedFont.h"
#include "symbologies/SymbolArea.h"
#include "catalogue/Characters.h"

namespace barcode::eanupc {
namespace {

constexpr std::int32_t kSymbolStartModule = 7;

bool isGuardModule(const EanUpcLayout& layout, std::int32_t module) noexcept {
    for (const GuardRange& guard : layout.guards) {
        if (module >= guard.first && module <= guard.last) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<EanUpcGeometry> eanUpcGeometry(const Rect& area, std::int32_t drawingModules) {
    const std::optional<SymbolArea> symbol = symbolArea(area, drawingModules);
    if (!symbol) {
        return std::nullopt;
    }
    const auto [width, height, m] = *symbol;
    const std::int64_t fontHeight = (45 * m) / 5;
    if (height < 2 * fontHeight) {
        return std::nullopt;
    }
    const std::int64_t offset = (width - drawingModules * m) / 2;
    const std::int64_t barTop = area.top + height / 10;
    const std::int64_t dataBarHeight = (9 * height) / 10 - 10 * m;
    // Every value lies within the area, so each fits in 32 bits.
    return EanUpcGeometry{
        .moduleWidth = static_cast<std::int32_t>(m),
        .fontHeight = static_cast<std::int32_t>(fontHeight),
        .fontWidth = static_cast<std::int32_t>(fontHeight / 2),
        .left = static_cast<std::int32_t>(area.left + (offset < 0 ? 0 : offset)),
        .barTop = static_cast<std::int32_t>(barTop),
        .dataBarHeight = static_cast<std::int32_t>(dataBarHeight),
        .guardBarHeight = static_cast<std::int32_t>(dataBarHeight + 5 * m),
        .textTop = static_cast<std::int32_t>(barTop + dataBarHeight),
    };
}

void drawEanUpcSymbol(DrawSurface& surface, ColorRef barColor, const EanUpcGeometry& geometry,
                      const EanUpcLayout& layout, const EncodedSymbol& symbol) {
    const std::string_view printed = symbol.printed;
    const std::string_view modules = symbol.modules;
    const std::int32_t m = geometry.moduleWidth;
    const SelectedFont font(surface, geometry.fontHeight, geometry.fontWidth, barColor);

    // Text goes first, so a long guard bar covers any text pixel it overlaps.
    for (std::size_t p = 0; p < printed.size() && p < layout.textModules.size(); ++p) {
        surface.drawText(geometry.left + layout.textModules[p] * m, geometry.textTop, printed.substr(p, 1));
    }

    std::int32_t x = geometry.left + kSymbolStartModule * m;
    for (std::size_t i = 0; i < modules.size(); ++i, x += m) {
        if (modules[i] == '1') {
            const bool guard = isGuardModule(layout, static_cast<std::int32_t>(i));
            surface.fillRect(x, geometry.barTop, m, guard ? geometry.guardBarHeight : geometry.dataBarHeight,
                             barColor);
        }
    }
}

void paintEanUpc(const EanUpcSymbol& symbol, DrawSurface& surface, const Rect& area, ColorRef barColor,
                 const EncodedSymbol& encoded) {
    const std::optional<EanUpcGeometry> geometry =
        eanUpcGeometry(area, static_cast<std::int32_t>(symbol.record.drawingModules.modulesFor(0)));
    if (geometry) {
        drawEanUpcSymbol(surface, barColor, *geometry, symbol.layout, encoded);
    }
}

char gs1CheckDigit(std::string_view digits) noexcept {
    int sum = 0;
    int weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += digitValue(*it) * weight;
        weight = 4 - weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace barcode::eanupc
