#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <cstddef>
#include <string>

#include "platform/Pdf417Modules.h"

namespace barcode {
namespace {

// More bytes than the largest symbol holds (1850 text characters), so that a long text
// fails here rather than inside the encoder.
constexpr std::size_t largestLength = 2710;

constexpr std::string_view startPattern = "11111111010101000";

// The writer draws each symbol row as several equal image rows; one grid row stands for
// each run of equal rows. The writer may turn a tall symbol on its side: every row must
// begin with the start pattern, or the image is refused.
std::optional<ModuleGrid> gridOf(const ZXing::BitMatrix& image) {
    ModuleGrid grid;
    grid.columns = image.width();
    if (grid.columns < static_cast<std::int32_t>(startPattern.size())) {
        return std::nullopt;
    }
    const auto rowAt = [&image](int y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            row.push_back(image.get(x, y) ? '1' : '0');
        }
        return row;
    };
    std::string previous;
    for (int y = 0; y < image.height(); ++y) {
        std::string row = rowAt(y);
        if (row == previous) {
            continue;
        }
        if (!row.starts_with(startPattern)) {
            return std::nullopt;
        }
        for (const char module : row) {
            grid.dark.push_back(module == '1' ? 1 : 0);
        }
        ++grid.rows;
        previous = std::move(row);
    }
    return grid;
}

}  // namespace

std::optional<ModuleGrid> encodePdf417Modules(std::string_view bytes, std::int32_t errorCorrectionLevel) noexcept {
    if (bytes.empty() || bytes.size() > largestLength || errorCorrectionLevel < 0 || errorCorrectionLevel > 8) {
        return std::nullopt;
    }
    try {
        // Latin-1 carries every byte as the character of the same number, and asks for
        // no character set header.
        std::wstring characters;
        for (const char byte : bytes) {
            characters.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
        }
        const ZXing::BitMatrix image = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::PDF417)
                                           .setEncoding(ZXing::CharacterSet::ISO8859_1)
                                           .setEccLevel(errorCorrectionLevel)
                                           .setMargin(0)
                                           .encode(characters, 0, 0);
        return gridOf(image);
    } catch (...) {
        // The writer reports data it cannot hold by throwing.
        return std::nullopt;
    }
}

}  // namespace barcode
