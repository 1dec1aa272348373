/*
 * Compares matrix and stacked symbols drawn through the label plan with the same data encoded and
 * rasterised by Zint. Each case is registered twice per compared module width, under names that
 * differ only in the leading "plan" or "peer". On both sides the output image is created inside
 * the timed loop. The case table is static because the registered closures keep references into it
 * until the runner calls them.
 */
#include "MatrixBenchmarks.h"

#include <zint.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "SymbolCases.h"
#include "catalogue/SymbologyRecord.h"
#include "label/LabelPlan.h"
#include "surface/raster/RasterImage.h"
#include "surface/raster/RasterSurface.h"

namespace barcode::bench {
namespace {

struct MatrixCase {
    SymbolCase symbol;
    int peerSymbology = 0;
    // A set of flags joined with |, passed to Zint's input_mode as it stands.
    int peerInputMode = DATA_MODE;
    std::string peerText;  // the peer takes GS1 data in its own bracket form
};

std::vector<MatrixCase> matrixCases() {
    // Both sides get the same sample text from the catalogue, copied into strings that the case
    // owns.
    const auto caseOf = [](Symbology symbology, int peer, int inputMode) {
        const SymbologyRecord& record = symbologyRecord(symbology);
        MatrixCase made{{static_cast<std::int32_t>(symbology), std::string(record.displayName),
                         std::string(record.sampleText)},
                        peer,
                        inputMode,
                        std::string(record.sampleText)};
        return made;
    };
    // Zint has no separate symbology for the GS1 variants here: the plain code is chosen and
    // GS1_MODE makes the difference. GS1PARENS_MODE makes it accept application identifiers in
    // round brackets instead of its usual square ones.
    MatrixCase gs1 = caseOf(Symbology::Gs1DataMatrix, BARCODE_DATAMATRIX, GS1_MODE | GS1PARENS_MODE);
    MatrixCase gs1Qr = caseOf(Symbology::Gs1QrCode, BARCODE_QRCODE, GS1_MODE | GS1PARENS_MODE);
    return {caseOf(Symbology::DataMatrix, BARCODE_DATAMATRIX, DATA_MODE), gs1,
            caseOf(Symbology::Pdf417, BARCODE_PDF417, DATA_MODE), gs1Qr};
}

// One whole label: planned (encoded once) and painted into a fresh image.
void benchmarkOurs(benchmark::State& state, const SymbolCase& symbol, std::int32_t moduleWidth) {
    LabelRequest request;
    request.symbology = symbol.symbology;
    request.text = symbol.text;
    // A trial plan with no size requested, made outside the clock. It shows whether the text can
    // be drawn at all and gives the default size from which the wanted one is scaled.
    const LabelPlan probe = planLabel(request);
    if (!probe.paintable()) {
        state.SkipWithError("the label plan draws no symbol of this text");
        return;
    }
    const std::int32_t defaultModule = probe.drawing.moduleWidth;
    // Dividing by the default module width first gives the size in modules, which is then scaled.
    // A drawing 80 pixels wide at 4 pixels per module is 20 modules, so it becomes 40 pixels at
    // module width 2.
    request.size.size = DrawingSize{probe.drawing.drawing.width / defaultModule * moduleWidth,
                                    probe.drawing.drawing.height / defaultModule * moduleWidth};
    // Declared outside the loop so that the counters can use it afterwards; each iteration plans
    // the same request, so the last size stands for all.
    ImageSize size;
    for (auto _ : state) {
        const LabelPlan plan = planLabel(request);
        size = {static_cast<std::int32_t>(plan.image.width), static_cast<std::int32_t>(plan.image.height)};
        RasterImage image(size.width, size.height);
        RasterSurface surface(image.view());
        paintLabel(plan, surface);
        benchmark::DoNotOptimize(image.view().pixels);
    }
    setImageCounters(state, symbol.symbology, moduleWidth, size);
}

struct SymbolDeleter {
    // ZBarcode_Delete also frees the bitmap that belongs to the symbol, so the bitmap must not be
    // used once the owner goes out of scope.
    void operator()(zint_symbol* symbol) const noexcept { ZBarcode_Delete(symbol); }
};

// The peer's create, encode, rasterise and delete; its raster X-dimension is 2 pixels
// at scale 1.
void benchmarkPeer(benchmark::State& state, const MatrixCase& matrix, std::int32_t moduleWidth) {
    ImageSize size;
    for (auto _ : state) {
        // Owned inside the loop body, so the deletion at the end of each iteration is timed along
        // with the encoding.
        const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
        symbol->symbology = matrix.peerSymbology;
        symbol->input_mode = matrix.peerInputMode;
        // Module width 2 gives scale 1.0 and module width 4 gives scale 2.0.
        symbol->scale = static_cast<float>(moduleWidth) / 2.0f;
        const int result = ZBarcode_Encode_and_Buffer(
            symbol.get(), reinterpret_cast<const unsigned char*>(matrix.peerText.data()),
            static_cast<int>(matrix.peerText.size()), 0);
        // Zint's codes below ZINT_ERROR are warnings that still leave a usable symbol, so only
        // codes from ZINT_ERROR upwards count as failure.
        if (result >= ZINT_ERROR || symbol->bitmap == nullptr) {
            state.SkipWithError("the peer does not encode this text");
            return;
        }
        benchmark::DoNotOptimize(symbol->bitmap);
        // Copied out before the symbol is deleted. No height or whitespace is requested here, so
        // these are the peer's own dimensions and can differ from ours; the cost per pixel allows
        // for that.
        size = {symbol->bitmap_width, symbol->bitmap_height};
    }
    setImageCounters(state, matrix.symbol.symbology, moduleWidth, size);
}

}  // namespace

void registerMatrixBenchmarks() {
    static const std::vector<MatrixCase> cases = matrixCases();
    for (const std::int32_t moduleWidth : comparedModuleWidths) {
        for (const MatrixCase& matrix : cases) {
            benchmark::RegisterBenchmark(caseName("plan", matrix.symbol, moduleWidth).c_str(),
                                         [&matrix, moduleWidth](benchmark::State& state) {
                                             benchmarkOurs(state, matrix.symbol, moduleWidth);
                                         });
            benchmark::RegisterBenchmark(caseName("peer", matrix.symbol, moduleWidth).c_str(),
                                         [&matrix, moduleWidth](benchmark::State& state) {
                                             benchmarkPeer(state, matrix, moduleWidth);
                                         });
        }
    }
}

}  // namespace barcode::bench
