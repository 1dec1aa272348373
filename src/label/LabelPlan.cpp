#include "label/LabelPlan.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>

#include "catalogue/Characters.h"
#include "catalogue/SymbologyRecord.h"
#include "catalogue/TextConstants.h"
#include "label/AddOnLabel.h"
#include "gs1/ElementString.h"
#include "label/SymbolImage.h"
#include "symbologies/matrix/DataMatrixRequest.h"
#include "platform/QrMatrix.h"
#include "symbologies/itf14/Itf14.h"
#include "symbologies/matrix/MatrixCodings.h"
#include "text/TextValidation.h"

namespace barcode {
namespace {

constexpr std::int64_t int32Maximum = std::numeric_limits<std::int32_t>::max();

// Sizes that have saturated at the largest value stay there.
std::int64_t saturatingSum(std::initializer_list<std::int64_t> terms) noexcept {
    std::int64_t sum = 0;
    for (const std::int64_t term : terms) {
        sum = term > std::numeric_limits<std::int64_t>::max() - sum ? std::numeric_limits<std::int64_t>::max()
                                                                     : sum + term;
    }
    return sum;
}

// The text the encoder is given and, for each of its characters, where it stood in
// the text as typed, so that problems name the position the user sees.
struct EnteredData {
    std::string text;
    std::vector<std::size_t> typedPositions;  // 1-based
};

bool isEanUpc(const SymbologyRecord& record) noexcept { return record.dataLength.has_value(); }

// Spaces and hyphens group the digits of a printed number; they are no data.
bool takesSeparators(const SymbologyRecord& record) noexcept {
    return isEanUpc(record) || record.symbology == Symbology::Interleaved2of5;
}

EnteredData withoutSeparators(const SymbologyRecord& record, std::string_view typed) {
    EnteredData entered;
    entered.text.reserve(typed.size());
    entered.typedPositions.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (takesSeparators(record) && (typed[i] == ' ' || typed[i] == '-')) {
            continue;
        }
        entered.text.push_back(typed[i]);
        entered.typedPositions.push_back(i + 1);
    }
    return entered;
}

std::size_t typedPosition(const EnteredData& entered, std::size_t position) noexcept {
    return position >= 1 && position <= entered.typedPositions.size() ? entered.typedPositions[position - 1]
                                                                        : position;
}

bool allDigits(std::string_view text) noexcept { return std::all_of(text.begin(), text.end(), isDigit); }

// A number copied off a pack carries its check digit after the data. It is taken as
// one when the encoder keeps its data as it is (digits only, the prefix in place).
bool isCompleteNumber(const SymbologyRecord& record, std::string_view text) noexcept {
    return isEanUpc(record) && text.size() == *record.dataLength + 1 && allDigits(text) &&
           text.starts_with(record.fixedPrefix);
}

LabelProblem problemOf(LabelProblemKind kind, ProblemWeight weight) {
    LabelProblem problem;
    problem.kind = kind;
    problem.weight = weight;
    return problem;
}

void addTextProblem(LabelPlan& plan, const SymbologyRecord& record, const EnteredData& entered) {
    const std::optional<TextProblem> found = findEncodingProblem(plan.text, plan.symbology);
    if (!found) {
        return;
    }
    LabelProblem problem = problemOf(LabelProblemKind::WrongLength, ProblemWeight::ChangesData);
    switch (found->kind) {
        case TextProblemKind::WrongLength:
            problem.expectedLength = found->expectedLength;
            problem.actualLength = found->actualLength;
            break;
        case TextProblemKind::BadCharacter:
            // The symbologies without a text rule draw any text, the character as their filler.
            problem.kind = record.textRuleApplies ? LabelProblemKind::BadCharacter : LabelProblemKind::FillerCharacter;
            problem.byte = found->byte;
            problem.position = typedPosition(entered, found->position);
            break;
        case TextProblemKind::MissingPrefix:
            problem.kind = LabelProblemKind::MissingPrefix;
            break;
    }
    plan.problems.push_back(problem);
}

void addScanProblem(LabelPlan& plan, const EnteredData& entered) {
    if (plan.symbology == static_cast<std::int32_t>(Symbology::Code39)) {
        const std::size_t star = plan.text.find(code39StartStop);
        if (star != std::string::npos) {
            LabelProblem problem = problemOf(LabelProblemKind::StartStopInside, ProblemWeight::ScanWarning);
            problem.position = typedPosition(entered, star + 1);
            plan.problems.push_back(problem);
        }
    } else if (plan.symbology == static_cast<std::int32_t>(Symbology::UpcE) && plan.symbol) {
        const char numberSystem = plan.symbol->writtenBackText.front();
        if (numberSystem != '0' && numberSystem != '1') {
            LabelProblem problem = problemOf(LabelProblemKind::UpcENumberSystem, ProblemWeight::ScanWarning);
            problem.byte = static_cast<unsigned char>(numberSystem);
            plan.problems.push_back(problem);
        }
    }
}

// GS1-128 and ITF-14 judge their data in their own components: each problem found
// there names its place in the text and its rule, and no symbol is made of the text.
void addDataProblems(LabelPlan& plan, const EnteredData& entered, const SymbolOptions& options) {
    if (plan.symbology == static_cast<std::int32_t>(Symbology::Gs1_128)) {
        for (const gs1::Problem& found : gs1::parseElementString(plan.text, options.gs1).problems) {
            LabelProblem problem = problemOf(LabelProblemKind::Gs1Element, ProblemWeight::Blocking);
            problem.position = typedPosition(entered, found.position);
            problem.detail = gs1::locatedSentence(found);
            plan.problems.push_back(problem);
        }
    } else if (plan.symbology == static_cast<std::int32_t>(Symbology::Itf14)) {
        if (const std::optional<Itf14Problem> found = encodeItf14(plan.text, options.itf14).problem) {
            LabelProblem problem = problemOf(LabelProblemKind::Itf14Data, ProblemWeight::Blocking);
            problem.position = typedPosition(entered, found->position);
            problem.detail = sentence(*found);
            plan.problems.push_back(problem);
        }
    }
}

bool takesGs1ElementString(std::int32_t symbology) noexcept {
    return symbology == static_cast<std::int32_t>(Symbology::Gs1DataMatrix) ||
           symbology == static_cast<std::int32_t>(Symbology::Gs1QrCode);
}

// Each check a GS1 element string fails, at its place in the text as typed; whether any did.
bool addGs1MatrixProblems(LabelPlan& plan, const LabelRequest& request) {
    if (!takesGs1ElementString(plan.symbology)) {
        return false;
    }
    const gs1::ElementString parsed = gs1::parseElementString(plan.text, matrixGs1Checks(request.options));
    for (const gs1::Problem& found : parsed.problems) {
        LabelProblem problem = problemOf(LabelProblemKind::Gs1MatrixElement, ProblemWeight::Blocking);
        problem.position = found.position;
        problem.gs1 = found;
        plan.problems.push_back(problem);
    }
    return !parsed.ok();
}

LabelProblemKind problemKindOf(DrawingProblem problem) noexcept {
    switch (problem) {
        case DrawingProblem::XDimensionTooLarge: return LabelProblemKind::XDimensionTooLarge;
        case DrawingProblem::HeightTooLarge: return LabelProblemKind::HeightTooLarge;
        case DrawingProblem::None:
        case DrawingProblem::NoSymbol: break;
    }
    return LabelProblemKind::NoSymbol;
}

// What bounds a label's size: an image takes memory for its pixels; a vector page only
// coordinates, each within 32 bits.
enum class SizeBound { Image, Page };

bool exceedsBound(SizeBound bound, DrawingSize drawing, std::int32_t margin, QuietZonePixels quietZones) {
    if (bound == SizeBound::Image) {
        return !imageSizeProblem(drawing, margin, quietZones).empty();
    }
    return saturatingSum({drawing.width, quietZones.left, quietZones.right, 2 * std::int64_t{margin}}) > int32Maximum ||
           saturatingSum({drawing.height, 2 * std::int64_t{margin}}) > int32Maximum;
}

// Sizes, quiet zones and the image, from the symbol encoded already.
void planGeometry(LabelPlan& plan, const LabelRequest& request, SizeBound bound = SizeBound::Image) {
    plan.drawing = planDrawing(plan.symbology, plan.text.size(), *plan.symbol, request.size);
    if (!plan.drawing.ok()) {
        plan.problems.push_back(problemOf(problemKindOf(plan.drawing.problemKind), ProblemWeight::Blocking));
        return;
    }
    plan.quietZoneModules = request.quietZoneModules;
    if (hasExtendedDrawing(plan)) {
        extendDrawing(plan, request.size);
        plan.quietZones = extendedQuietZonePixels(plan, request.quietZoneModules);
    } else {
        plan.quietZones = quietZonePixels(plan.symbology, plan.drawing, request.quietZoneModules);
    }
    plan.margin = request.margin;
    const DrawingSize drawing = plan.drawing.drawing;
    if (exceedsBound(bound, drawing, request.margin, plan.quietZones)) {
        LabelProblem problem = problemOf(LabelProblemKind::ImageTooLarge, ProblemWeight::Blocking);
        const std::int64_t margins = 2 * std::int64_t{request.margin};
        problem.image = {saturatingSum({drawing.width, plan.quietZones.left, plan.quietZones.right, margins}),
                         saturatingSum({drawing.height, margins})};
        plan.problems.push_back(problem);
        return;
    }
    // exceedsBound has held every term below 2^31 and the image within 32 bits.
    const std::int64_t left = request.margin + plan.quietZones.left;
    plan.drawingRect = Rect{static_cast<std::int32_t>(left), request.margin,
                            static_cast<std::int32_t>(left + drawing.width),
                            static_cast<std::int32_t>(request.margin + drawing.height)};
    plan.image = {drawing.width + plan.quietZones.left + plan.quietZones.right + 2 * std::int64_t{request.margin},
                  drawing.height + 2 * std::int64_t{request.margin}};
}

// Whole pixels of a length at the label's resolution, or the default one where the
// label has none; nothing beyond 32 bits.
std::optional<std::int32_t> stylePixels(Length length, const SizeRequest& size) noexcept {
    if (length.unit == Length::Unit::Pixels) {
        return length.value < 0.5 || length.value > int32Maximum ? std::nullopt
                                                                  : std::optional<std::int32_t>(std::lround(length.value));
    }
    return pixelsFor(length, size.resolution().value_or(defaultDotsPerInch));
}

// A length of the raster's pixels as the millimetres they measure, for another scale.
std::optional<Length> asMillimetres(std::optional<Length> length, double millimetresPerPixel) noexcept {
    if (!length || length->unit != Length::Unit::Pixels) {
        return length;
    }
    return Length{length->value * millimetresPerPixel, Length::Unit::Millimetres};
}

// Takes every call and draws nothing: a painter's layout is measured on it.
class MeasuringSurface final : public DrawSurface {
public:
    void fillRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t, ColorRef) override {}
    Font createFont(const FontRequest&) override { return Font{}; }
    Font* selectFont(Font* font) override { return std::exchange(font_, font); }
    void setTextColor(ColorRef) override {}
    void setTransparentText() override {}
    void drawText(std::int32_t, std::int32_t, std::string_view) override {}
    void releaseFont(Font&) override {}
    std::unique_ptr<DrawSurface> createCompatibleSurface(std::int32_t, std::int32_t) override { return nullptr; }
    void copyTo(DrawSurface&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t) override {}
    void releaseImage() override {}
    PixelView pixels() noexcept override { return {}; }

private:
    Font* font_ = nullptr;
};

// Only a line of text under the bars can stand over them instead. The EAN/UPC digits
// stand between guard bars and beside them, in margins their drawing carries for them;
// some symbologies print no text at all.
bool takesTextAbove(std::int32_t symbology) noexcept {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    return record != nullptr && record->shape == DrawingShape::Linear && record->printsText &&
           record->drawnMarginModules == 0;
}

// The layout of the request beyond its drawing, in pixels, and what stands in its way:
// a painter that draws only its own layout, a text higher than the layout has room for,
// a reduction that removes whole modules.
void planStyle(LabelPlan& plan, const LabelRequest& request) {
    plan.textPlacement = request.textPlacement;
    plan.fontFace = request.fontFace;
    plan.startStopText = request.startStopText;
    plan.rotation = request.rotation;
    if (request.textSize && request.textPlacement != TextPlacement::None) {
        plan.textHeight = stylePixels(*request.textSize, request.size).value_or(int32Maximum);
    }
    if (request.barReduction) {
        plan.barReduction = stylePixels(*request.barReduction, request.size).value_or(int32Maximum);
    }
    if (plan.textPlacement == TextPlacement::Above && !takesTextAbove(plan.symbology)) {
        plan.problems.push_back(problemOf(LabelProblemKind::LayoutNotDrawn, ProblemWeight::Blocking));
        return;
    }
    const StyledPainter paint = styledPainterFor(plan.symbology);
    const bool ownLayout = plan.textPlacement == TextPlacement::Below && !plan.textHeight &&
                           plan.fontFace == fontFace && plan.startStopText && plan.barReduction == 0;
    // An add-on or a line above is drawn in the fixed layout so far.
    if ((paint == nullptr || hasExtendedDrawing(plan)) && !ownLayout) {
        plan.problems.push_back(problemOf(LabelProblemKind::LayoutNotDrawn, ProblemWeight::Blocking));
        return;
    }
    if (plan.barReduction >= plan.drawing.moduleWidth && plan.barReduction > 0) {
        LabelProblem problem = problemOf(LabelProblemKind::BarReductionTooLarge, ProblemWeight::Blocking);
        problem.actualLength = static_cast<std::size_t>(plan.barReduction);
        problem.expectedLength = static_cast<std::size_t>(plan.drawing.moduleWidth);
        plan.problems.push_back(problem);
    }
    if (plan.textHeight) {
        MeasuringSurface measure;
        const PaintFit fit = paint(measure, plan.drawingRect, plan.barColor, *plan.symbol, plan.paintStyle());
        if (!fit.drawn && fit.textRoom > 0) {
            LabelProblem problem = problemOf(LabelProblemKind::TextTooLarge, ProblemWeight::Blocking);
            problem.actualLength = static_cast<std::size_t>(*plan.textHeight);
            problem.expectedLength = static_cast<std::size_t>(fit.textRoom);
            plan.problems.push_back(problem);
        }
    }
}

std::string layoutNotDrawn(const LabelPlan& plan, const std::string& name) {
    if (plan.textPlacement != TextPlacement::Above || takesTextAbove(plan.symbology)) {
        return name + " is drawn in its own layout only, without these options";
    }
    const SymbologyRecord* record = findSymbologyRecord(plan.symbology);
    return record != nullptr && record->printsText
               ? "text above is not drawn for " + name + ": its digits stand under the bars, between its guard bars"
               : "text above is not drawn for " + name + ", which prints no text";
}

}  // namespace

PaintStyle LabelPlan::paintStyle() const noexcept {
    return PaintStyle{textPlacement, textHeight, fontFace, startStopText, barReduction};
}

DrawingSize LabelPlan::turnedImage() const noexcept {
    return swapsSides(rotation) ? DrawingSize{image.height, image.width} : image;
}

bool LabelPlan::paintable() const noexcept {
    return symbol.has_value() && firstOf(ProblemWeight::Blocking) == nullptr;
}

const LabelProblem* LabelPlan::firstOf(ProblemWeight weight) const noexcept {
    const auto found = std::find_if(problems.begin(), problems.end(),
                                    [weight](const LabelProblem& problem) { return problem.weight == weight; });
    return found == problems.end() ? nullptr : &*found;
}

namespace {

// A book number is drawn as the EAN-13 it stands for, whatever symbology came with it.
std::int32_t labelSymbology(const LabelRequest& request) noexcept {
    return request.bookNumber ? static_cast<std::int32_t>(Symbology::Ean13) : request.symbology;
}

// Why the system library a symbology's symbols come from cannot be used; empty when it
// can, or when the symbology needs none.
std::string encoderLibraryProblem(std::int32_t symbology) {
    switch (static_cast<Symbology>(symbology)) {
        case Symbology::QrCode: return qrEncoderProblem();
        default: return {};
    }
}

}  // namespace

LabelPlan planLabel(const LabelRequest& request) { return planLabel(request, encoderFor(labelSymbology(request))); }

LabelPlan planLabel(const LabelRequest& request, Encoder encode) {
    LabelPlan plan;
    plan.symbology = labelSymbology(request);
    plan.barColor = request.barColor;
    plan.backColor = request.backColor;
    plan.transparent = request.transparent;
    const SymbologyRecord* record = findSymbologyRecord(plan.symbology);
    if (record == nullptr || encode == nullptr) {
        plan.text = request.text;
        plan.problems.push_back(problemOf(LabelProblemKind::NoSymbol, ProblemWeight::Blocking));
        return plan;
    }
    const std::optional<TypedAddOn> typed = enterAddOn(plan, request);
    if (!typed) {
        plan.text = request.text;
        return plan;
    }
    const EnteredData entered = withoutSeparators(*record, typed->main);
    const bool complete = isCompleteNumber(*record, entered.text);
    plan.text = complete ? entered.text.substr(0, *record->dataLength) : entered.text;
    if (!record->capacity.holds(plan.text.size())) {
        LabelProblem problem = problemOf(LabelProblemKind::NoSymbol, ProblemWeight::Blocking);
        problem.actualLength = plan.text.size();
        plan.problems.push_back(problem);
        return plan;
    }
    const std::size_t problemsBefore = plan.problems.size();
    addDataProblems(plan, entered, request.options);
    if (plan.problems.size() != problemsBefore || addGs1MatrixProblems(plan, request)) {
        return plan;
    }
    plan.symbol = encode(plan.text, request.options);
    if (!plan.symbol) {
        LabelProblem problem = problemOf(LabelProblemKind::NoSymbol, ProblemWeight::Blocking);
        problem.actualLength = plan.text.size();
        plan.problems.push_back(problem);
        return plan;
    }
    if (complete && plan.symbol->data.back() != entered.text.back()) {
        LabelProblem problem = problemOf(LabelProblemKind::CheckDigitMismatch, ProblemWeight::Blocking);
        problem.given = entered.text.back();
        problem.expected = plan.symbol->data.back();
        problem.position = typedPosition(entered, entered.text.size());
        plan.problems.push_back(problem);
    }
    addTextProblem(plan, *record, entered);
    addScanProblem(plan, entered);
    planGeometry(plan, request);
    if (plan.drawing.ok()) {
        plan.dotsPerInch = request.size.resolution();
        if (plan.dotsPerInch) {
            plan.xDimension =
                plan.drawing.moduleWidth * plan.drawing.unitsPerModule * millimetresPerPixelAt(*plan.dotsPerInch);
        }
        if (plan.firstOf(ProblemWeight::Blocking) == nullptr) {
            planStyle(plan, request);
        }
    }
    if (plan.xDimension && hasNominalXDimension(plan.symbology)) {
        plan.magnification = *plan.xDimension / nominalEanUpcXDimension;
    }
    return plan;
}

namespace {

// The largest side of a vector document, in its pixels.
constexpr std::int64_t largestPageSide = std::int64_t{1} << 22;

// The pixels an X dimension of a vector page takes: vectorModuleWidth, or the first
// multiple of it on whose pixels a bar reduction of reduction millimetres is whole within
// a nanometre, so that the page draws the reduction as asked; the closest one where none
// is. A grid is at most 100 times the default, and keeps a page of modulesAcross X
// dimensions within a document's side.
std::int32_t pageModulePixels(std::optional<Length> reduction, double xDimension, std::int64_t modulesAcross) noexcept {
    if (!reduction || reduction->unit != Length::Unit::Millimetres || reduction->value <= 0.0) {
        return vectorModuleWidth;
    }
    const auto finest = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(largestPageSide / std::max<std::int64_t>(1, modulesAcross), vectorModuleWidth,
                                 100 * vectorModuleWidth));
    constexpr double closeEnough = 1e-6;  // millimetres
    std::int32_t closest = vectorModuleWidth;
    double closestError = std::numeric_limits<double>::infinity();
    for (std::int32_t pixels = vectorModuleWidth; pixels <= finest; pixels += vectorModuleWidth) {
        const double exact = reduction->value * pixels / xDimension;
        const double error = std::abs(exact - std::round(exact)) * xDimension / pixels;
        if (error < closeEnough) {
            return pixels;
        }
        if (error < closestError) {
            closest = pixels;
            closestError = error;
        }
    }
    return closest;
}

}  // namespace

LabelPlan vectorPlan(const LabelRequest& request, const LabelPlan& raster) {
    LabelPlan plan = raster;
    if (!raster.symbol || !raster.drawing.ok()) {
        return plan;
    }
    LabelRequest vector = request;
    // The raster's pixels of the layout options keep what they measure.
    const double xDimension = vectorRequest(request.size, withoutLineBand(raster)).xDimension.value_or(0.0);
    const double rasterMillimetresPerPixel =
        xDimension / (std::int64_t{raster.drawing.moduleWidth} * raster.drawing.unitsPerModule);
    vector.textSize = asMillimetres(request.textSize, rasterMillimetresPerPixel);
    vector.barReduction = asMillimetres(request.barReduction, rasterMillimetresPerPixel);
    // The line above the symbol is planned anew on the page, not carried in its height.
    // The raster's sides counted whether or not its image was within the bound.
    const DrawingSize drawn = raster.drawing.drawing;
    const std::int64_t margins = 2 * std::int64_t{request.margin};
    const std::int64_t longestSide =
        std::max(saturatingSum({drawn.width, raster.quietZones.left, raster.quietZones.right, margins}),
                 saturatingSum({drawn.height, margins}));
    const std::int64_t modulesAcross =
        longestSide / (std::int64_t{raster.drawing.moduleWidth} * raster.drawing.unitsPerModule);
    vector.size = vectorRequest(request.size, withoutLineBand(raster),
                                pageModulePixels(vector.barReduction, xDimension, modulesAcross + 1));
    vector.margin = static_cast<std::int32_t>(
        std::min<std::int64_t>(vectorPixels(request.margin, request.size, vector.size), int32Maximum));
    // Only the geometry and the layout are planned anew: the problems of the text stay
    // the raster's.
    std::erase_if(plan.problems, [](const LabelProblem& problem) { return problem.weight == ProblemWeight::Blocking; });
    planGeometry(plan, vector, SizeBound::Page);
    if (plan.drawing.ok() && plan.firstOf(ProblemWeight::Blocking) == nullptr) {
        planStyle(plan, vector);
    }
    plan.dotsPerInch = std::nullopt;
    plan.xDimension = vector.size.xDimension;
    plan.millimetresPerPixel =
        *vector.size.xDimension / (plan.drawing.moduleWidth * plan.drawing.unitsPerModule);
    plan.magnification = hasNominalXDimension(plan.symbology)
                             ? std::optional<double>(*plan.xDimension / nominalEanUpcXDimension)
                             : std::nullopt;
    return plan;
}

void paintLabel(const LabelPlan& plan, DrawSurface& surface) {
    if (!plan.paintable()) {
        return;
    }
    if (!plan.transparent) {
        surface.fillRect(0, 0, static_cast<std::int32_t>(plan.image.width), static_cast<std::int32_t>(plan.image.height),
                         plan.backColor);
    }
    if (hasExtendedDrawing(plan)) {
        paintExtendedDrawing(plan, surface);
    } else if (const StyledPainter styled = styledPainterFor(plan.symbology); styled != nullptr) {
        styled(surface, plan.drawingRect, plan.barColor, *plan.symbol, plan.paintStyle());
    } else {
        painterFor(plan.symbology)(surface, plan.drawingRect, plan.barColor, *plan.symbol);
    }
}

std::string describeLabelProblem(const LabelPlan& plan, const LabelProblem& problem) {
    const SymbologyRecord* record = findSymbologyRecord(plan.symbology);
    const std::string name = record != nullptr ? std::string(record->displayName) : "this symbology";
    const auto textProblem = [&](TextProblemKind kind) {
        TextProblem text{kind, record != nullptr ? record->characters : CharacterSet::Any};
        text.expectedLength = problem.expectedLength;
        text.actualLength = problem.actualLength;
        text.byte = problem.byte;
        text.position = problem.position;
        return describeTextProblem(text);
    };
    switch (problem.kind) {
        case LabelProblemKind::CheckDigitMismatch:
            return std::string("check digit ") + problem.given + " does not match, expected " + problem.expected +
                   " for " + plan.text;
        case LabelProblemKind::WrongLength: return textProblem(TextProblemKind::WrongLength);
        case LabelProblemKind::BadCharacter: return textProblem(TextProblemKind::BadCharacter);
        case LabelProblemKind::FillerCharacter:
            return textProblem(TextProblemKind::BadCharacter) + ", drawn as " + std::string(digitFiller);
        case LabelProblemKind::MissingPrefix: return textProblem(TextProblemKind::MissingPrefix);
        case LabelProblemKind::AddOn:
        case LabelProblemKind::AddOnNotTaken:
        case LabelProblemKind::AddOnGap:
        case LabelProblemKind::BookNumber: return describeAddOnLabelProblem(name, problem);
        case LabelProblemKind::StartStopInside:
            return "'*' at position " + std::to_string(problem.position) +
                   " is the start/stop character: readers stop there";
        case LabelProblemKind::UpcENumberSystem:
            return std::string("number system ") + static_cast<char>(problem.byte) +
                   " has no UPC-E form: readers take only 0 and 1";
        case LabelProblemKind::NoSymbol: {
            const std::string capacity = textLengthProblem(plan.symbology, problem.actualLength);
            if (!capacity.empty()) {
                return capacity;
            }
            if (std::string missing = encoderLibraryProblem(plan.symbology); !missing.empty()) {
                return missing;
            }
            // Within the record's bounds, the encoder judges what one symbol holds with
            // the options asked for.
            return problem.actualLength > 0 ? "no " + name + " symbol holds the text of " +
                                                  std::to_string(problem.actualLength) + " bytes with the options given"
                                            : name + " has no symbol to draw";
        }
        case LabelProblemKind::XDimensionTooLarge:
            return "the X dimension is more than 2147483647 pixels at this resolution";
        case LabelProblemKind::HeightTooLarge: return "the height is more than 2147483647 pixels at this resolution";
        case LabelProblemKind::Gs1Element:
        case LabelProblemKind::Itf14Data: return problem.detail;
        case LabelProblemKind::ImageTooLarge:
            return "an image of " + std::to_string(problem.image.width) + "x" + std::to_string(problem.image.height) +
                   " pixels is larger than the " + std::to_string(kMaxImageBytes / (1024 * 1024)) +
                   " MiB an image may take";
        case LabelProblemKind::TextTooLarge:
            return "a text " + std::to_string(problem.actualLength) + " pixels high does not fit the " +
                   std::to_string(problem.expectedLength) + " pixels " + name + " has " +
                   (plan.textPlacement == TextPlacement::Above ? "above" : "below") + " its bars at this size";
        case LabelProblemKind::BarReductionTooLarge:
            return "a bar reduction of " + std::to_string(problem.actualLength) +
                   " pixels would remove the narrowest bars, which are " + std::to_string(problem.expectedLength) +
                   " pixels wide";
        case LabelProblemKind::LayoutNotDrawn: return layoutNotDrawn(plan, name);
        case LabelProblemKind::Gs1MatrixElement:
            return problem.gs1 ? gs1::locatedSentence(*problem.gs1) : "the GS1 element string fails a check";
    }
    return "the label cannot be drawn";
}

}  // namespace barcode
