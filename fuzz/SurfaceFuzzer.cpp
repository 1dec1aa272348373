// Plays whatever script of fills, bars, text and copies the input makes on the raster
// surface, whose fills on off-screen images wait and go out in runs of rows, and on a
// reference that draws every call at once; their pixels must never differ.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "fixtures/SurfaceScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string difference = barcode::testing::firstDifferenceInScript(std::span(data, size));
    if (!difference.empty()) {
        std::fprintf(stderr, "the raster surface and the reference differ %s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
