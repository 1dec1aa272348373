#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "label/LabelPlan.h"
#include "label/SymbolImage.h"
#include "output/ByteSink.h"
#include "output/FileFormat.h"
#include "output/VectorWriter.h"
#include "surface/Geometry.h"
#include "symbologies/PaintStyle.h"
#include "symbologies/SymbolOptions.h"

struct barcode_vector_job;
struct barcode_vector_result;

namespace barcode {

// One symbol to write as a vector document. The drawing is in surface pixels at a whole
// number of pixels per module, as for a PNG; millimetresPerPixel says how large a pixel
// is in the document, so that a module of m pixels is exactly one X dimension of
// m * millimetresPerPixel millimetres.
struct VectorDrawing {
    SymbolRequest symbol;
    double millimetresPerPixel = 0.0;
    QuietZonePixels quietZones;  // beside the drawing, inside the margin
    std::string addOn;           // an EAN/UPC add-on's digits; empty: none
    std::int32_t addOnGap = 0;
    std::string topLine;         // printed above the symbol; empty: none
    std::int32_t moduleWidth = 0;
    Rotation rotation = Rotation::None;  // of the whole page
    // The layout beyond the fixed drawing, in the page's pixels.
    TextPlacement textPlacement = TextPlacement::Below;
    std::int32_t textHeight = 0;  // 0: the layout's own
    std::string fontFace{barcode::fontFace};
    bool startStopText = true;
    std::int32_t barReduction = 0;
    SymbolOptions options;       // how a symbology after the renderer's eleven is encoded
    // The page planned, painted as it stands when given: nothing is encoded again. The
    // fields above still size the page.
    std::optional<LabelPlan> page;
};

struct SymbolDocumentResult {
    bool ok = false;
    std::string reason;           // when not ok: what went wrong
    std::string writtenBackText;  // the renderer's text after the draw, when ok

    explicit operator bool() const noexcept { return ok; }
};

// The module that writes vector documents through the library's vector writer, loaded
// from a file and kept loaded while the object lives. Programs that write only PNG files
// never load it, nor cairo and the libraries it draws with: loading them costs about as
// much as the rest of a one-label run.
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

    // Writes the document of a vector format into sink, which is flushed. Fails with
    // loadError when the module did not load.
    [[nodiscard]] SymbolDocumentResult write(FileFormat format, ByteSink& sink, const VectorDrawing& drawing) const;

    // The places the tool looks for the module, in order: beside the running program, as
    // in the build tree, then where the install rule puts it relative to the installed
    // program, the library folder's barcode-render/.
    [[nodiscard]] static std::vector<std::filesystem::path> installedLocations();
    // The module at the first of installedLocations() that holds one.
    [[nodiscard]] static VectorModule installed();

private:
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
[[nodiscard]] SymbolDocumentResult writeVectorImage(FileFormat format, ByteSink& sink, const VectorDrawing& drawing);

}  // namespace barcode
