#pragma once

namespace barcode::bench {

// The same symbols drawn by the peer's in-memory raster path, at matched sizes.
void registerPeerBenchmarks();

}  // namespace barcode::bench
