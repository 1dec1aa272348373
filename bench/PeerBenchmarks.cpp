#include "PeerBenchmarks.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "SymbolCases.h"
#include "catalogue/Symbology.h"

namespace barcode::bench {
namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const noexcept { ZBarcode_Delete(symbol); }
};
using PeerSymbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

int peerSymbology(std::int32_t symbology) noexcept {
    switch (static_cast<Symbology>(symbology)) {
        case Symbology::UpcA: return BARCODE_UPCA;
        case Symbology::UpcE: return BARCODE_UPCE;
        case Symbology::Interleaved2of5: return BARCODE_C25INTER;
        case Symbology::Code39: return BARCODE_CODE39;
        default: return BARCODE_EANX;  // EAN-13, EAN-8 and the prefixed EAN-13, told apart by length
    }
}

// How the peer is asked for one image: its raster X-dimension is 2 pixels at scale 1,
// height counts X-dimensions of bar height, whitespace X-dimensions on either side.
struct PeerRequest {
    int symbology = 0;
    float scale = 1.0f;
    float height = 50.0f;
    int whitespace = 0;
};

struct PeerImage {
    int width = 0;
    int height = 0;
};

// One whole peer draw: create, set up, encode and rasterise with the text shown, delete.
std::optional<PeerImage> drawPeer(const PeerRequest& request, const std::string& text) {
    const PeerSymbol symbol(ZBarcode_Create());
    if (!symbol) {
        return std::nullopt;
    }
    symbol->symbology = request.symbology;
    symbol->scale = request.scale;
    symbol->height = request.height;
    symbol->whitespace_width = request.whitespace;
    symbol->show_hrt = 1;
    const int result = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
                                                  static_cast<int>(text.size()), 0);
    if (result >= ZINT_ERROR || symbol->bitmap == nullptr) {
        return std::nullopt;
    }
    benchmark::DoNotOptimize(symbol->bitmap);
    return PeerImage{symbol->bitmap_width, symbol->bitmap_height};
}

// The request whose image comes closest to ours: the scale gives our module width,
// whitespace makes up our quiet zones, and the bar height (the image height grows
// linearly with it) is solved from two probes, then nudged to the nearest match.
std::optional<PeerRequest> matchedRequest(std::int32_t symbology, const std::string& text, std::int32_t moduleWidth,
                                          const ImageSize& target) {
    PeerRequest request;
    request.symbology = peerSymbology(symbology);
    request.scale = static_cast<float>(moduleWidth) / 2.0f;
    constexpr float lowProbe = 40.0f;
    constexpr float highProbe = 80.0f;
    request.height = lowProbe;
    const auto low = drawPeer(request, text);
    request.height = highProbe;
    const auto high = drawPeer(request, text);
    if (!low || !high || high->height == low->height) {
        return std::nullopt;
    }
    request.whitespace = std::max(0, static_cast<int>(std::lround(static_cast<double>(target.width - low->width) /
                                                                 (2.0 * moduleWidth))));
    const double pixelsPerUnit = static_cast<double>(high->height - low->height) / (highProbe - lowProbe);
    request.height = std::max(1.0f, lowProbe + static_cast<float>((target.height - low->height) / pixelsPerUnit));
    // The peer rounds heights to whole pixels; step by a fraction of a pixel either way.
    const float step = static_cast<float>(0.25 / pixelsPerUnit);
    PeerRequest best = request;
    int bestError = -1;
    for (int nudge = -4; nudge <= 4; ++nudge) {
        PeerRequest tried = request;
        tried.height = std::max(1.0f, request.height + static_cast<float>(nudge) * step);
        if (const auto image = drawPeer(tried, text)) {
            const int error = std::abs(image->height - target.height);
            if (bestError < 0 || error < bestError) {
                best = tried;
                bestError = error;
            }
        }
    }
    return bestError < 0 ? std::nullopt : std::optional<PeerRequest>(best);
}

void benchmarkPeer(benchmark::State& state, const SymbolCase& symbol, std::int32_t moduleWidth) {
    const ImageSize ours = imageSize(symbol.symbology, symbol.text, moduleWidth);
    const std::optional<PeerRequest> request = matchedRequest(symbol.symbology, symbol.text, moduleWidth, ours);
    const std::optional<PeerImage> image = request ? drawPeer(*request, symbol.text) : std::nullopt;
    if (!image) {
        state.SkipWithError("the peer does not encode this text");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawPeer(*request, symbol.text));
    }
    setImageCounters(state, symbol.symbology, moduleWidth, {image->width, image->height});
}

}  // namespace

void registerPeerBenchmarks() {
    for (const std::int32_t moduleWidth : comparedModuleWidths) {
        for (const SymbolCase& symbol : symbolCases()) {
            benchmark::RegisterBenchmark(caseName("peer", symbol, moduleWidth).c_str(),
                                         [&symbol, moduleWidth](benchmark::State& state) {
                                             benchmarkPeer(state, symbol, moduleWidth);
                                         });
        }
    }
}

}  // namespace barcode::bench
