#include "PngBenchmarks.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "PngWriter.h"
#include "SymbolCases.h"
#include "label/SymbolImage.h"
#include "label/SymbolLayout.h"
#include "catalogue/Symbology.h"
#include "renderer/BarcodeRenderer.h"

namespace barcode::bench {
namespace {

// A label as the tool draws it at its default size, three pixels per module.
struct PngCase {
    std::string name;
    Symbology symbology;
    ColorRef barColor;
    ColorRef backColor;
    bool transparent;
};

const std::vector<PngCase>& pngCases() {
    static const std::vector<PngCase> cases = {
        {"EAN-13 black on white", Symbology::Ean13, 0x000000, 0xFFFFFF, false},
        {"Code 39 black on white", Symbology::Code39, 0x000000, 0xFFFFFF, false},
        {"EAN-13 coloured", Symbology::Ean13, 0x2010C0, 0xD0E0F0, false},
        {"EAN-13 transparent", Symbology::Ean13, 0x000000, 0xFFFFFF, true},
    };
    return cases;
}

struct MemoryStream {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&data, &size);

    MemoryStream() = default;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    ~MemoryStream() {
        if (stream != nullptr) {
            std::fclose(stream);
        }
        std::free(data);
    }
};

// IHDR is the first chunk: its bit depth and colour type are bytes 24 and 25 of a file.
constexpr std::size_t bitDepthOffset = 24;
constexpr std::size_t colourTypeOffset = 25;

void benchmarkPng(benchmark::State& state, const PngCase& label) {
    const auto symbology = static_cast<std::int32_t>(label.symbology);
    std::string text;
    BarcodeRenderer renderer;
    renderer.defaultText(text, symbology);
    const SymbolRequest request{symbology,       text,           defaultDrawingSize(symbology, text), 0,
                                label.barColor, label.backColor, label.transparent};
    RenderedSymbol rendered = renderSymbol(renderer, request);
    MemoryStream memory;
    if (memory.stream == nullptr) {
        state.SkipWithError("cannot open a memory stream");
        return;
    }
    for (auto _ : state) {
        std::rewind(memory.stream);
        if (!writePng(memory.stream, rendered.image.view())) {
            state.SkipWithError("PNG encoding failed");
            return;
        }
    }
    const auto bytes = static_cast<std::size_t>(std::ftell(memory.stream));
    state.SetItemsProcessed(state.iterations());
    state.counters["width"] = rendered.image.width();
    state.counters["height"] = rendered.image.height();
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["bit_depth"] = static_cast<unsigned char>(memory.data[bitDepthOffset]);
    state.counters["colour_type"] = static_cast<unsigned char>(memory.data[colourTypeOffset]);
}

}  // namespace

void registerPngBenchmarks() {
    for (const PngCase& label : pngCases()) {
        benchmark::RegisterBenchmark(("png/" + label.name + "/m:3").c_str(),
                                     [&label](benchmark::State& state) { benchmarkPng(state, label); });
    }
}

}  // namespace barcode::bench
