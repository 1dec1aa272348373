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

struct QrInputDeleter {
    void operator()(QRinput* input) const noexcept { QRinput_free(input); }
};
using QrInput = std::unique_ptr<QRinput, QrInputDeleter>;

// The encoder takes the length as an int.
constexpr auto largestLength = static_cast<std::size_t>(std::numeric_limits<int>::max());

// Version 0 asks for the smallest version that holds the data.
constexpr int smallestVersion = 0;

QRecLevel levelOf(QrErrorCorrection level) noexcept {
    switch (level) {
        case QrErrorCorrection::L: return QR_ECLEVEL_L;
        case QrErrorCorrection::M: return QR_ECLEVEL_M;
        case QrErrorCorrection::Q: return QR_ECLEVEL_Q;
        case QrErrorCorrection::H: return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_M;
}

// Headers first, then all the bytes as one 8-bit segment.
QrInput inputFor(std::string_view bytes, const QrEncoding& encoding) noexcept {
    QrInput input(QRinput_new2(smallestVersion, levelOf(encoding.level)));
    if (!input) {
        return input;
    }
    const bool built =
        (!encoding.eci || QRinput_appendECIheader(input.get(), *encoding.eci) == 0) &&
        QRinput_append(input.get(), QR_MODE_8, static_cast<int>(bytes.size()),
                       reinterpret_cast<const unsigned char*>(bytes.data())) == 0;
    if (!built) {
        input.reset();
    }
    return input;
}

std::optional<QrMatrix> matrixOf(const EncodedQrCode& code) noexcept {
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

}  // namespace

std::optional<QrMatrix> encodeQrMatrix(std::string_view bytes) noexcept { return encodeQrMatrix(bytes, {}); }

std::optional<QrMatrix> encodeQrMatrix(std::string_view bytes, const QrEncoding& encoding) noexcept {
    if (bytes.empty() || bytes.size() > largestLength) {
        return std::nullopt;
    }
    const QrInput input = inputFor(bytes, encoding);
    if (!input) {
        return std::nullopt;
    }
    return matrixOf(EncodedQrCode(QRcode_encodeInput(input.get())));
}

}  // namespace barcode
