#pragma once

#include "gs1/ElementString.h"
#include "symbologies/itf14/Itf14.h"
#include "symbologies/matrix/DataMatrix.h"
#include "symbologies/matrix/Pdf417.h"
#include "symbologies/matrix/QrCodeOptions.h"

namespace barcode {

// How a symbol is encoded beyond its text. Each symbology reads its own part and the
// others ignore it, so one request carries the choices of any symbology; the defaults
// draw what a text alone draws.
struct SymbolOptions {
    QrCodeOptions qrCode;
    DataMatrixOptions dataMatrix;
    Pdf417Options pdf417;
    Itf14Options itf14;
    gs1::CheckOptions gs1;
};

}  // namespace barcode
