#include "renderer/BarcodeRenderer.h"

namespace barcode {

// Symbology 7 holds its place in the numbering and the catalogue, but no symbol is
// defined for it, so its encoder draws nothing.
void BarcodeRenderer::drawSymbology7() {}

}  // namespace barcode
