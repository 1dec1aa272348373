#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ModuleGrid.h"
#include "platform/QrMatrix.h"
#include "symbologies/matrix/QrDataStream.h"
#include "symbologies/matrix/ReedSolomon.h"

namespace barcode {

// The smallest QR Code of the level (version 1 to 40) that holds the data, its segments
// chosen for the shortest bit stream, with the mask of the lowest penalty. Nothing for
// empty data or data no version holds.
[[nodiscard]] std::optional<ModuleGrid> encodeQrSymbol(std::string_view data, QrErrorCorrection level,
                                                       QrDataKind kind = QrDataKind::Plain);

// The pieces of the symbol, each checkable on its own.

// Error correction over GF(256) of x^8 + x^4 + x^3 + x^2 + 1, generator roots from alpha^0.
inline constexpr ReedSolomonCode qrCodeReedSolomon{0x11D, 0};

// The 15 format bits of the level and mask (0 to 7), masked as they are drawn.
[[nodiscard]] std::uint32_t qrFormatBits(QrErrorCorrection level, std::int32_t mask) noexcept;

// The 18 version bits of versions 7 to 40.
[[nodiscard]] std::uint32_t qrVersionBits(std::int32_t version) noexcept;

// How many data codewords a version holds at a level.
[[nodiscard]] std::int32_t qrDataCodewords(std::int32_t version, QrErrorCorrection level) noexcept;

}  // namespace barcode
