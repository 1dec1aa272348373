#include "ReadBackBenchmarks.h"

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ReadBack.h"
#include "SymbolCases.h"
#include "label/SymbolImage.h"
#include "label/SymbolLayout.h"
#include "catalogue/Symbology.h"
#include "renderer/BarcodeRenderer.h"
#include "text/TextNumbering.h"

namespace barcode::bench {
namespace {

constexpr std::uint32_t seriesLabels = 1000;
// Distinct labels of the series, drawn before the clock starts and read in turn, so that
// no reading repeats the one before; two, so that they stay in the cache as the image
// the tool has just drawn does.
constexpr std::uint32_t drawnLabels = 2;

struct Label {
    RenderedSymbol symbol;
    EncodedSymbol encoded;
};

// The read-back of every label of a 1,000-label series at the tool's default size, as
// --verify does it after each draw; the module is loaded before the clock starts.
void benchmarkSeriesReadBack(benchmark::State& state, const SymbolCase& symbol) {
    BarcodeRenderer renderer;
    const DrawingSize drawing = defaultDrawingSize(symbol.symbology, symbol.text);
    std::vector<Label> labels;
    std::string text = symbol.text;
    for (std::uint32_t label = 0; label < drawnLabels; ++label) {
        if (label > 0) {
            text = incrementText(std::move(text), 1, symbol.symbology);
        }
        const SymbolRequest request{symbol.symbology, text, drawing, 0, 0x000000, 0xFFFFFF, false};
        RenderedSymbol rendered = renderSymbol(renderer, request);
        labels.push_back({std::move(rendered), renderer.encodedSymbol(symbol.symbology, text).value()});
    }
    ReadBackModule module({BARCODE_READBACK_MODULE});
    if (const ReadBackResult first = module.read(labels[0].symbol.image.view(), symbol.symbology, labels[0].encoded);
        !first) {
        state.SkipWithError(("read-back failed: " + first.reason).c_str());
        return;
    }
    for (auto _ : state) {
        for (std::uint32_t label = 0; label < seriesLabels; ++label) {
            Label& drawn = labels[label % drawnLabels];
            const ReadBackResult result = module.read(drawn.symbol.image.view(), symbol.symbology, drawn.encoded);
            if (!result) {
                state.SkipWithError(("read-back failed: " + result.reason).c_str());
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * seriesLabels);
    state.counters["labels"] = seriesLabels;
    state.counters["width"] = static_cast<double>(drawing.width);
    state.counters["height"] = static_cast<double>(drawing.height);
}

}  // namespace

void registerReadBackBenchmarks() {
    const SymbolCase& ean13 = symbolCases()[static_cast<std::size_t>(Symbology::Ean13)];
    benchmark::RegisterBenchmark(("readback/" + ean13.name + "/labels:" + std::to_string(seriesLabels)).c_str(),
                                 [&ean13](benchmark::State& state) { benchmarkSeriesReadBack(state, ean13); })
        ->Unit(benchmark::kMillisecond);
}

}  // namespace barcode::bench
