/*
 * Loads the vector output module from a shared library and writes documents through its single
 * entry point, a C function that reads a job and fills a result. VectorModule::write flattens a
 * VectorDrawing into plain numbers, pointers and lengths, and the module reaches back through
 * callbacks to the byte sink, the outcome's text and the planned page. A module that is missing or
 * does not load is still an object, holding the reason, which write then returns. writeVectorImage
 * sends its calls through one shared instance.
 */
#include "VectorOutput.h"

#include <dlfcn.h>

#include <limits>
#include <system_error>
#include <utility>

#include "vector/VectorModuleAbi.h"

namespace barcode {
namespace {

// PNG has no code in the module's interface, so it comes out as -1.
std::int32_t abiFormat(FileFormat format) noexcept {
    switch (format) {
        case FileFormat::Pdf: return BARCODE_VECTOR_PDF;
        case FileFormat::Eps: return BARCODE_VECTOR_EPS;
        case FileFormat::Svg: return BARCODE_VECTOR_SVG;
        case FileFormat::Png: break;
    }
    return -1;
}

// The closure must be the ByteSink that write stored in the job. Success is 0; a failed write
// passes on the sink's error number.
extern "C" int passToSink(void* closure, const unsigned char* data, std::size_t length) {
    auto* sink = static_cast<ByteSink*>(closure);
    return sink->write(data, length) ? 0 : sink->error();
}

// Copies the text by its length, so it needs no terminating zero and the outcome owns it once the
// module returns.
extern "C" void keepWrittenBackText(void* closure, const char* text, std::size_t length) {
    static_cast<std::string*>(closure)->assign(text, length);
}

// The surface crosses the C interface as a void pointer, so the cast holds only if the module
// passes the address of a DrawSurface itself, with the same class layout on both sides.
extern "C" void paintPage(const void* closure, void* surface) {
    paintLabel(*static_cast<const LabelPlan*>(closure), *static_cast<DrawSurface*>(surface));
}

// Must run straight after the dlopen or dlsym that failed, and ask only once: dlerror clears its
// message as it returns it.
std::string loadFailure(const std::filesystem::path& file) {
    const char* error = ::dlerror();
    return "cannot load the vector output module " + file.string() + ": " + (error != nullptr ? error : "unknown error");
}

}  // namespace

VectorModule::VectorModule(const std::filesystem::path& file) {
    // dlopen looks for a bare or relative name along the loader's search path, where
    // another file could take the module's place.
    if (!file.is_absolute()) {
        loadError_ = "cannot load the vector output module " + file.string() + ": not an absolute path";
        return;
    }
    // Never unloaded: cairo keeps fonts in caches of its own, with callbacks into the
    // module that run whenever it lets them go.
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_ == nullptr) {
        loadError_ = loadFailure(file);
        return;
    }
    // When the symbol is missing, handle_ stays set while entry_ is null: loaded() then says no,
    // yet the destructor still closes the handle.
    entry_ = reinterpret_cast<Entry>(::dlsym(handle_, BARCODE_VECTOR_ENTRY_POINT));
    if (entry_ == nullptr) {
        loadError_ = loadFailure(file);
    }
}

// Emptying the source leaves one owner of the handle, so it is closed once, and a moved-from
// module counts as not loaded.
VectorModule::VectorModule(VectorModule&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      entry_(std::exchange(other.entry_, nullptr)),
      loadError_(std::move(other.loadError_)) {}

VectorModule::~VectorModule() {
    // Gives back this object's reference only; RTLD_NODELETE keeps the module's code mapped.
    if (handle_ != nullptr) {
        ::dlclose(handle_);
    }
}

SymbolDocumentResult VectorModule::write(FileFormat format, ByteSink& sink, const VectorDrawing& drawing) const {
    SymbolDocumentResult outcome;
    if (!loaded()) {
        outcome.reason = loadError_;
        return outcome;
    }
    // Checked before the casts below, which would otherwise wrap: a width of 2,147,483,648 would
    // turn into -2,147,483,648.
    constexpr std::int64_t int32Maximum = std::numeric_limits<std::int32_t>::max();
    if (drawing.symbol.drawing.width > int32Maximum || drawing.symbol.drawing.height > int32Maximum ||
        drawing.quietZones.left > int32Maximum || drawing.quietZones.right > int32Maximum) {
        outcome.reason = "the drawing lies beyond 32-bit pixel coordinates";
        return outcome;
    }
    // Zeroed first, so that what is left unset below (font, Data Matrix size, page) reaches the
    // module as null or 0. The job borrows its strings from drawing, which must outlive the entry_
    // call.
    barcode_vector_job job{};
    job.size = sizeof job;
    job.format = abiFormat(format);
    job.symbology = drawing.symbol.symbology;
    job.text = drawing.symbol.text.data();
    job.text_length = drawing.symbol.text.size();
    job.drawing_width = static_cast<std::int32_t>(drawing.symbol.drawing.width);
    job.drawing_height = static_cast<std::int32_t>(drawing.symbol.drawing.height);
    job.quiet_left = static_cast<std::int32_t>(drawing.quietZones.left);
    job.quiet_right = static_cast<std::int32_t>(drawing.quietZones.right);
    job.margin = drawing.symbol.margin;
    job.bar_color = drawing.symbol.barColor;
    job.back_color = drawing.symbol.backColor;
    job.transparent = drawing.symbol.transparent ? 1 : 0;
    job.millimetres_per_pixel = drawing.millimetresPerPixel;
    job.add_on = drawing.addOn.data();
    job.add_on_length = drawing.addOn.size();
    job.add_on_gap = drawing.addOnGap;
    job.top_line = drawing.topLine.data();
    job.top_line_length = drawing.topLine.size();
    job.module_width = drawing.moduleWidth;
    job.rotation = static_cast<std::int32_t>(drawing.rotation);
    job.text_none = drawing.textPlacement == TextPlacement::None ? 1 : 0;
    job.text_above = drawing.textPlacement == TextPlacement::Above ? 1 : 0;
    job.text_height = drawing.textHeight;
    job.start_stop_hidden = drawing.startStopText ? 0 : 1;
    job.bar_reduction = drawing.barReduction;
    // The default face is left as a null pointer with length 0; only another face is named.
    if (drawing.fontFace != fontFace) {
        job.font = drawing.fontFace.data();
        job.font_length = drawing.fontFace.size();
    }
    job.write = passToSink;
    job.write_closure = &sink;
    job.text_written_back = keepWrittenBackText;
    job.text_closure = &outcome.writtenBackText;
    job.itf14_wide_halves = drawing.options.itf14.wideHalves;
    job.itf14_bearer = static_cast<std::int32_t>(drawing.options.itf14.bearer);
    job.itf14_bearer_modules = drawing.options.itf14.bearerModules;
    job.gs1_accept_missing_pairs = drawing.options.gs1.acceptMissingPairs ? 1 : 0;
    job.qr_level = static_cast<std::int32_t>(drawing.options.qrCode.level);
    // No level chosen is sent as -1, since 0 is itself a PDF417 error correction level.
    job.pdf417_level = drawing.options.pdf417.errorCorrectionLevel.value_or(-1);
    job.dm_shape = static_cast<std::int32_t>(drawing.options.dataMatrix.shape);
    if (drawing.options.dataMatrix.size) {
        job.dm_rows = drawing.options.dataMatrix.size->rows;
        job.dm_columns = drawing.options.dataMatrix.size->columns;
    }
    if (drawing.page) {
        job.paint = paintPage;
        job.paint_closure = &*drawing.page;
    }
    barcode_vector_result result{};
    entry_(&job, &result);
    // The sink is flushed only after the module reports success. A nonzero result.ok in the
    // failure branch therefore means the flush failed, and the reason comes from the sink instead
    // of the module.
    outcome.ok = result.ok != 0 && sink.flush();
    if (!outcome.ok) {
        outcome.reason = result.ok != 0 ? "writing the document: " + sink.errorText() : result.reason;
    }
    return outcome;
}

// Starts from the running program's own file, so neither the working directory nor the name it was
// called by matters. An unreadable link gives an empty list. lexically_normal folds ".." by text
// alone, as /a/b/../c becomes /a/c.
std::vector<std::filesystem::path> VectorModule::installedLocations() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    const std::filesystem::path folder = program.parent_path();
    return {folder / BARCODE_VECTOR_MODULE_FILE,
            (folder / BARCODE_VECTOR_FROM_PROGRAM / BARCODE_VECTOR_MODULE_FILE).lexically_normal()};
}

VectorModule VectorModule::installed() {
    std::string looked;
    for (const auto& location : installedLocations()) {
        std::error_code error;
        // The first file that exists decides: if it then fails to load, the next location is not
        // tried. An error while looking counts as not there.
        if (std::filesystem::exists(location, error)) {
            return VectorModule(location);
        }
        looked += (looked.empty() ? "" : ", ") + location.string();
    }
    // Each location passed over adds to the list, so an empty one means there were no locations at
    // all.
    if (looked.empty()) {
        return VectorModule(NotFound{"cannot find the vector output module: the running program's file is unknown"});
    }
    return VectorModule(NotFound{"the vector output module is not installed; looked for " + looked});
}

namespace {

const VectorModule& installedModule() {
    // Initialised once, even when several threads make the first call together. A failed lookup is
    // kept too, so later writes give the same reason without searching again.
    static const VectorModule module = VectorModule::installed();
    return module;
}

}  // namespace

SymbolDocumentResult writeVectorImage(FileFormat format, ByteSink& sink, const VectorDrawing& drawing) {
    return installedModule().write(format, sink, drawing);
}

}  // namespace barcode
