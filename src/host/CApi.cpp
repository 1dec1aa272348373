#include "host/barcoderender.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>

#include "renderer/BarcodeRenderer.h"
#include "renderer/BarcodeSettings.h"
#include "platform/MessageBox.h"
#include "surface/raster/RasterSurface.h"
#include "text/TextNumbering.h"
#include "text/TextValidation.h"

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

constexpr std::int32_t bytesPerPixel = sizeof(std::uint32_t);

// Runs one entry point's body so that no exception crosses into the host.
template <typename Body>
std::int32_t guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return BR_ERROR_INTERNAL;
    }
}

// Holds a renderer's flag for one call, when no other call holds it.
class RendererLease {
public:
    explicit RendererLease(const br_renderer& renderer) noexcept
        : flag_(renderer.inUse), held_(!flag_.test_and_set(std::memory_order_acquire)) {}
    RendererLease(const RendererLease&) = delete;
    RendererLease& operator=(const RendererLease&) = delete;
    ~RendererLease() {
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
    const RendererLease lease(renderer);
    return lease.held() ? body(renderer.renderer) : std::int32_t{BR_ERROR_BUSY};
}

// Judged on the length alone, so that an oversized text is refused before a byte of it
// is read or copied.
std::int32_t checkInputText(const char* text, std::int32_t length) noexcept {
    if (length < 0) {
        return BR_ERROR_NEGATIVE_SIZE;
    }
    if (length > BR_MAX_TEXT_LENGTH) {
        return BR_ERROR_TOO_LARGE;
    }
    return text == nullptr && length > 0 ? BR_ERROR_NULL_POINTER : BR_OK;
}

std::string_view inputText(const char* text, std::int32_t length) noexcept {
    return length == 0 ? std::string_view{} : std::string_view{text, static_cast<std::size_t>(length)};
}

// out == NULL is only allowed as a size query, with out_size 0.
std::int32_t checkOutputBuffer(const char* out, std::int32_t outSize) noexcept {
    if (outSize < 0) {
        return BR_ERROR_NEGATIVE_SIZE;
    }
    return out == nullptr && outSize > 0 ? BR_ERROR_NULL_POINTER : BR_OK;
}

// For a buffer that passed checkOutputBuffer. The whole text and its terminator go in,
// or nothing is written; a text whose length and terminator exceed what an int32_t can
// count fits no buffer at all.
std::int32_t writeOutput(std::string_view text, char* out, std::int32_t outSize) noexcept {
    constexpr auto largest = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    if (text.size() >= largest) {
        return BR_ERROR_BUFFER_TOO_SMALL;
    }
    const auto length = static_cast<std::int32_t>(text.size());
    if (out == nullptr) {
        return length;
    }
    if (length >= outSize) {
        return BR_ERROR_BUFFER_TOO_SMALL;
    }
    std::memcpy(out, text.data(), text.size());
    out[length] = '\0';
    return length;
}

std::int32_t checkImage(const void* pixels, std::int32_t width, std::int32_t height, std::int32_t stride) noexcept {
    if (width < 0 || height < 0) {
        return BR_ERROR_NEGATIVE_SIZE;
    }
    // In 64 bits, so that a width near the 32-bit limit cannot wrap round to a small row.
    if (stride < 0 || stride % bytesPerPixel != 0 ||
        std::int64_t{stride} < std::int64_t{width} * bytesPerPixel) {
        return BR_ERROR_BAD_STRIDE;
    }
    return reinterpret_cast<std::uintptr_t>(pixels) % alignof(std::uint32_t) != 0 ? BR_ERROR_MISALIGNED : BR_OK;
}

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

bool inCatalogue(const BarcodeRenderer& renderer, std::int32_t index) noexcept {
    return index >= 0 && index < renderer.symbologyCount();
}

using CatalogueLookup = void (BarcodeRenderer::*)(std::string&, std::int32_t) const;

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
    return exclusively(*renderer, [&](const BarcodeRenderer& held) {
        std::string entry;
        (held.*lookup)(entry, index);
        if (!inCatalogue(held, index)) {
            return std::int32_t{BR_ERROR_BAD_INDEX};
        }
        return writeOutput(entry, out, outSize);
    });
}

// The host's handler and its context, read and replaced together.
struct HostHandler {
    br_message_handler handler = nullptr;
    void* context = nullptr;
};

std::mutex hostHandlerMutex;
HostHandler hostHandler;

void forwardToHost(void*, std::string_view message) noexcept {
    try {
        HostHandler current;
        {
            const std::lock_guard lock(hostHandlerMutex);
            current = hostHandler;
        }
        if (current.handler != nullptr) {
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

br_renderer* br_renderer_create(void) {
    try {
        return new br_renderer;
    } catch (...) {
        return nullptr;
    }
}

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
            const BarcodeSettings drawSettings = toSettings(*settings);
            barcode::RasterSurface target(
                barcode::PixelView{static_cast<std::uint32_t*>(pixels), width, height, stride / bytesPerPixel});
            held.draw(&target, &destination, &drawSettings);
            return std::int32_t{BR_OK};
        });
    });
}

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
        barcode::setMessageBoxHandler(handler != nullptr ? forwardToHost : nullptr, nullptr);
        return std::int32_t{BR_OK};
    });
}

}  // extern "C"
