#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>
#include <string>
#include <vector>

#include "surface/DrawSurface.h"

namespace barcode::testing {

// One drawing-surface call as the renderer made it.
struct SurfaceCall {
    enum class Kind {
        FillRect,
        CreateFont,
        SelectFont,
        SetTextColor,
        SetTransparentText,
        DrawText,
        ReleaseFont,
        CreateCompatibleSurface,
        CopyTo,
        ReleaseImage,
    };
    Kind kind;
    int surfaceId = 0;        // which surface received the call (0: the host's)
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::int32_t srcX = 0, srcY = 0;
    ColorRef color = 0;
    std::string text;         // DrawText text, CreateFont face
    FontRequest font;         // CreateFont only (face copied into text)
    int targetId = -1;        // CopyTo target surface
    bool fontIsNull = false;  // SelectFont argument was null
};

// Shared by a recording target and every surface made from it, so that one log shows
// the calls in the order they happened across surfaces.
struct CallLog {
    std::vector<SurfaceCall> calls;
    int nextSurfaceId = 0;

    [[nodiscard]] std::vector<SurfaceCall> ofKind(SurfaceCall::Kind kind) const;
    [[nodiscard]] std::size_t count(SurfaceCall::Kind kind) const;
};

// A bar as a fillRect drew it: where it starts and how wide it is.
struct Bar {
    std::int32_t x;
    std::int32_t width;
    friend bool operator==(const Bar&, const Bar&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Bar& bar) {
        return out << "{x " << bar.x << ", width " << bar.width << "}";
    }
};

// The bars and the texts in the order they were drawn.
[[nodiscard]] std::vector<Bar> barsIn(const CallLog& log);
[[nodiscard]] std::vector<std::string> textsIn(const CallLog& log);

// Bars of an element sequence written as the standards write it: alternately bar and
// space from a bar, 'n' narrow (one module) and 'w' wide (two modules).
[[nodiscard]] std::vector<Bar> barsOf(std::string_view elements, std::int32_t left, std::int32_t module);

// Records every call and draws nothing. createCompatibleSurface makes another
// recording surface on the same log.
class RecordingSurface final : public DrawSurface {
public:
    explicit RecordingSurface(std::shared_ptr<CallLog> log = std::make_shared<CallLog>());

    void fillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                  ColorRef color) override;
    Font createFont(const FontRequest& request) override;
    Font* selectFont(Font* font) override;
    void setTextColor(ColorRef color) override;
    void setTransparentText() override;
    void drawText(std::int32_t x, std::int32_t y, std::string_view text) override;
    void releaseFont(Font& font) override;
    std::unique_ptr<DrawSurface> createCompatibleSurface(std::int32_t width, std::int32_t height) override;
    void copyTo(DrawSurface& target, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height, std::int32_t srcX, std::int32_t srcY) override;
    void releaseImage() override;
    PixelView pixels() noexcept override { return {}; }

    [[nodiscard]] int id() const noexcept { return id_; }
    [[nodiscard]] const CallLog& log() const noexcept { return *log_; }
    [[nodiscard]] std::shared_ptr<CallLog> sharedLog() const noexcept { return log_; }
    [[nodiscard]] Font* selectedFont() const noexcept { return selected_; }

private:
    SurfaceCall& record(SurfaceCall::Kind kind);

    std::shared_ptr<CallLog> log_;
    int id_;
    Font* selected_ = nullptr;
};

}  // namespace barcode::testing
