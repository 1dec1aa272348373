#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/EncodedSymbol.h"
#include "label/SymbolImage.h"
#include "surface/Geometry.h"

struct barcode_vector_job;
struct barcode_vector_result;

namespace barcode {

enum class VectorFormat {
    Svg,  // in millimetres
    Pdf,  // in points
    Eps,  // in points, its bounding box rounded out to whole points
};

// One symbol to write as a vector document. The drawing is in surface pixels at a whole
// number of pixels per module, as for a PNG; millimetresPerPixel says how large a pixel
// is in the document, so that a module of m pixels is exactly one X dimension of
// m * millimetresPerPixel millimetres.
struct VectorDrawing {
    SymbolRequest symbol;
    // The plan's symbol, which the symbologies the renderer does not draw are painted
    // from as they are; the renderer's own are drawn from the text.
    EncodedSymbol planned;
    double millimetresPerPixel = 0.0;
    QuietZonePixels quietZones;  // beside the drawing, inside the margin
};

// The size of a pixel that makes a module of moduleWidth pixels xDimension millimetres.
[[nodiscard]] constexpr double millimetresPerPixel(double xDimension, std::int32_t moduleWidth) noexcept {
    return xDimension / moduleWidth;
}

struct VectorWriteResult {
    bool ok = false;
    std::string reason;           // when not ok: what went wrong
    std::string writtenBackText;  // the renderer's text after the draw, when ok

    explicit operator bool() const noexcept { return ok; }
};

// The module that writes vector documents, loaded from a file and kept loaded while the
// object lives. Programs that write only PNG files never load it, nor the libraries it
// draws with.
class VectorModule {
public:
    // file must be an absolute path.
    explicit VectorModule(const std::filesystem::path& file);
    VectorModule(VectorModule&& other) noexcept;
    VectorModule& operator=(VectorModule&&) = delete;
    VectorModule(const VectorModule&) = delete;
    VectorModule& operator=(const VectorModule&) = delete;
    ~VectorModule();

    [[nodiscard]] bool loaded() const noexcept { return entry_ != nullptr; }
    // Why the module did not load; empty when it did.
    [[nodiscard]] const std::string& loadError() const noexcept { return loadError_; }

    // Writes the document to fd, which stays open. Fails with loadError when the module
    // did not load.
    [[nodiscard]] VectorWriteResult write(VectorFormat format, int fd, const VectorDrawing& drawing) const;
    // The same into an open stream, which stays open and is not flushed.
    [[nodiscard]] VectorWriteResult write(VectorFormat format, std::FILE* stream, const VectorDrawing& drawing) const;

    struct Sink;

    // The places the tool looks for the module, in order: beside the running program, as
    // in the build tree, then where the install rule puts it relative to the installed
    // program, the library folder's barcode-render/.
    [[nodiscard]] static std::vector<std::filesystem::path> installedLocations();
    // The module at the first of installedLocations() that holds one.
    [[nodiscard]] static VectorModule installed();

private:
    [[nodiscard]] VectorWriteResult writeInto(VectorFormat format, Sink& sink, const VectorDrawing& drawing) const;

    using Entry = void (*)(const barcode_vector_job*, barcode_vector_result*);

    struct NotFound {
        std::string reason;
    };
    explicit VectorModule(NotFound missing) noexcept : loadError_(std::move(missing.reason)) {}

    void* handle_ = nullptr;
    Entry entry_ = nullptr;
    std::string loadError_;
};

// Writes through the installed module, loaded on the first call and kept for the life of
// the process.
[[nodiscard]] VectorWriteResult writeVectorImage(VectorFormat format, int fd, const VectorDrawing& drawing);
[[nodiscard]] VectorWriteResult writeVectorImage(VectorFormat format, std::FILE* stream, const VectorDrawing& drawing);

}  // namespace barcode
