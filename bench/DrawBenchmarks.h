#pragma once

namespace barcode::bench {

// Our draw of symbologies 0 to 6, the memory floor at the same image sizes, the growth
// series over text length and module width, and the numbered series the tool prints.
void registerDrawBenchmarks();

}  // namespace barcode::bench
