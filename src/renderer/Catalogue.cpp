#include <array>
#include <string_view>

#include "renderer/BarcodeRenderer.h"
#include "renderer/Symbology.h"
#include "renderer/TextConstants.h"
#include "surface/MessageBox.h"

namespace barcode {
namespace {

constexpr std::array<std::string_view, kSymbologyCount> displayNames = {
    "UPC-A",         "UPC-E",       "EAN-13",      "EAN-8",       "Interleaved 2 of 5", "Code 39",
    "EAN-13 in-store", "Symbology 7", "Symbology 8", "Symbology 9", "Symbology 10",
};

// UPC-E and EAN-8 both take seven digits and share one sample.
constexpr std::string_view sevenDigitSample = "0425261";

constexpr std::array<std::string_view, kSymbologyCount> defaultTexts = {
    "03600029145", sevenDigitSample, "400638133393", sevenDigitSample, "1234567890", "CODE 39",
    "201234567890", "SAMPLE7",     "SAMPLE8",      "SAMPLE9",        "SAMPLE10",
};

}  // namespace

void BarcodeRenderer::symbologyName(std::string& out, std::int32_t index) const {
    if (!isCatalogued(index)) {
        showMessageBox(badSymbologyMessage);
        return;
    }
    out.assign(displayNames[static_cast<std::size_t>(index)]);
}

void BarcodeRenderer::defaultText(std::string& out, std::int32_t index) const {
    if (isCatalogued(index)) {
        out.assign(defaultTexts[static_cast<std::size_t>(index)]);
    }
}

}  // namespace barcode
