/*
 * Registers the benchmark families with Google Benchmark and runs them. Initialize comes first
 * because it takes the library's own flags out of argv; any argument still left ends the program
 * with status 1 before registration.
 */
#include <benchmark/benchmark.h>

#include "DrawBenchmarks.h"
#include "MatrixBenchmarks.h"
#include "PeerBenchmarks.h"
#include "PngBenchmarks.h"
#include "ReadBackBenchmarks.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    barcode::bench::registerDrawBenchmarks();
    barcode::bench::registerPeerBenchmarks();
    barcode::bench::registerMatrixBenchmarks();
    barcode::bench::registerPngBenchmarks();
    barcode::bench::registerReadBackBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
