/*
 * Checks typed text against what the renderer encodes, keeping no state between calls. enteredText
 * encodes the digits before a possible check digit and compares the last encoded character with
 * the typed one. scanProblem is a separate check, returning a sentence or nothing.
 */
#include "label/DataEntry.h"

#include "renderer/BarcodeRenderer.h"

#include <algorithm>

#include "catalogue/Characters.h"
#include "catalogue/SymbologyRecord.h"

namespace barcode {
namespace {

bool allDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), isDigit); }

}  // namespace

EnteredText enteredText(std::int32_t symbology, std::string_view text) {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    // Anything but exactly dataLength + 1 digits passes through unchanged and without an error.
    // The null test comes first because the others read record.
    if (record == nullptr || !record->dataLength || text.size() != *record->dataLength + 1 || !allDigits(text)) {
        return {std::string(text), {}};
    }
    const std::string_view data = text.substr(0, *record->dataLength);
    const std::optional<EncodedSymbol> encoded = BarcodeRenderer::encodedSymbol(symbology, data);
    // A number the encoder would change (a missing prefix) is no complete number of
    // this symbology; the text rules say what is wrong with it.
    if (!encoded || !encoded->data.starts_with(data)) {
        return {std::string(text), {}};
    }
    const char given = text.back();
    const char expected = encoded->data.back();
    // With a dataLength of 12, 4006381333931 encodes 400638133393, whose check digit is 1, so the
    // data alone is returned; a last digit of 2 gives the error and an empty text.
    if (given != expected) {
        return {{},
                std::string("check digit ") + given + " does not match, expected " + expected + " for " +
                    std::string(data)};
    }
    return {std::string(data), {}};
}

std::optional<std::string> scanProblem(std::int32_t symbology, std::string_view text) {
    switch (static_cast<Symbology>(symbology)) {
        case Symbology::Code39: {
            const std::size_t star = text.find(code39StartStop);
            if (star == std::string_view::npos) {
                return std::nullopt;
            }
            return "'*' at position " + std::to_string(star + 1) +
                   " is the start/stop character: readers stop there";
        }
        case Symbology::UpcE: {
            const std::optional<EncodedSymbol> encoded = BarcodeRenderer::encodedSymbol(symbology, text);
            // Text that does not encode counts as number system 0, so it raises no warning here.
            const char numberSystem = encoded ? encoded->writtenBackText.front() : '0';
            if (numberSystem == '0' || numberSystem == '1') {
                return std::nullopt;
            }
            return std::string("number system ") + numberSystem + " has no UPC-E form: readers take only 0 and 1";
        }
        default:
            return std::nullopt;
    }
}

}  // namespace barcode
