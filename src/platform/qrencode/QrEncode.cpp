#include <qrencode.h>

#include <limits>
#include <memory>
#include <new>

#include "platform/QrMatrix.h"

namespace barcode {
namespace {

struct QrCodeDeleter {
    void operator()(QRcode* code) const noexcept { QRcode_free(code); }
};
using EncodedQrCode = std::unique_ptr<QRcode, QrCodeDeleter>;

// The encoder takes the length as an int.
constexpr auto largestLength = static_cast<std::size_t>(std::numeric_limits<int>::max());

// Version 0 asks for the smallest version that holds the data.
constexpr int smallestVersion = 0;

}  // namespace

std::optional<QrMatrix> encodeQrMatrix(std::string_view bytes) noexcept {
    if (bytes.empty() || bytes.size() > largestLength) {
        return std::nullopt;
    }
    const EncodedQrCode code(QRcode_encodeData(static_cast<int>(bytes.size()),
                                               reinterpret_cast<const unsigned char*>(bytes.data()), smallestVersion,
                                               QR_ECLEVEL_M));
    if (!code || code->width <= 0) {
        return std::nullopt;
    }
    try {
        QrMatrix matrix;
        matrix.size = code->width;
        const std::size_t modules = static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width);
        matrix.dark.resize(modules);
        // Bit 0 of each module's byte tells dark from light; the others say what part
        // of the symbol the module belongs to.
        for (std::size_t i = 0; i < modules; ++i) {
            matrix.dark[i] = code->data[i] & 1U;
        }
        return matrix;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace barcode
