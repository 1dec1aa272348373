/*
 * Times PNG encoding by itself: a label is rendered once, then encoded into memory again and
 * again. One family of benchmarks encodes each label of a small table with the default
 * compression; the other encodes only the first label under many compression settings. Both run
 * through benchmarkPng, which takes the file size and two header fields from the last PNG for its
 * counters. Closures refer to labels in the static table but copy their settings, whose vector is
 * gone once registration ends.
 */
#include "PngBenchmarks.h"

#include <array>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "SymbolCases.h"
#include "label/SymbolImage.h"
#include "label/SymbolLayout.h"
#include "catalogue/Symbology.h"
#include "output/PngWriter.h"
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

// The first entry is also the label on which the compression settings are compared, so putting
// another one in front changes what those benchmarks measure.
const std::vector<PngCase>& pngCases() {
    static const std::vector<PngCase> cases = {
        {"EAN-13 black on white", Symbology::Ean13, 0x000000, 0xFFFFFF, false},
        {"Code 39 black on white", Symbology::Code39, 0x000000, 0xFFFFFF, false},
        {"EAN-13 coloured", Symbology::Ean13, 0x2010C0, 0xD0E0F0, false},
        {"EAN-13 transparent", Symbology::Ean13, 0x000000, 0xFFFFFF, true},
    };
    return cases;
}

// zlib's settings on the first label, by which the default was chosen: every filter,
// strategy and level, then the default's window and memory level changed one at a time.
std::vector<PngCompression> settingsCompared() {
    // The list comes to 45 settings: 3 filters x 3 strategies x 4 levels = 36, then 3 window sizes
    // and 6 memory levels.
    std::vector<PngCompression> settings;
    for (const PngRowFilter filter : {PngRowFilter::None, PngRowFilter::Up, PngRowFilter::UpOnRepeats}) {
        for (const DeflateStrategy strategy :
             {DeflateStrategy::Default, DeflateStrategy::Filtered, DeflateStrategy::RunLength}) {
            for (const int level : {1, 3, 6, 9}) {
                // Window and memory level are not given, so they keep the defaults of
                // PngCompression.
                settings.push_back({filter, strategy, level});
            }
        }
    }
    // The window is 2 to the power of windowBits: 10, 12 and 14 stand for 1, 4 and 16 KiB.
    for (const int windowBits : {10, 12, 14}) {
        PngCompression setting;
        setting.windowBits = windowBits;
        settings.push_back(setting);
    }
    // zlib takes memory levels 1 to 9, so both ends of the range are included.
    for (const int memoryLevel : {1, 3, 4, 6, 8, 9}) {
        PngCompression setting;
        setting.memoryLevel = memoryLevel;
        settings.push_back(setting);
    }
    return settings;
}

std::string nameOf(const PngCompression& compression) {
    // Both name arrays are indexed by enum value, so they must follow the order of the enumerators
    // and grow with them.
    constexpr std::array<const char*, 3> filters = {"none", "up", "up-on-repeats"};
    constexpr std::array<const char*, 3> strategies = {"default", "filtered", "rle"};
    // All five fields go into the name, so settings that differ in any one of them stay
    // distinguishable. No filter, run-length strategy, level 3, window 12 and memory level 8 give
    // "none rle 3 w12 m8".
    return std::string(filters[static_cast<std::size_t>(compression.filter)]) + " " +
           strategies[static_cast<std::size_t>(compression.strategy)] + " " + std::to_string(compression.level) +
           " w" + std::to_string(compression.windowBits) + " m" + std::to_string(compression.memoryLevel);
}

// IHDR is the first chunk: its bit depth and colour type are bytes 24 and 25 of a file.
constexpr std::size_t bitDepthOffset = 24;
// Before the bit depth come the signature (8 bytes), the chunk's length and type (4 each) and the
// image's width and height (4 each), 24 in all; the colour type is the next byte.
constexpr std::size_t colourTypeOffset = 25;

void benchmarkPng(benchmark::State& state, const PngCase& label, const PngCompression& compression) {
    const auto symbology = static_cast<std::int32_t>(label.symbology);
    std::string text;
    BarcodeRenderer renderer;
    // The text has to be filled in before the request is built, since both the request and its
    // drawing size are made from it.
    renderer.defaultText(text, symbology);
    const SymbolRequest request{symbology,       text,           defaultDrawingSize(symbology, text), 0,
                                label.barColor, label.backColor, label.transparent};
    RenderedSymbol rendered = renderSymbol(renderer, request);
    MemorySink memory;
    for (auto _ : state) {
        // Emptied each time so that the sink holds exactly one PNG; otherwise the byte count below
        // would add up all iterations.
        memory.clear();
        if (!writePng(memory, rendered.image.view(), {}, compression)) {
            state.SkipWithError("PNG encoding failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["width"] = rendered.image.width();
    state.counters["height"] = rendered.image.height();
    state.counters["bytes"] = static_cast<double>(memory.bytes().size());
    // The buffer still holds the last iteration's complete file here, because a failed encoding
    // returns earlier.
    state.counters["bit_depth"] = memory.bytes()[bitDepthOffset];
    state.counters["colour_type"] = memory.bytes()[colourTypeOffset];
}

}  // namespace

void registerPngBenchmarks() {
    for (const PngCase& label : pngCases()) {
        // The "m:3" is fixed text in the name; the size really drawn comes from
        // defaultDrawingSize, so the two must be kept in step.
        benchmark::RegisterBenchmark(("png/" + label.name + "/m:3").c_str(),
                                     [&label](benchmark::State& state) { benchmarkPng(state, label, {}); });
    }
    const PngCase& first = pngCases().front();
    for (const PngCompression& compression : settingsCompared()) {
        benchmark::RegisterBenchmark(("pngsetting/" + nameOf(compression) + "/m:3").c_str(),
                                     [&first, compression](benchmark::State& state) {
                                         benchmarkPng(state, first, compression);
                                     });
    }
}

}  // namespace barcode::bench
