#pragma once

namespace barcode::bench {

// Data Matrix, GS1 DataMatrix, PDF417 and GS1 QR Code labels drawn through the label plan, and the
// peer's in-memory raster of the same data at the same module width.
void registerMatrixBenchmarks();

}  // namespace barcode::bench
