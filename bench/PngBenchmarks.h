#pragma once

namespace barcode::bench {

// PNG encoding alone of the images the tool writes most: time, bytes and the colour
// type chosen for each.
void registerPngBenchmarks();

}  // namespace barcode::bench
