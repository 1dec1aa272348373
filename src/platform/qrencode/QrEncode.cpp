#include <qrencode.h>

#include <limits>
#include <memory>
#include <new>
#include <string>

#include "platform/QrMatrix.h"
#include "platform/SharedLibrary.h"

namespace barcode {
namespace {

// The encoding library, opened on the first QR Code, so that the runs that draw none
// never map it.
struct QrEncodeLibrary {
    SharedLibrary library{BARCODE_QRENCODE_LIBRARY};
    decltype(QRinput_new2)* newInput = nullptr;
    decltype(QRinput_free)* freeInput = nullptr;
    decltype(QRinput_appendECIheader)* appendEci = nullptr;
    decltype(QRinput_append)* append = nullptr;
    decltype(QRcode_encodeInput)* encodeInput = nullptr;
    decltype(QRcode_free)* freeCode = nullptr;

    QrEncodeLibrary() {
        library.bind(newInput, "QRinput_new2");
        library.bind(freeInput, "QRinput_free");
        library.bind(appendEci, "QRinput_appendECIheader");
        library.bind(append, "QRinput_append");
        library.bind(encodeInput, "QRcode_encodeInput");
        library.bind(freeCode, "QRcode_free");
    }
};

// Opened once for the process; may throw std::bad_alloc, and is opened again then.
const QrEncodeLibrary& loadedQrencode() {
    static const QrEncodeLibrary loaded;
    return loaded;
}

bool qrencodeUsable() noexcept {
    try {
        return loadedQrencode().library.usable();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Only once qrencodeUsable() has said yes.
const QrEncodeLibrary& qrencode() noexcept { return loadedQrencode(); }

struct QrCodeDeleter {
    void operator()(QRcode* code) const noexcept { qrencode().freeCode(code); }
};
using EncodedQrCode = std::unique_ptr<QRcode, QrCodeDeleter>;

struct QrInputDeleter {
    void operator()(QRinput* input) const noexcept { qrencode().freeInput(input); }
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
    const QrEncodeLibrary& library = qrencode();
    QrInput input(library.newInput(smallestVersion, levelOf(encoding.level)));
    if (!input) {
        return input;
    }
    const bool built =
        (!encoding.eci || library.appendEci(input.get(), *encoding.eci) == 0) &&
        library.append(input.get(), QR_MODE_8, static_cast<int>(bytes.size()),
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
    if (bytes.empty() || bytes.size() > largestLength || !qrencodeUsable()) {
        return std::nullopt;
    }
    const QrInput input = inputFor(bytes, encoding);
    if (!input) {
        return std::nullopt;
    }
    return matrixOf(EncodedQrCode(qrencode().encodeInput(input.get())));
}

std::string qrEncoderProblem() { return loadedQrencode().library.problem(); }

}  // namespace barcode
