/*
 * Offers the renderer and the text rules to hosts through plain C functions that return status
 * codes. Calls check their pointers, sizes and texts first, then convert them to the core's types,
 * and write results back at the end. Calls on a renderer hold its flag while they run, and a
 * second call at the same time gets a busy status instead of waiting. Work that may throw runs
 * inside guarded, because no exception may cross into C. The message handler belongs to the whole
 * process, not to one renderer, and has a mutex of its own.
 */
#include "host/barcoderender.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "host/CallRules.h"
#include "catalogue/SymbologyRecord.h"
#include "catalogue/TextConstants.h"
#include "gs1/ElementString.h"
#include "label/SymbolLayout.h"
#include "renderer/BarcodeRenderer.h"
#include "renderer/BarcodeSettings.h"
#include "renderer/MinimumSize.h"
#include "platform/MessageBox.h"
#include "surface/raster/FontLibrary.h"
#include "surface/raster/RasterSurface.h"
#include "text/TextNumbering.h"
#include "text/TextValidation.h"

// What the host's opaque pointer points at: the C++ renderer together with the flag that lets one
// call in at a time.
struct br_renderer {
    barcode::BarcodeRenderer renderer;
    // Set while a call uses the renderer, so that a second one at the same time is
    // turned away instead of sharing its state. Const queries take it too: a draw
    // rewrites the text they read.
    mutable std::atomic_flag inUse;
};

namespace {

using barcode::BarcodeRenderer;
using barcode::BarcodeSettings;
using namespace barcode::host;

// The header's version travels with the project's, which CMake passes in.
static_assert(std::string_view(BARCODERENDER_VERSION_STRING) == BARCODERENDER_PROJECT_VERSION,
              "barcoderender.h and the project's VERSION disagree");

// Holds a renderer's flag for one call, when no other call holds it.
class RendererLease {
public:
    // test_and_set returns the former value, so held_ is true only if the flag was clear. flag_
    // must stay declared before held_, whose initializer uses it. The acquire here pairs with the
    // release in the destructor, so a call sees what the call before it wrote, even on another
    // thread.
    explicit RendererLease(const br_renderer& renderer) noexcept
        : flag_(renderer.inUse), held_(!flag_.test_and_set(std::memory_order_acquire)) {}
    // A copy would clear the flag a second time, perhaps while another call holds it.
    RendererLease(const RendererLease&) = delete;
    RendererLease& operator=(const RendererLease&) = delete;
    ~RendererLease() {
        // A lease that was turned away must leave the flag alone, since it belongs to the call
        // that is still running.
        if (held_) {
            flag_.clear(std::memory_order_release);
        }
    }

    [[nodiscard]] bool held() const noexcept { return held_; }

private:
    std::atomic_flag& flag_;
    bool held_;
};

// Runs body on the renderer if no other call is using it.
template <typename Handle, typename Body>
std::int32_t exclusively(Handle& renderer, Body&& body) {
    // The lease lasts until body has returned, and is given up also when body throws. A call on
    // the same renderer from inside body, for example from a message handler during a draw, is
    // turned away as well.
    const RendererLease lease(renderer);
    return lease.held() ? body(renderer.renderer) : std::int32_t{BR_ERROR_BUSY};
}

// Goes field by field, so the C record and the core's settings need not share a layout. The text
// and its length must have passed checkInputText before this is called.
BarcodeSettings toSettings(const br_settings& record) {
    BarcodeSettings settings;
    settings.extraA = record.extraA;
    settings.extraB = record.extraB;
    settings.extraC = record.extraC;
    settings.symbology = record.symbology;
    settings.extraD = record.extraD;
    settings.barColor = record.barColor;
    settings.backColor = record.backColor;
    settings.extraE = record.extraE;
    settings.skipBackground = record.skipBackground;
    settings.extraF = record.extraF;
    settings.extraG = record.extraG;
    settings.text = inputText(record.text, record.textLength);
    return settings;
}

// Valid numbers run from 0 to one below the count.
bool inCatalogue(const BarcodeRenderer& renderer, std::int32_t index) noexcept {
    return index >= 0 && index < renderer.symbologyCount();
}

using CatalogueLookup = void (*)(std::string&, std::int32_t);

// The lookup runs for every index, so that symbologyName can tell the user about one
// out of range; its result is only handed out for an index in range.
std::int32_t catalogueEntry(const br_renderer* renderer, CatalogueLookup lookup, std::int32_t index, char* out,
                            std::int32_t outSize) {
    if (renderer == nullptr) {
        return BR_ERROR_NULL_POINTER;
    }
    if (const std::int32_t status = checkOutputBuffer(out, outSize); status != BR_OK) {
        return status;
    }
    // The lookup itself gets no renderer; the held one supplies the count that the index is
    // checked against.
    return exclusively(*renderer, [&](const BarcodeRenderer& held) {
        std::string entry;
        lookup(entry, index);
        if (!inCatalogue(held, index)) {
            return std::int32_t{BR_ERROR_BAD_INDEX};
        }
        return writeOutput(entry, out, outSize);
    });
}

// An output the caller may leave out by passing NULL with size 0.
bool wanted(const char* out, std::int32_t outSize) noexcept { return out != nullptr || outSize != 0; }

// Strictly less, to leave room for the terminator: four characters need an outSize of 5. outSize
// must not be negative, as the cast would turn it into a huge number.
bool fitsOutput(std::string_view text, std::int32_t outSize) noexcept {
    return text.size() < static_cast<std::size_t>(outSize);
}

// A renderer for one call: the host's, held against other calls, or one of its own.
template <typename Body>
std::int32_t withEncoder(const br_renderer* renderer, Body&& body) {
    if (renderer != nullptr) {
        return exclusively(*renderer, body);
    }
    // No other call can reach this renderer, so it needs no lease; it is freed on return.
    const auto own = std::make_unique<const BarcodeRenderer>();
    return body(*own);
}

// What br_symbol_size can tell from the rule alone: a text whose minimum width at this
// module width already lies beyond the bound is refused before it is encoded.
bool minimumFitsBound(std::int32_t symbology, std::size_t textLength, std::int32_t moduleWidth) noexcept {
    const std::optional<barcode::MinimumSize> rule = barcode::minimumSize(symbology, textLength);
    if (!rule || rule->width < 1) {
        // Without a usable rule nothing can be refused early. The check on the real size in
        // br_symbol_size still follows.
        return true;
    }
    constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
    // Dividing the limit avoids a product that could overflow. With a module width of 1000 the
    // limit is 2147483 modules, and one more is refused. moduleWidth must be at least 1, which
    // br_symbol_size checks before it calls.
    if (rule->width > int32Max / moduleWidth) {
        return false;
    }
    const auto width = static_cast<std::int32_t>(rule->width * moduleWidth);
    // Only the width is tested here, so the height goes in as 0.
    return barcode::drawFitsBound(barcode::Rect{0, 0, width, 0}, symbology, textLength);
}

constexpr std::int32_t faceKind(barcode::FaceReport::Kind kind) noexcept {
    switch (kind) {
        case barcode::FaceReport::Kind::Requested: return BR_FACE_REQUESTED;
        case barcode::FaceReport::Kind::Fallback: return BR_FACE_FALLBACK;
        case barcode::FaceReport::Kind::None: break;
    }
    // Serves Kind::None and also a value that is none of the enumerators.
    return BR_FACE_NONE;
}

// Translates by name, so the core's enumerators can be renumbered without changing the codes that
// hosts were compiled with.
constexpr std::int32_t problemKind(barcode::TextProblemKind kind) noexcept {
    switch (kind) {
        case barcode::TextProblemKind::WrongLength: return BR_TEXT_WRONG_LENGTH;
        case barcode::TextProblemKind::BadCharacter: return BR_TEXT_BAD_CHARACTER;
        case barcode::TextProblemKind::MissingPrefix: return BR_TEXT_MISSING_PREFIX;
    }
    return BR_TEXT_WRONG_LENGTH;
}

// The sentences are string literals, so they stay valid for the whole run and the host must not
// free them.
constexpr const char* statusSentence(std::int32_t status) noexcept {
    switch (status) {
        case BR_OK: return "success";
        case BR_ERROR_NULL_POINTER: return "a pointer that must not be NULL is NULL";
        case BR_ERROR_NEGATIVE_SIZE: return "a width, height, length or buffer size is negative";
        case BR_ERROR_BUFFER_TOO_SMALL: return "the buffer is too small for the text and its terminator";
        case BR_ERROR_BAD_STRIDE: return "the stride is not a multiple of 4 or is shorter than a row of pixels";
        case BR_ERROR_MISALIGNED: return "the pixel buffer is not aligned to 4 bytes";
        case BR_ERROR_BAD_INDEX: return "the symbology number is not in the catalogue";
        case BR_ERROR_INTERNAL: return "an unexpected failure inside the library, such as running out of memory";
        case BR_ERROR_TOO_LARGE:
            return "the text is longer than the library accepts, or the image would exceed 64 Mi pixels";
        case BR_ERROR_BUSY: return "another call on the same renderer is still running";
        case BR_ERROR_OUT_OF_RANGE: return "a value is outside the range the call takes";
        case BR_ERROR_NO_SYMBOL: return "the symbology draws no symbol of this text";
        case BR_ERROR_TEXT_REFUSED:
            return "the text is refused: a wrong check digit, or data the symbol would change (see the label's problem)";
        default: break;
    }
    // A number that is no status gets a sentence too, so the result is not a null pointer.
    return "not a status of this library";
}

// As constructed it means a text without problems: kind BR_TEXT_VALID, position 0 and no reason.
struct FoundProblem {
    std::int32_t kind = BR_TEXT_VALID;
    std::int32_t position = 0;
    std::string reason;
};

// The rule's problem first, as br_is_valid_text judges; then whether a symbol is drawn.
// The first problem of a GS1 element string, its sentence cut to what the reason's
// buffer always holds; none for other symbologies and for good element strings.
std::optional<FoundProblem> gs1Problem(std::string_view text, std::int32_t symbology) {
    if (symbology != static_cast<std::int32_t>(barcode::Symbology::Gs1_128)) {
        return std::nullopt;
    }
    // Parsed with the default options, so missing companion AIs and data beyond the limit of a
    // linear symbol count as problems.
    const barcode::gs1::ElementString parsed = barcode::gs1::parseElementString(text);
    if (parsed.ok()) {
        return std::nullopt;
    }
    // The first in the list: what the parser found in the elements comes before repeats and pairs,
    // and the size limit comes last.
    const barcode::gs1::Problem& first = parsed.problems.front();
    std::string reason = barcode::gs1::locatedSentence(first);
    // Can only shorten the sentence, because the new size is the smaller of the two; the 1 taken
    // off is for the terminator.
    reason.resize(std::min<std::size_t>(reason.size(), BR_TEXT_PROBLEM_SIZE - 1));
    return FoundProblem{BR_TEXT_GS1_ELEMENT, static_cast<std::int32_t>(first.position), std::move(reason)};
}

FoundProblem firstTextProblem(std::string_view text, std::int32_t symbology) {
    // Asked first, so that a bad element string is explained by its AI and position and not by the
    // general rule for the symbology.
    if (std::optional<FoundProblem> problem = gs1Problem(text, symbology)) {
        return std::move(*problem);
    }
    if (const std::optional<barcode::TextProblem> problem = barcode::findTextProblem(text, symbology)) {
        // Only a bad byte has a position. A position counts bytes of a text no longer
        // than BR_MAX_TEXT_LENGTH, so it fits.
        const bool aboutOneByte = problem->kind == barcode::TextProblemKind::BadCharacter;
        return {problemKind(problem->kind), aboutOneByte ? static_cast<std::int32_t>(problem->position) : 0,
                barcode::describeTextProblem(*problem)};
    }
    // Reached when the text passes the rules above; an empty sentence means that its length gives
    // no reason against a symbol.
    std::string noSymbol = barcode::textLengthProblem(symbology, text.size());
    if (noSymbol.empty()) {
        return {};
    }
    return {BR_TEXT_NO_SYMBOL, 0, std::move(noSymbol)};
}

// The host's handler and its context, read and replaced together.
struct HostHandler {
    // A null handler means that the host has none set.
    br_message_handler handler = nullptr;
    void* context = nullptr;
};

// Guards hostHandler, which all renderers and threads share.
std::mutex hostHandlerMutex;
HostHandler hostHandler;

// The first parameter goes unused: the host's context comes from hostHandler, so that it matches
// the handler it was set with. Being noexcept, it has to catch whatever the lock or the copy
// throws.
void forwardToHost(void*, std::string_view message) noexcept {
    try {
        HostHandler current;
        {
            const std::lock_guard lock(hostHandlerMutex);
            // Copied so that the lock is released before the host's code runs. A handler may then
            // call br_set_message_handler itself without a deadlock. In turn, a handler replaced
            // on another thread can still be running, or be about to run, with its old context, so
            // the host should not free that context at once.
            current = hostHandler;
        }
        if (current.handler != nullptr) {
            // A string_view need not end in a terminator, which a C handler expects. The copy
            // lives only until the handler returns, so a host that keeps the message must copy it.
            const std::string terminated(message);
            current.handler(current.context, terminated.c_str());
        }
    } catch (...) {
        // Without the lock or memory for the copy the message cannot be shown; the
        // caller goes on.
    }
}

}  // namespace

extern "C" {

// Returns a null pointer on failure, since there is no status to return. The host owns the
// renderer and gives it back to br_renderer_destroy.
br_renderer* br_renderer_create(void) {
    try {
        return new br_renderer;
    } catch (...) {
        return nullptr;
    }
}

// A null pointer is accepted, as delete ignores it. No other call may be using the renderer,
// because the flag is not consulted here.
void br_renderer_destroy(br_renderer* renderer) { delete renderer; }

int32_t br_draw(br_renderer* renderer, void* pixels, int32_t width, int32_t height, int32_t stride,
                const br_rect* rect, const br_settings* settings) {
    return guarded([&] {
        if (renderer == nullptr || pixels == nullptr || rect == nullptr || settings == nullptr) {
            return std::int32_t{BR_ERROR_NULL_POINTER};
        }
        if (const std::int32_t status = checkImage(pixels, width, height, stride); status != BR_OK) {
            return status;
        }
        // Must come before the length is cast to std::size_t below, where a negative one would
        // become huge.
        if (const std::int32_t status = checkInputText(settings->text, settings->textLength); status != BR_OK) {
            return status;
        }
        // The renderer would compose nothing for such a draw but keep its settings; the
        // host is told instead, and the renderer keeps the text it had.
        const barcode::Rect destination{rect->left, rect->top, rect->right, rect->bottom};
        if (!barcode::drawFitsBound(destination, settings->symbology,
                                    static_cast<std::size_t>(settings->textLength))) {
            return std::int32_t{BR_ERROR_TOO_LARGE};
        }
        return exclusively(*renderer, [&](BarcodeRenderer& held) {
            // Built under the lease, so a call that is turned away as busy does not convert the
            // settings for nothing.
            const BarcodeSettings drawSettings = toSettings(*settings);
            // The host gives the stride in bytes while the view counts it in pixels, hence the
            // division. The view uses the host's memory directly, so drawing writes straight into
            // it.
            barcode::RasterSurface target(
                barcode::PixelView{static_cast<std::uint32_t*>(pixels), width, height, stride / bytesPerPixel});
            held.draw(&target, &destination, &drawSettings);
            return std::int32_t{BR_OK};
        });
    });
}

// Gives the text in the renderer's settings, which a draw replaces. That is why a mere query takes
// the lease.
int32_t br_renderer_text(const br_renderer* renderer, char* out, int32_t out_size) {
    return guarded([&] {
        if (renderer == nullptr) {
            return std::int32_t{BR_ERROR_NULL_POINTER};
        }
        if (const std::int32_t status = checkOutputBuffer(out, out_size); status != BR_OK) {
            return status;
        }
        return exclusively(*renderer,
                           [&](const BarcodeRenderer& held) { return writeOutput(held.settings.text, out, out_size); });
    });
}

// Needs no guarded, since neither the lease nor the body can throw. Error codes share the return
// value with the count, so the host has to tell them apart.
int32_t br_symbology_count(const br_renderer* renderer) {
    if (renderer == nullptr) {
        return BR_ERROR_NULL_POINTER;
    }
    return exclusively(*renderer, [](const BarcodeRenderer& held) noexcept { return held.symbologyCount(); });
}

int32_t br_symbology_name(const br_renderer* renderer, int32_t index, char* out, int32_t out_size) {
    return guarded([&] { return catalogueEntry(renderer, &BarcodeRenderer::symbologyName, index, out, out_size); });
}

int32_t br_default_text(const br_renderer* renderer, int32_t index, char* out, int32_t out_size) {
    return guarded([&] { return catalogueEntry(renderer, &BarcodeRenderer::defaultText, index, out, out_size); });
}

// Works on the text alone, so it takes no renderer and cannot be busy. The return value carries
// either the verdict of isValidText or an error status.
int32_t br_is_valid_text(const char* text, int32_t length, int32_t symbology) {
    return guarded([&] {
        if (const std::int32_t status = checkInputText(text, length); status != BR_OK) {
            return status;
        }
        return barcode::isValidText(std::string(inputText(text, length)), symbology);
    });
}

int32_t br_increment_text(const char* text, int32_t length, uint32_t step, int32_t symbology, char* out,
                          int32_t out_size) {
    return guarded([&] {
        if (const std::int32_t status = checkInputText(text, length); status != BR_OK) {
            return status;
        }
        // Comes before the increment, so no work is done for a buffer that would be refused.
        if (const std::int32_t status = checkOutputBuffer(out, out_size); status != BR_OK) {
            return status;
        }
        return writeOutput(barcode::incrementText(std::string(inputText(text, length)), step, symbology), out,
                           out_size);
    });
}

int32_t br_set_message_handler(br_message_handler handler, void* context) {
    return guarded([&] {
        // Held across both steps, so that two threads replacing the handler at once
        // leave the core's handler and the forwarded one in agreement.
        const std::lock_guard lock(hostHandlerMutex);
        hostHandler = HostHandler{handler, context};
        // The forwarder goes in only while the host has a handler; without one the core's handler
        // is cleared as well. The context is null because forwardToHost takes the host's from
        // hostHandler.
        barcode::setMessageBoxHandler(handler != nullptr ? forwardToHost : nullptr, nullptr);
        return std::int32_t{BR_OK};
    });
}

int32_t br_last_message(char* out, int32_t out_size) {
    return guarded([&] {
        if (const std::int32_t status = checkOutputBuffer(out, out_size); status != BR_OK) {
            return status;
        }
        // The message is kept by the core and not by a renderer, so it may come from a call on any
        // of them.
        return writeOutput(barcode::lastShownMessage(), out, out_size);
    });
}

const char* br_status_message(int32_t status) { return statusSentence(status); }

const char* br_version(void) { return BARCODERENDER_VERSION_STRING; }

// Works out how large a symbol would be drawn at a given module width, without a renderer. The
// checks go from cheap to costly, and width and height are written only on success, so a failed
// call leaves the host's values as they were.
int32_t br_symbol_size(int32_t symbology, const char* text, int32_t length, int32_t module_width, int32_t* width,
                       int32_t* height) {
    return guarded([&] {
        if (width == nullptr || height == nullptr) {
            return std::int32_t{BR_ERROR_NULL_POINTER};
        }
        if (const std::int32_t status = checkInputText(text, length); status != BR_OK) {
            return status;
        }
        // minimumFitsBound divides by the module width, so zero has to be refused before it.
        if (module_width < 1) {
            return std::int32_t{BR_ERROR_OUT_OF_RANGE};
        }
        if (!barcode::isCatalogued(symbology)) {
            return std::int32_t{BR_ERROR_BAD_INDEX};
        }
        const auto textLength = static_cast<std::size_t>(length);
        // Spares the encoding of a text that could not fit in any case.
        if (!minimumFitsBound(symbology, textLength, module_width)) {
            return std::int32_t{BR_ERROR_TOO_LARGE};
        }
        const std::optional<barcode::SymbolSize> size =
            barcode::symbolDrawingSize(symbology, inputText(text, length), module_width);
        if (!size) {
            return std::int32_t{BR_ERROR_NO_SYMBOL};
        }
        constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
        // Tested before the casts below, which would otherwise cut a larger number down to a wrong
        // size.
        if (size->width > int32Max || size->height > int32Max) {
            return std::int32_t{BR_ERROR_TOO_LARGE};
        }
        const auto w = static_cast<std::int32_t>(size->width);
        const auto h = static_cast<std::int32_t>(size->height);
        // The earlier test knew only the least width, or nothing at all without a rule; this one
        // judges the actual width and height.
        if (!barcode::drawFitsBound(barcode::Rect{0, 0, w, h}, symbology, textLength)) {
            return std::int32_t{BR_ERROR_TOO_LARGE};
        }
        *width = w;
        *height = h;
        return std::int32_t{BR_OK};
    });
}

int32_t br_symbology_short_name(int32_t index, char* out, int32_t out_size) {
    return guarded([&] {
        if (const std::int32_t status = checkOutputBuffer(out, out_size); status != BR_OK) {
            return status;
        }
        const barcode::SymbologyRecord* record = barcode::findSymbologyRecord(index);
        // A number without a record is an error status, tested before the record is read.
        return record == nullptr ? std::int32_t{BR_ERROR_BAD_INDEX} : writeOutput(record->shortName, out, out_size);
    });
}

// Returns the kind of the first problem, not a length, so BR_TEXT_VALID is the answer for a good
// text. The reason and the position go out through the pointers.
int32_t br_text_problem(const char* text, int32_t length, int32_t symbology, int32_t* position, char* out,
                        int32_t out_size) {
    return guarded([&] {
        if (position == nullptr) {
            return std::int32_t{BR_ERROR_NULL_POINTER};
        }
        if (const std::int32_t status = checkInputText(text, length); status != BR_OK) {
            return status;
        }
        if (const std::int32_t status = checkOutputBuffer(out, out_size); status != BR_OK) {
            return status;
        }
        const FoundProblem problem = firstTextProblem(inputText(text, length), symbology);
        // Tested before anything is written, so a buffer that is too small leaves both the buffer
        // and *position untouched.
        if (out != nullptr && !fitsOutput(problem.reason, out_size)) {
            return std::int32_t{BR_ERROR_BUFFER_TOO_SMALL};
        }
        if (out != nullptr) {
            writeOutput(problem.reason, out, out_size);
        }
        *position = problem.position;
        return problem.kind;
    });
}

// Gives the data a symbol would encode and the text printed with it, either of which the host may
// leave out. The renderer may be null, in which case one is made for this call alone.
int32_t br_encoded_data(const br_renderer* renderer, int32_t symbology, const char* text, int32_t length,
                        char* data_out, int32_t data_size, char* printed_out, int32_t printed_size) {
    return guarded([&] {
        if (const std::int32_t status = checkInputText(text, length); status != BR_OK) {
            return status;
        }
        if (const std::int32_t status = checkOutputBuffer(data_out, data_size); status != BR_OK) {
            return status;
        }
        if (const std::int32_t status = checkOutputBuffer(printed_out, printed_size); status != BR_OK) {
            return status;
        }
        if (!barcode::isCatalogued(symbology)) {
            return std::int32_t{BR_ERROR_BAD_INDEX};
        }
        return withEncoder(renderer, [&](const BarcodeRenderer& held) {
            const std::optional<barcode::EncodedSymbol> encoded = held.encodedSymbol(symbology, inputText(text, length));
            if (!encoded) {
                return std::int32_t{BR_ERROR_NO_SYMBOL};
            }
            const bool wantData = wanted(data_out, data_size);
            const bool wantPrinted = wanted(printed_out, printed_size);
            if (!wantData && !wantPrinted) {
                // With both outputs left out, the longer text decides the result, so a host can
                // size two equal buffers from one call: with 20 characters of data and 30 printed,
                // the printed text is taken.
                return writeOutput(encoded->data.size() >= encoded->printed.size() ? encoded->data : encoded->printed,
                                   nullptr, 0);
            }
            // Both are tested before either is written, so a failure does not leave one buffer
            // filled and the other not.
            if ((wantData && !fitsOutput(encoded->data, data_size)) ||
                (wantPrinted && !fitsOutput(encoded->printed, printed_size))) {
                return std::int32_t{BR_ERROR_BUFFER_TOO_SMALL};
            }
            if (wantPrinted) {
                writeOutput(encoded->printed, printed_out, printed_size);
            }
            // The result comes from the data even when the host asked only for the printed text.
            return wantData ? writeOutput(encoded->data, data_out, data_size) : writeOutput(encoded->data, nullptr, 0);
        });
    });
}

// Reports which font family the library's text is drawn with, and through kind whether that is the
// requested face, a fallback or none.
int32_t br_text_face(char* out, int32_t out_size, int32_t* kind) {
    return guarded([&] {
        if (kind == nullptr) {
            return std::int32_t{BR_ERROR_NULL_POINTER};
        }
        if (const std::int32_t status = checkOutputBuffer(out, out_size); status != BR_OK) {
            return status;
        }
        const barcode::FaceReport face = barcode::reportFace(barcode::fontFace);
        const std::int32_t length = writeOutput(face.family, out, out_size);
        // A negative result is an error, and kind is then left as the host had it.
        if (length >= 0) {
            *kind = faceKind(face.kind);
        }
        return length;
    });
}

int32_t br_keep_font_cache(int32_t keep) {
    return guarded([&] {
        std::string folder = keep != 0 ? barcode::defaultFontCacheFolder() : std::string();
        // An empty name here means that no default folder could be found. The call fails before
        // the setting changes; with keep 0 the empty name is passed on as it is.
        if (keep != 0 && folder.empty()) {
            return std::int32_t{BR_ERROR_OUT_OF_RANGE};
        }
        barcode::setFontCacheFolder(std::move(folder));
        return std::int32_t{BR_OK};
    });
}

}  // extern "C"
