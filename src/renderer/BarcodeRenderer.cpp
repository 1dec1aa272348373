#include "renderer/BarcodeRenderer.h"

#include <array>
#include <limits>
#include <optional>

#include "renderer/MinimumSize.h"
#include "catalogue/Symbology.h"
#include "catalogue/TextConstants.h"

namespace barcode {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

constexpr std::int32_t saturateToInt32(std::int64_t value) noexcept {
    return static_cast<std::int32_t>(value < kInt32Min ? kInt32Min : value > kInt32Max ? kInt32Max : value);
}

// The renderer's draw operation of each of its symbologies, by number.
using DrawOperation = void (BarcodeRenderer::*)();
constexpr std::array<DrawOperation, kSymbologyCount> drawOperations{
    &BarcodeRenderer::drawUpcA,         &BarcodeRenderer::drawUpcE,
    &BarcodeRenderer::drawEan13,        &BarcodeRenderer::drawEan8,
    &BarcodeRenderer::drawInterleaved2of5, &BarcodeRenderer::drawCode39,
    &BarcodeRenderer::drawPrefixedEan13, &BarcodeRenderer::drawQrCode,
    &BarcodeRenderer::drawSymbology8,   &BarcodeRenderer::drawSymbology9,
    &BarcodeRenderer::drawSymbology10,
};

struct PlannedArea {
    Rect area;
    bool areaChanged = false;
};

// Normalises the host's rectangle and applies the symbology's minimum size. Returns
// nothing when the area does not fit in 32 bits or its image would exceed
// kMaxImageBytes: such a draw composes nothing.
std::optional<PlannedArea> planArea(const Rect& rect, std::int32_t symbology, std::size_t textLength) noexcept {
    const std::int64_t width = std::int64_t{rect.right} - rect.left;
    const std::int64_t height = std::int64_t{rect.bottom} - rect.top;
    const std::int64_t absoluteWidth = width < 0 ? -width : width;
    const std::int64_t absoluteHeight = height < 0 ? -height : height;
    // Only the renderer's own symbologies have a minimum size here.
    const EnlargedSize size = isCatalogued(symbology)
                                  ? enlargeToMinimum(symbology, textLength, absoluteWidth, absoluteHeight)
                                  : EnlargedSize{absoluteWidth, absoluteHeight, false};
    if (size.width > kInt32Max || size.height > kInt32Max || size.width * size.height > kMaxImageBytes / 4) {
        return std::nullopt;
    }
    // QR Code has no rule but always copies bottom-aligned.
    const bool areaChanged = size.enlarged || symbology == static_cast<std::int32_t>(Symbology::QrCode);
    return PlannedArea{Rect{0, 0, static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height)},
                       areaChanged};
}

}  // namespace

bool drawFitsBound(const Rect& rect, std::int32_t symbology, std::size_t textLength) noexcept {
    return planArea(rect, symbology, textLength).has_value();
}

BarcodeRenderer::BarcodeRenderer() {
    surface = nullptr;
    auxValue = 0;
    resetDefaults();
}

BarcodeRenderer::~BarcodeRenderer() { surface = nullptr; }

void BarcodeRenderer::resetDefaults() {
    settings.symbology = static_cast<std::int32_t>(Symbology::UpcA);
    defaultText(settings.text, settings.symbology);
    settings.extraE = 1;
    settings.barColor = 0x000000;
    settings.backColor = 0xFFFFFF;
    resetHostState();
    resetHostStrings();
    resetHostResources();
}

// The host integration owns platformObject, auxValue and stringTable; these reset
// points are where it would restore them. The drawing code keeps nothing there.
void BarcodeRenderer::resetHostState() {}
void BarcodeRenderer::resetHostStrings() {}
void BarcodeRenderer::resetHostResources() {}

std::int32_t BarcodeRenderer::symbologyCount() const noexcept { return kSymbologyCount; }

void BarcodeRenderer::draw(DrawSurface* target, const Rect* rect, const BarcodeSettings* hostSettings) {
    settings = *hostSettings;
    const std::optional<PlannedArea> planned = planArea(*rect, settings.symbology, settings.text.size());
    if (!planned) {
        area = Rect{};
        return;
    }
    area = planned->area;

    std::unique_ptr<DrawSurface> offscreen = target->createCompatibleSurface(area.right, area.bottom);
    surface = offscreen.get();
    if (settings.skipBackground == 0) {
        surface->fillRect(area.left, area.top, area.right - area.left, area.bottom - area.top, settings.backColor);
    }

    if (isCatalogued(settings.symbology)) {
        (this->*drawOperations[static_cast<std::size_t>(settings.symbology)])();
    }

    // The host's rectangle as passed: a reversed one gives a negative size, which
    // copies nothing. Both differences fit in 32 bits because the area did.
    const std::int64_t copyWidth = std::int64_t{rect->right} - rect->left;
    const std::int64_t copyHeight = std::int64_t{rect->bottom} - rect->top;
    const std::int64_t sourceY = planned->areaChanged ? (area.bottom - area.top) - copyHeight : 0;
    surface->copyTo(*target, rect->left, rect->top, static_cast<std::int32_t>(copyWidth),
                    static_cast<std::int32_t>(copyHeight), 0, saturateToInt32(sourceY));

    releaseSurface(std::move(offscreen));
    surface = nullptr;
}

}  // namespace barcode
