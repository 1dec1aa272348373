#pragma once

namespace barcode::bench {

// Data Matrix, GS1 DataMatrix and PDF417 labels drawn through the label plan, and the
// peer's in-memory raster of the same data at the same module width.
void registerMatrixBenchmarks();

}  // namespace barcode::bench
