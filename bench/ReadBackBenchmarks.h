#pragma once

namespace barcode::bench {

// What --verify adds to a numbered series: reading each label back.
void registerReadBackBenchmarks();

}  // namespace barcode::bench
