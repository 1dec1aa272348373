#include <algorithm>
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

}  // namespace

void paintMatrixSymbol(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                       std::int32_t quietZoneModules) {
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
    fillDarkRuns(surface, *layout, grid, barColor, [&](std::int32_t row, std::int32_t column) {
        return modules[static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(column)] == '1';
    });
}

// A matrix symbol prints no text, and its dark areas are not narrowed: the plan refuses
// a reduction for it.
PaintFit paintQrCode(DrawSurface& surface, const Rect& area, ColorRef barColor, const EncodedSymbol& symbol,
                     const PaintStyle&) {
    paintMatrixSymbol(surface, area, barColor, symbol, qrRecord().drawnMarginModules);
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
