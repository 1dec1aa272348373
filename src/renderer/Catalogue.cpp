/*
 * Copies a symbology's display name or sample text out of its catalogue record.
 */
#include "catalogue/SymbologyRecord.h"
#include "catalogue/TextConstants.h"
#include "platform/MessageBox.h"
#include "renderer/BarcodeRenderer.h"

namespace barcode {

void BarcodeRenderer::symbologyName(std::string& out, std::int32_t index) {
    if (!isCatalogued(index)) {
        showMessageBox(badSymbologyMessage);
        return;
    }
    // findSymbologyRecord can return null, so the index check must come first.
    out.assign(findSymbologyRecord(index)->displayName);
}

void BarcodeRenderer::defaultText(std::string& out, std::int32_t index) {
    // Unlike in symbologyName, a bad index shows no message.
    if (isCatalogued(index)) {
        out.assign(findSymbologyRecord(index)->sampleText);
    }
}

}  // namespace barcode
