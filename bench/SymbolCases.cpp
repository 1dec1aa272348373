/*
 * Supplies the symbol cases, image sizes, names and counters that the other benchmarks share, so
 * that results for different draws of one symbol can be lined up. Names and sample texts come from
 * the renderer's catalogue. The cases are function-local statics, built on first use and kept
 * until the program ends, which lets registered closures hold references to them.
 */
#include "SymbolCases.h"

#include "label/SymbolLayout.h"
#include "renderer/BarcodeRenderer.h"
#include "catalogue/Symbology.h"
#include "catalogue/SymbologyRecord.h"

namespace barcode::bench {

namespace {

SymbolCase catalogued(std::int32_t symbology) {
    const BarcodeRenderer catalogue;
    SymbolCase symbol{symbology, {}, {}};
    catalogue.symbologyName(symbol.name, symbology);
    catalogue.defaultText(symbol.text, symbology);
    return symbol;
}

}  // namespace

const std::vector<SymbolCase>& symbolCases() {
    static const std::vector<SymbolCase> cases = [] {
        std::vector<SymbolCase> made;
        // Starting at 0 without gaps makes each entry's index equal to its symbology, which
        // lookups by enum value depend on.
        for (std::int32_t symbology = 0; symbology <= static_cast<std::int32_t>(Symbology::PrefixedEan13);
             ++symbology) {
            made.push_back(catalogued(symbology));
        }
        return made;
    }();
    return cases;
}

const SymbolCase& qrCodeCase() {
    static const SymbolCase qrCode = catalogued(static_cast<std::int32_t>(Symbology::QrCode));
    return qrCode;
}

ImageSize imageSize(std::int32_t symbology, std::string_view text, std::int32_t moduleWidth) {
    const DrawingSize drawing = drawingSizeForModule(symbology, text, moduleWidth);
    const bool square = symbologyRecord(static_cast<Symbology>(symbology)).shape == DrawingShape::Square;
    // A linear symbol ignores the height of the drawing and takes 45 modules, so 90 pixels at
    // module width 2; a square one keeps its own height.
    return {static_cast<std::int32_t>(drawing.width),
            square ? static_cast<std::int32_t>(drawing.height) : heightModules * moduleWidth};
}

std::string caseName(const std::string& kind, const SymbolCase& symbol, std::int32_t moduleWidth) {
    return kind + "/" + symbol.name + "/m:" + std::to_string(moduleWidth);
}

void setImageCounters(benchmark::State& state, std::int32_t symbology, std::int32_t moduleWidth,
                      const ImageSize& size) {
    using benchmark::Counter;
    const auto pixels = static_cast<double>(size.pixels());
    state.SetItemsProcessed(state.iterations());
    state.counters["symbology"] = symbology;
    state.counters["module"] = moduleWidth;
    state.counters["width"] = size.width;
    state.counters["height"] = size.height;
    state.counters["pixels"] = pixels;
    // The inverse of a rate of pixels per nanosecond: nanoseconds per pixel.
    state.counters["ns_per_pixel"] = Counter(pixels * 1e-9, Counter::kIsIterationInvariantRate | Counter::kInvert);
}

}  // namespace barcode::bench
