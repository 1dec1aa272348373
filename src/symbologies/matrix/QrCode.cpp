#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "catalogue/SymbologyRecord.h"
#include "platform/QrMatrix.h"
#include "renderer/BarcodeRenderer.h"
#include "symbologies/matrix/QrCodeOptions.h"
#include "symbologies/matrix/Utf8Text.h"
#include "symbologies/Encoders.h"

namespace barcode {
namespace {

const SymbologyRecord& qrRecord() noexcept { return symbologyRecord(Symbology::QrCode); }

// The character set header that makes readers show UTF-8 as typed.
constexpr std::uint32_t utf8Eci = 26;

QrEncoding encodingFor(std::string_view text, const QrCodeOptions& options) noexcept {
    QrEncoding encoding;
    encoding.level = options.level;
    if (isUtf8BeyondAscii(text)) {
        encoding.eci = utf8Eci;
    }
    return encoding;
}

// The matrix of text, or nothing when no QR Code holds it. The length is judged first,
// so that a text of megabytes never reaches the encoder.
std::optional<QrMatrix> matrixFor(std::string_view text, const QrEncoding& encoding) noexcept {
    if (!qrRecord().capacity.holds(text.size())) {
        return std::nullopt;
    }
    return encodeQrMatrix(text, encoding);
}

std::optional<QrMatrix> matrixFor(std::string_view text) noexcept { return matrixFor(text, encodingFor(text, {})); }

// Where the modules go: the symbol with its quiet zone, at the largest whole number of
// pixels per module (square modules) that fits the area, centred in it.
struct QrLayout {
    std::int64_t module = 0;
    std::int64_t left = 0;  // of the symbol's first module, the quiet zone passed
    std::int64_t top = 0;
};

// A grid of columns x rows modules.
struct GridSize {
    std::int32_t columns = 0;
    std::int32_t rows = 0;
};

std::optional<QrLayout> layoutFor(const Rect& area, GridSize grid, std::int32_t quietZone) noexcept {
    const std::int64_t width = std::int64_t{area.right} - area.left;
    const std::int64_t height = std::int64_t{area.bottom} - area.top;
    constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
    if (width > int32Max || height > int32Max) {
        return std::nullopt;
    }
    const std::int64_t across = grid.columns + std::int64_t{2} * quietZone;
    const std::int64_t down = grid.rows + std::int64_t{2} * quietZone;
    const std::int64_t module = std::min(width / across, height / down);
    if (module < 1) {
        return std::nullopt;
    }
    return QrLayout{module, area.left + (width - across * module) / 2 + quietZone * module,
                    area.top + (height - down * module) / 2 + quietZone * module};
}

}  // namespace

std::optional<EncodedSymbol> encodeQrCode(std::string_view text, const QrCodeOptions& options) {
    const std::optional<QrMatrix> matrix = matrixFor(text, encodingFor(text, options));
    if (!matrix) {
        return std::nullopt;
    }
    EncodedSymbol encoded;
    encoded.modules.reserve(matrix->dark.size());
    for (const std::uint8_t dark : matrix->dark) {
        encoded.modules.push_back(dark != 0 ? '1' : '0');
    }
    encoded.rows = matrix->size;
    encoded.data = text;
    encoded.writtenBackText = text;
    return encoded;
}

std::optional<EncodedSymbol> encodeQrCode(std::string_view text) { return encodeQrCode(text, QrCodeOptions{}); }

namespace {

// Each run of dark modules in a row is one fill. Rows alike give fills alike, which the
// surface turns into copies of the first.
template <class IsDark>
void fillDarkRuns(DrawSurface& surface, const QrLayout& layout, GridSize grid, ColorRef color, IsDark&& isDark) {
    // Every module lies inside the area, whose extent fits 32 bits.
    const auto m = static_cast<std::int32_t>(layout.module);
    for (std::int32_t row = 0; row < grid.rows; ++row) {
        const auto y = static_cast<std::int32_t>(layout.top + row * layout.module);
        std::int32_t column = 0;
        while (column < grid.columns) {
            if (!isDark(row, column)) {
                ++column;
                continue;
            }
            const std::int32_t runStart = column;
            while (column < grid.columns && isDark(row, column)) {
                ++column;
            }
            const auto x = static_cast<std::int32_t>(layout.left + runStart * layout.module);
            surface.fillRect(x, y, (column - runStart) * m, m, color);
        }
    }
}

// With a reduction every dark area's outline moves inward, reduction / 2 pixels on the
// left and top and the rest on the right and bottom, and neighbours stay joined. Each
// module is cut into a grid of 3 x 3 cells: the centre stays dark, an edge cell where
// the neighbour beyond it is dark, a corner cell where the three neighbours around it
// are; every cell lies within the module, which is wider than the reduction.
template <class IsDark>
void fillReducedAreas(DrawSurface& surface, const QrLayout& layout, GridSize grid, ColorRef color,
                      std::int32_t reduction, IsDark&& isDark) {
    const auto m = static_cast<std::int32_t>(layout.module);
    const std::int32_t before = reduction / 2;
    const std::array<std::int32_t, 3> starts{0, before, m - (reduction - before)};
    const std::array<std::int32_t, 3> sizes{before, m - reduction, reduction - before};
    const auto darkAt = [&](std::int32_t row, std::int32_t column) {
        return row >= 0 && column >= 0 && row < grid.rows && column < grid.columns && isDark(row, column);
    };
    for (std::int32_t row = 0; row < grid.rows; ++row) {
        for (std::int32_t column = 0; column < grid.columns; ++column) {
            if (!isDark(row, column)) {
                continue;
            }
            const auto x = static_cast<std::int32_t>(layout.left + column * layout.module);
            const auto y = static_cast<std::int32_t>(layout.top + row * layout.module);
            for (std::int32_t down = 0; down < 3; ++down) {
                for (std::int32_t across = 0; across < 3; ++across) {
                    // Offsets -1, 0, 1 toward the neighbours this cell touches.
                    const std::int32_t dy = down - 1;
                    const std::int32_t dx = across - 1;
                    const bool kept = darkAt(row + dy, column) && darkAt(row, column + dx) &&
                                      darkAt(row + dy, column + dx);
                    if (kept && sizes[static_cast<std::size_t>(across)] > 0 &&
                        sizes[static_cast<std::size_t>(down)] > 0) {
                        surface.fillRect(x + starts[static_cast<std::size_t>(across)],
                                         y + starts[static_cast<std::size_t>(down)],
                                         sizes[static_cast<std::size_t>(across)],
                                         sizes[static_cast<std::size_t>(down)], color);
                    }
                }
            }
        }
    }
}

}  // namespace

void paintMatrixSymbol(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                       std::int32_t quietZoneModules, std::int32_t barReduction) {
    const std::size_t rows = static_cast<std::size_t>(symbol.rows > 0 ? symbol.rows : 0);
    if (rows == 0 || symbol.modules.empty() || symbol.modules.size() % rows != 0 ||
        symbol.modules.size() / rows > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return;
    }
    const std::size_t columns = symbol.modules.size() / rows;
    const GridSize grid{static_cast<std::int32_t>(columns), symbol.rows};
    const std::optional<QrLayout> layout = layoutFor(area, grid, quietZoneModules);
    if (!layout) {
        return;
    }
    const std::string_view modules = symbol.modules;
    const auto isDark = [&](std::int32_t row, std::int32_t column) {
        return modules[static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(column)] == '1';
    };
    if (barReduction > 0 && barReduction < layout->module) {
        fillReducedAreas(surface, *layout, grid, barColor, barReduction, isDark);
    } else {
        fillDarkRuns(surface, *layout, grid, barColor, isDark);
    }
}

// A matrix symbol prints no text.
PaintFit paintQrCode(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                     const PaintStyle& style) {
    paintMatrixSymbol(surface, area, barColor, symbol, qrRecord().drawnMarginModules, style.barReduction);
    return {true, 0};
}

// The matrix straight from the encoder: a draw needs no module string.
void BarcodeRenderer::drawQrCode() {
    const std::optional<QrMatrix> matrix = matrixFor(settings.text);
    if (!matrix) {
        return;
    }
    const GridSize grid{matrix->size, matrix->size};
    const std::optional<QrLayout> layout = layoutFor(area, grid, qrRecord().drawnMarginModules);
    if (!layout) {
        return;
    }
    fillDarkRuns(*surface, *layout, grid, settings.barColor,
                 [&](std::int32_t row, std::int32_t column) { return matrix->isDark(row, column); });
}

}  // namespace barcode
