#include "renderer/BarcodeRenderer.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "renderer/Symbology.h"
#include "renderer/TextConstants.h"

namespace barcode {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

constexpr std::int32_t saturateToInt32(std::int64_t value) noexcept {
    return static_cast<std::int32_t>(value < kInt32Min ? kInt32Min : value > kInt32Max ? kInt32Max : value);
}

// Minimum width in pixels (one pixel per module) and height factor of a symbology.
// Widths that grow with the text are computed in 64 bits: a long enough text makes
// them exceed any 32-bit area.
struct MinimumSize {
    std::int64_t width;
    std::int64_t heightFactor;
};

std::optional<MinimumSize> minimumSize(std::int32_t symbology, std::int64_t textLength) {
    switch (static_cast<Symbology>(symbology)) {
        case Symbology::UpcA:
        case Symbology::Ean13:
        case Symbology::PrefixedEan13: return MinimumSize{109, 18};
        case Symbology::UpcE: return MinimumSize{65, 18};
        case Symbology::Ean8: return MinimumSize{81, 18};
        case Symbology::Interleaved2of5: return MinimumSize{7 * (textLength + textLength % 2) + 8, 12};
        case Symbology::Code39: return MinimumSize{13 * (textLength + 2) - 1, 22};
        case Symbology::Symbology8: return MinimumSize{8 * (textLength + 2) - 1, 22};
        case Symbology::Symbology9: return MinimumSize{11 * textLength - 1, 22};
        case Symbology::Symbology10: return MinimumSize{12 * (textLength + 2) - 5, 22};
        case Symbology::Symbology7: break;
    }
    return std::nullopt;
}

struct PlannedArea {
    Rect area;
    bool areaChanged = false;
};

// Normalises the host's rectangle and applies the symbology's minimum size. Returns
// nothing when the area does not fit in 32 bits or its image would exceed
// kMaxImageBytes: such a draw composes nothing.
std::optional<PlannedArea> planArea(const Rect& rect, std::int32_t symbology, std::size_t textLength) {
    std::int64_t width = std::int64_t{rect.right} - rect.left;
    std::int64_t height = std::int64_t{rect.bottom} - rect.top;
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    bool areaChanged = false;

    if (isCatalogued(symbology)) {
        // Any text longer than this already needs a width beyond 32 bits.
        const auto length = static_cast<std::int64_t>(std::min<std::size_t>(textLength, kInt32Max));
        if (const auto rule = minimumSize(symbology, length)) {
            if (width < rule->width) {
                width = rule->width;
                areaChanged = true;
            }
            const std::int64_t minimumHeight = rule->heightFactor * (width / rule->width);
            if (height < minimumHeight) {
                height = minimumHeight;
                areaChanged = true;
            }
        } else {
            areaChanged = true;  // Symbology7 always copies bottom-aligned
        }
    }

    if (width > kInt32Max || height > kInt32Max || width * height > kMaxImageBytes / 4) {
        return std::nullopt;
    }
    return PlannedArea{Rect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)},
                       areaChanged};
}

}  // namespace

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

    switch (static_cast<Symbology>(isCatalogued(settings.symbology) ? settings.symbology : -1)) {
        case Symbology::UpcA: drawUpcA(); break;
        case Symbology::UpcE: drawUpcE(); break;
        case Symbology::Ean13: drawEan13(); break;
        case Symbology::Ean8: drawEan8(); break;
        case Symbology::Interleaved2of5: drawInterleaved2of5(); break;
        case Symbology::Code39: drawCode39(); break;
        case Symbology::PrefixedEan13: drawPrefixedEan13(); break;
        case Symbology::Symbology7: drawSymbology7(); break;
        case Symbology::Symbology8: drawSymbology8(); break;
        case Symbology::Symbology9: drawSymbology9(); break;
        case Symbology::Symbology10: drawSymbology10(); break;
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
