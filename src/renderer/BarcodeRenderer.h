#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/EncodedSymbol.h"
#include "renderer/BarcodeSettings.h"
#include "surface/DrawSurface.h"
#include "surface/Geometry.h"
#include "platform/PlatformObject.h"

namespace barcode {

// Whether a draw of rect for this symbology and text length composes anything: the area
// raised to the symbology's minimum must fit in 32 bits and its image in kMaxImageBytes.
// draw makes this judgement itself and, when it fails, composes and copies nothing.
[[nodiscard]] bool drawFitsBound(const Rect& rect, std::int32_t symbology, std::size_t textLength) noexcept;

// Draws linear barcodes with their human-readable characters, and QR Code symbols. One
// renderer serves one draw at a time; separate renderers share nothing but constant data.
class BarcodeRenderer {
public:
    BarcodeRenderer();
    BarcodeRenderer(const BarcodeRenderer&) = delete;
    BarcodeRenderer& operator=(const BarcodeRenderer&) = delete;
    virtual ~BarcodeRenderer();

    void resetDefaults();
    void setBarColor(ColorRef color) noexcept { settings.barColor = color; }
    void setBackColor(ColorRef color) noexcept { settings.backColor = color; }
    [[nodiscard]] std::int32_t symbologyCount() const noexcept;

    // Paints settings->symbology for settings->text into rect of target: the symbol is
    // composed off-screen and reaches target in one copy.
    void draw(DrawSurface* target, const Rect* rect, const BarcodeSettings* settings);

    // Catalogue lookups; an index outside 0..10 leaves out unchanged.
    static void symbologyName(std::string& out, std::int32_t index);
    static void defaultText(std::string& out, std::int32_t index);

    // What the encoder of symbology makes of text, without drawing it: nothing for a
    // symbology without a symbol. The encoder table answers; this keeps the renderer's
    // callers where they were.
    [[nodiscard]] static std::optional<EncodedSymbol> encodedSymbol(std::int32_t symbology, std::string_view text);

    // Encoders, called by draw with area, surface and settings prepared.
    void drawUpcA();
    void drawUpcE();
    void drawEan13();
    void drawEan8();
    void drawInterleaved2of5();
    void drawCode39();
    void drawPrefixedEan13();
    void drawQrCode();
    void drawSymbology8();
    void drawSymbology9();
    void drawSymbology10();

    // Pattern providers: each replaces out with one piece chosen by selector and digit.
    static void upcAPattern(std::int32_t selector, std::int32_t digit, std::string& out);
    static void ean13Pattern(std::int32_t selector, std::int32_t digit, std::string& out);
    static void prefixedEan13Pattern(std::int32_t selector, std::int32_t digit, std::string& out);
    static void ean8Pattern(std::int32_t selector, std::int32_t digit, std::string& out);
    static void upcEPattern(std::int32_t selector, std::int32_t digit, std::string& out);
    static void interleaved2of5Pattern(std::int32_t selector, std::int32_t digit, std::string& out);
    static void code39Pattern(std::int32_t index, std::string& out);

    // Renderer state, in declaration order. platformObject, auxValue and stringTable
    // belong to the host integration; the drawing code never touches them.
    PlatformObject platformObject;
    std::int32_t auxValue;
    std::array<std::string, 3000> stringTable;
    BarcodeSettings settings;
    DrawSurface* surface;  // the off-screen surface during draw, null otherwise; never owned
    Rect area;             // zero-based drawing area of the current draw

private:
    void resetHostState();
    void resetHostStrings();
    void resetHostResources();
};

}  // namespace barcode
