#include <dmtx.h>

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/DataMatrixModules.h"
#include "platform/SharedLibrary.h"

namespace barcode {
namespace {

// The encoding library, opened on the first Data Matrix, so that the runs that draw
// none never map it.
struct DmtxLibrary {
    SharedLibrary library{BARCODE_DMTX_LIBRARY};
    decltype(dmtxEncodeCreate)* createEncoder = nullptr;
    decltype(dmtxEncodeDestroy)* destroyEncoder = nullptr;
    decltype(dmtxEncodeSetProp)* setProperty = nullptr;
    decltype(dmtxEncodeDataMatrix)* encode = nullptr;
    decltype(dmtxImageGetProp)* imageProperty = nullptr;
    decltype(dmtxImageGetPixelValue)* pixelValue = nullptr;

    DmtxLibrary() {
        library.bind(createEncoder, "dmtxEncodeCreate");
        library.bind(destroyEncoder, "dmtxEncodeDestroy");
        library.bind(setProperty, "dmtxEncodeSetProp");
        library.bind(encode, "dmtxEncodeDataMatrix");
        library.bind(imageProperty, "dmtxImageGetProp");
        library.bind(pixelValue, "dmtxImageGetPixelValue");
    }
};

// Opened once for the process; may throw std::bad_alloc, and is opened again then.
const DmtxLibrary& loadedDmtx() {
    static const DmtxLibrary loaded;
    return loaded;
}

// Only once the caller has found the library usable.
const DmtxLibrary& dmtx() noexcept { return loadedDmtx(); }

struct EncoderDeleter {
    void operator()(DmtxEncode* encoder) const noexcept { dmtx().destroyEncoder(&encoder); }
};
using Encoder = std::unique_ptr<DmtxEncode, EncoderDeleter>;

// The library numbers its sizes: the squares from the smallest, then the rectangles.
constexpr std::array<DataMatrixSize, 30> numberedSizes{{
    {10, 10},   {12, 12},   {14, 14},   {16, 16},   {18, 18},   {20, 20},   {22, 22},   {24, 24},
    {26, 26},   {32, 32},   {36, 36},   {40, 40},   {44, 44},   {48, 48},   {52, 52},   {64, 64},
    {72, 72},   {80, 80},   {88, 88},   {96, 96},   {104, 104}, {120, 120}, {132, 132}, {144, 144},
    {8, 18},    {8, 32},    {12, 26},   {12, 36},   {16, 36},   {16, 48},
}};

// More than the largest symbol holds (3116 digits), so that a long text fails here
// rather than inside the encoder's search.
constexpr std::size_t largestLength = 3116;

// The library's 144 × 144 symbols interleave their error correction in a way one of the
// readers here does not read (it reads other encoders' symbols of that size), so the
// largest size offered is the next one down.
constexpr DataMatrixSize unreadSize{144, 144};

std::optional<int> sizeNumberFor(const DataMatrixRequest& request) noexcept {
    if (!request.size) {
        switch (request.shape) {
            case DataMatrixShape::Square: return DmtxSymbolSquareAuto;
            case DataMatrixShape::Rectangle: return DmtxSymbolRectAuto;
            case DataMatrixShape::SquareOrRectangle: return DmtxSymbolShapeAuto;
        }
        return std::nullopt;
    }
    for (std::size_t i = 0; i < numberedSizes.size(); ++i) {
        if (numberedSizes[i] == *request.size) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

Encoder encoderFor(int sizeNumber, const DataMatrixRequest& request) noexcept {
    const DmtxLibrary& library = dmtx();
    Encoder encoder(library.createEncoder());
    if (!encoder) {
        return encoder;
    }
    // One pixel a module and no margin: the image is the module grid itself.
    const bool set = library.setProperty(encoder.get(), DmtxPropScheme, DmtxSchemeAutoBest) == DmtxPass &&
                     library.setProperty(encoder.get(), DmtxPropSizeRequest, sizeNumber) == DmtxPass &&
                     library.setProperty(encoder.get(), DmtxPropModuleSize, 1) == DmtxPass &&
                     library.setProperty(encoder.get(), DmtxPropMarginSize, 0) == DmtxPass &&
                     (!request.fnc1Byte ||
                      library.setProperty(encoder.get(), DmtxPropFnc1, *request.fnc1Byte) == DmtxPass);
    if (!set) {
        encoder.reset();
    }
    return encoder;
}

std::optional<ModuleGrid> gridOf(DmtxImage* image) {
    const DmtxLibrary& library = dmtx();
    ModuleGrid grid;
    grid.columns = library.imageProperty(image, DmtxPropWidth);
    grid.rows = library.imageProperty(image, DmtxPropHeight);
    if (grid.columns <= 0 || grid.rows <= 0) {
        return std::nullopt;
    }
    grid.dark.resize(static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows));
    // The image's rows run from the bottom up; dark modules are black.
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            int value = 0;
            if (library.pixelValue(image, column, grid.rows - 1 - row, 0, &value) != DmtxPass) {
                return std::nullopt;
            }
            grid.dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.columns) +
                      static_cast<std::size_t>(column)] = value < 128 ? 1 : 0;
        }
    }
    return grid;
}

}  // namespace

std::optional<ModuleGrid> encodeDataMatrixModules(std::string_view bytes, const DataMatrixRequest& request) noexcept {
    const std::optional<int> sizeNumber = sizeNumberFor(request);
    if (bytes.empty() || bytes.size() > largestLength || !sizeNumber) {
        return std::nullopt;
    }
    try {
        if (!loadedDmtx().library.usable()) {
            return std::nullopt;
        }
        const Encoder encoder = encoderFor(*sizeNumber, request);
        if (!encoder) {
            return std::nullopt;
        }
        // The encoder takes the data as writable bytes.
        std::vector<unsigned char> data(bytes.begin(), bytes.end());
        if (dmtx().encode(encoder.get(), static_cast<int>(data.size()), data.data()) != DmtxPass ||
            encoder->image == nullptr) {
            return std::nullopt;
        }
        std::optional<ModuleGrid> grid = gridOf(encoder->image);
        if (grid && DataMatrixSize{grid->rows, grid->columns} == unreadSize) {
            return std::nullopt;
        }
        return grid;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::string dataMatrixEncoderProblem() { return loadedDmtx().library.problem(); }

}  // namespace barcode
