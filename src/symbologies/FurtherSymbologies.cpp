#include "renderer/BarcodeRenderer.h"

namespace barcode {

// Symbologies 7 to 10 hold their places in the numbering, the catalogue and the
// minimum-size rules, but no symbol is defined for them, so their encoders draw nothing.
void BarcodeRenderer::drawSymbology7() {}
void BarcodeRenderer::drawSymbology8() {}
void BarcodeRenderer::drawSymbology9() {}
void BarcodeRenderer::drawSymbology10() {}

}  // namespace barcode
