#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

namespace barcode::bench {

// A symbology that draws a symbol, with its catalogue name and sample text.
struct SymbolCase {
    std::int32_t symbology = 0;
    std::string name;
    std::string text;
};

// Symbologies 0 to 6, in catalogue order.
[[nodiscard]] const std::vector<SymbolCase>& symbolCases();

// QR Code with its sample text.
[[nodiscard]] const SymbolCase& qrCodeCase();

// Module widths at which we, the peer and the floor are compared.
inline constexpr std::array<std::int32_t, 2> comparedModuleWidths = {2, 4};

// Every benchmarked linear image is this many modules high (EAN-13 at module width 2:
// 218 x 90); a QR Code image is square.
inline constexpr std::int32_t heightModules = 45;

struct ImageSize {
    std::int32_t width = 0;
    std::int32_t height = 0;

    [[nodiscard]] std::int64_t pixels() const noexcept { return std::int64_t{width} * height; }
};

// The drawing of text in symbology at moduleWidth pixels per module, quiet zones included.
[[nodiscard]] ImageSize imageSize(std::int32_t symbology, std::string_view text, std::int32_t moduleWidth);

// "<kind>/<symbology name>/m:<module width>", the names the table script groups by.
[[nodiscard]] std::string caseName(const std::string& kind, const SymbolCase& symbol, std::int32_t moduleWidth);

// Counters every image benchmark reports: what it drew and the cost per pixel. One
// iteration draws one image.
void setImageCounters(benchmark::State& state, std::int32_t symbology, std::int32_t moduleWidth,
                      const ImageSize& size);

}  // namespace barcode::bench
