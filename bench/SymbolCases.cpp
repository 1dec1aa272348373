#include "SymbolCases.h"

#include "SymbolLayout.h"
#include "renderer/BarcodeRenderer.h"
#include "catalogue/Symbology.h"

namespace barcode::bench {

const std::vector<SymbolCase>& symbolCases() {
    static const std::vector<SymbolCase> cases = [] {
        const BarcodeRenderer catalogue;
        std::vector<SymbolCase> made;
        for (std::int32_t symbology = 0; symbology <= static_cast<std::int32_t>(Symbology::PrefixedEan13);
             ++symbology) {
            SymbolCase symbol{symbology, {}, {}};
            catalogue.symbologyName(symbol.name, symbology);
            catalogue.defaultText(symbol.text, symbology);
            made.push_back(std::move(symbol));
        }
        return made;
    }();
    return cases;
}

ImageSize imageSize(std::int32_t symbology, std::size_t textLength, std::int32_t moduleWidth) noexcept {
    const DrawingSize drawing = drawingSizeForModule(symbology, textLength, moduleWidth);
    return {static_cast<std::int32_t>(drawing.width), heightModules * moduleWidth};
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
