/*
 * Times three things: the renderer's draw into a raster image, a fill-and-copy floor at the same
 * image size, and a numbered series that runs from text to encoded PNG. Registration only builds
 * names and closures; the measured functions run later, when the runner calls them. The closures
 * therefore copy loop values and keep references only to symbol cases, which live in static
 * tables. Each measured function does its set-up ahead of its state loop, where it is not timed.
 */
#include "DrawBenchmarks.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "SymbolCases.h"
#include "label/SymbolImage.h"
#include "label/SymbolLayout.h"
#include "renderer/BarcodeRenderer.h"
#include "catalogue/Symbology.h"
#include "output/PngWriter.h"
#include "platform/FileDescriptor.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"
#include "text/TextNumbering.h"

namespace barcode::bench {
namespace {

constexpr ColorRef barColor = 0x000000;
constexpr ColorRef backColor = 0xFFFFFF;

constexpr std::array<std::size_t, 8> code39Lengths = {1, 2, 5, 10, 20, 40, 70, 100};
// Held fixed while the text length varies, so that the growth over characters is not mixed with
// growth over module size.
constexpr std::int32_t growthModuleWidth = 2;
constexpr std::int32_t largestModuleWidth = 16;
constexpr std::uint32_t seriesLabels = 1000;

// Draws text into a host image of exactly the drawing's size, the way a host paints.
void benchmarkDraw(benchmark::State& state, std::int32_t symbology, const std::string& text,
                   std::int32_t moduleWidth) {
    const ImageSize size = imageSize(symbology, text, moduleWidth);
    RasterImage host(size.width, size.height);
    RasterSurface target(host);
    // The rectangle covers the whole host image, so the draw has no margin outside it to leave
    // alone.
    const Rect rect{0, 0, size.width, size.height};
    BarcodeSettings settings;
    settings.symbology = symbology;
    settings.barColor = barColor;
    settings.backColor = backColor;
    settings.text = text;
    BarcodeRenderer renderer;
    // Loads the face and renders the glyphs this symbol needs before the clock starts.
    renderer.draw(&target, &rect, &settings);
    for (auto _ : state) {
        renderer.draw(&target, &rect, &settings);
        // Passing the pixel pointer out and then clobbering memory makes the compiler treat the
        // pixels as read, so it cannot drop the stores of an iteration whose image is overwritten
        // by the next.
        benchmark::DoNotOptimize(host.view().pixels);
        benchmark::ClobberMemory();
    }
    // Called after the loop because the counters use state.iterations(), which is complete only
    // then.
    setImageCounters(state, symbology, moduleWidth, size);
}

// What every draw must do anyway: fill an image of the same size with the background,
// by the surface's own fill (memset for white), and copy it to the host's image in one
// block.
void benchmarkFloor(benchmark::State& state, std::int32_t symbology, std::int32_t moduleWidth,
                    const ImageSize& size) {
    RasterImage composed(size.width, size.height);
    RasterImage host(size.width, size.height);
    RasterSurface background(composed);
    // The single copy relies on both images being packed rows of 32-bit pixels with no gap between
    // rows. An image of 218 x 90 has 19,620 pixels, so 78,480 bytes are copied.
    const auto bytes = static_cast<std::size_t>(size.pixels()) * sizeof(std::uint32_t);
    for (auto _ : state) {
        background.fillRect(0, 0, size.width, size.height, backColor);
        std::memcpy(host.view().pixels, composed.view().pixels, bytes);
        benchmark::DoNotOptimize(host.view().pixels);
        benchmark::ClobberMemory();
    }
    setImageCounters(state, symbology, moduleWidth, size);
}

// Cycles through every character Code 39 encodes.
std::string code39Text(std::size_t length) {
    // The alphabet has 43 characters, and the index wraps round it: a text of 100 characters goes
    // through it twice and ends at index 99 % 43 = 13, the letter D.
    static constexpr std::string_view alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text.push_back(alphabet[i % alphabet.size()]);
    }
    return text;
}

// The tool's own path through a numbered series: next text, the image the tool draws,
// PNG encoding. The files go to /dev/null, so the disk is not measured.
void benchmarkSeries(benchmark::State& state, const SymbolCase& symbol) {
    const FileDescriptor devNull(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!devNull.valid()) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    // The sink works on the descriptor that devNull holds, so devNull is declared first and
    // outlives it.
    DescriptorSink sink(devNull.get());
    BarcodeRenderer renderer;
    // Measured once, from the first text, and reused for all labels of the series, so the size
    // calculation stays out of the timed loop.
    const DrawingSize drawing = defaultDrawingSize(symbol.symbology, symbol.text);
    for (auto _ : state) {
        // Each iteration starts again from the sample text, so all iterations process the same run
        // of labels however many the runner asks for.
        std::string text = symbol.text;
        for (std::uint32_t label = 0; label < seriesLabels; ++label) {
            // The first label carries the sample text itself; a series of 1,000 labels therefore
            // increments 999 times.
            if (label > 0) {
                text = incrementText(std::move(text), 1, symbol.symbology);
            }
            const SymbolRequest request{symbol.symbology, text, drawing, 0, barColor, backColor, false};
            RenderedSymbol rendered = renderSymbol(renderer, request);
            if (!writePng(sink, rendered.image.view())) {
                state.SkipWithError("PNG encoding failed");
                return;
            }
        }
    }
    // One iteration is a whole series, so the count is multiplied by its length and the reported
    // item rate is labels per second, not series per second.
    state.SetItemsProcessed(state.iterations() * seriesLabels);
    state.counters["labels"] = seriesLabels;
    state.counters["width"] = static_cast<double>(drawing.width);
    state.counters["height"] = static_cast<double>(drawing.height);
}

void registerDrawAndFloor(const SymbolCase& symbol, std::int32_t moduleWidth) {
    // Worked out at registration and copied into the floor's closure, which has no text to derive
    // it from. The draw computes the same size from the text when it runs, so both report equal
    // dimensions.
    const ImageSize size = imageSize(symbol.symbology, symbol.text, moduleWidth);
    benchmark::RegisterBenchmark(caseName("draw", symbol, moduleWidth).c_str(),
                                 [&symbol, moduleWidth](benchmark::State& state) {
                                     benchmarkDraw(state, symbol.symbology, symbol.text, moduleWidth);
                                 });
    benchmark::RegisterBenchmark(caseName("floor", symbol, moduleWidth).c_str(),
                                 [&symbol, moduleWidth, size](benchmark::State& state) {
                                     benchmarkFloor(state, symbol.symbology, moduleWidth, size);
                                 });
}

// QR Code joins the table at module width 4, the tool's default, against its floor only.
constexpr std::int32_t qrCodeModuleWidth = 4;

void registerComparedDraws() {
    for (const std::int32_t moduleWidth : comparedModuleWidths) {
        for (const SymbolCase& symbol : symbolCases()) {
            registerDrawAndFloor(symbol, moduleWidth);
        }
    }
    registerDrawAndFloor(qrCodeCase(), qrCodeModuleWidth);
}

// Indexing by enum value works because symbolCases() is filled from 0 upwards with one entry per
// value. The index is not checked: pass only symbologies up to PrefixedEan13, and use qrCodeCase()
// for QR Code.
const SymbolCase& caseOf(Symbology symbology) { return symbolCases()[static_cast<std::size_t>(symbology)]; }

void registerGrowth() {
    // This local is itself a reference, so the closures below, which capture it by reference,
    // refer to the static table entry that outlives this function.
    const SymbolCase& code39 = caseOf(Symbology::Code39);
    for (const std::size_t length : code39Lengths) {
        benchmark::RegisterBenchmark(("growth/" + code39.name + "/chars:" + std::to_string(length)).c_str(),
                                     [&code39, length](benchmark::State& state) {
                                         // The text is built as an argument, before benchmarkDraw
                                         // enters its timed loop.
                                         benchmarkDraw(state, code39.symbology, code39Text(length), growthModuleWidth);
                                         state.counters["characters"] = static_cast<double>(length);
                                     });
    }
    const SymbolCase& upcA = caseOf(Symbology::UpcA);
    // Here the text is fixed and the module width varies. Both sides of the image scale with it,
    // the height going from 45 to 720 pixels, so the pixel count grows with the square of the
    // width.
    for (std::int32_t moduleWidth = 1; moduleWidth <= largestModuleWidth; ++moduleWidth) {
        benchmark::RegisterBenchmark(caseName("growth", upcA, moduleWidth).c_str(),
                                     [&upcA, moduleWidth](benchmark::State& state) {
                                         benchmarkDraw(state, upcA.symbology, upcA.text, moduleWidth);
                                     });
    }
}

}  // namespace

void registerDrawBenchmarks() {
    registerComparedDraws();
    registerGrowth();
    const SymbolCase& ean13 = caseOf(Symbology::Ean13);
    // Reported in milliseconds because one iteration covers all the labels of the series.
    benchmark::RegisterBenchmark(("series/" + ean13.name + "/labels:" + std::to_string(seriesLabels)).c_str(),
                                 [&ean13](benchmark::State& state) { benchmarkSeries(state, ean13); })
        ->Unit(benchmark::kMillisecond);
}

}  // namespace barcode::bench
