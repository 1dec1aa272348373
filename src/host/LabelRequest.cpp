/*
 * Turns the plain C record a host fills into the LabelRequest that the label plan takes, in two
 * steps. readLabelRequest first brings a record of any accepted size to this library's own layout,
 * so the later functions need not look at struct_size again. labelRequestOf then checks the text
 * and the ranges before it converts the fields, because the small conversion helpers count on
 * values those checks let through. Each public reader builds its result in a local and hands it
 * over only on success, so a caller's record survives a failure unchanged.
 */
#include "host/LabelRequest.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "host/CallRules.h"
#include "label/PrintSize.h"

namespace barcode::host {
namespace {

// Where each field ends: a host's struct_size is one of these (an older record) or at
// least the whole record. A field appended later goes at the end of this list.
constexpr std::array fieldEnds{
    offsetof(br_label_request, text_length) + sizeof(br_label_request::text_length),
    offsetof(br_label_request, module_width) + sizeof(br_label_request::module_width),
    offsetof(br_label_request, x_dimension_mm) + sizeof(br_label_request::x_dimension_mm),
    offsetof(br_label_request, dpi) + sizeof(br_label_request::dpi),
    offsetof(br_label_request, height_pixels) + sizeof(br_label_request::height_pixels),
    offsetof(br_label_request, height_mm) + sizeof(br_label_request::height_mm),
    offsetof(br_label_request, quiet_zone) + sizeof(br_label_request::quiet_zone),
    offsetof(br_label_request, margin) + sizeof(br_label_request::margin),
    offsetof(br_label_request, bar_color) + sizeof(br_label_request::bar_color),
    offsetof(br_label_request, back_color) + sizeof(br_label_request::back_color),
    offsetof(br_label_request, transparent) + sizeof(br_label_request::transparent),
    offsetof(br_label_request, lenient) + sizeof(br_label_request::lenient),
    // 1.2
    offsetof(br_label_request, add_on) + sizeof(br_label_request::add_on),
    offsetof(br_label_request, add_on_gap) + sizeof(br_label_request::add_on_gap),
    offsetof(br_label_request, input_form) + sizeof(br_label_request::input_form),
    offsetof(br_label_request, issn_variant) + sizeof(br_label_request::issn_variant),
    offsetof(br_label_request, number_line) + sizeof(br_label_request::number_line),
    offsetof(br_label_request, width_pixels) + sizeof(br_label_request::width_pixels),
    offsetof(br_label_request, strict) + sizeof(br_label_request::strict),
    offsetof(br_label_request, text_position) + sizeof(br_label_request::text_position),
    offsetof(br_label_request, text_size_pixels) + sizeof(br_label_request::text_size_pixels),
    offsetof(br_label_request, text_size_mm) + sizeof(br_label_request::text_size_mm),
    offsetof(br_label_request, font) + sizeof(br_label_request::font),
    offsetof(br_label_request, font_length) + sizeof(br_label_request::font_length),
    offsetof(br_label_request, no_start_stop_text) + sizeof(br_label_request::no_start_stop_text),
    offsetof(br_label_request, bar_reduction_mm) + sizeof(br_label_request::bar_reduction_mm),
    offsetof(br_label_request, bar_reduction_pixels) + sizeof(br_label_request::bar_reduction_pixels),
    offsetof(br_label_request, rotation) + sizeof(br_label_request::rotation),
    offsetof(br_label_request, dm_columns) + sizeof(br_label_request::dm_columns),
};

// With padding after the last field, a later field could sit inside sizeof of this
// one and a newer host's record would be taken for this version's.
static_assert(fieldEnds.back() == sizeof(br_label_request), "br_label_request must end without padding");

// Only an exact field end counts. With 8-byte pointers text_length ends at 20 and module_width at
// 24, so 20 and 24 are taken and 22 is not. Sizes below the first entry match nothing, which makes
// text_length the least a host must supply.
bool endsOnAField(std::size_t size) noexcept {
    return std::find(fieldEnds.begin(), fieldEnds.end(), size) != fieldEnds.end();
}

// The range is half open, and an empty one (from equal to to) counts as zero. readLabelRequest
// relies on that for records no larger than this library's.
bool zeroFrom(const unsigned char* bytes, std::size_t from, std::size_t to) noexcept {
    return std::all_of(bytes + from, bytes + to, [](unsigned char byte) { return byte == 0; });
}

}  // namespace

br_label_request defaultLabelRequest() noexcept {
    const br_label_request defaults = BR_LABEL_REQUEST_INIT;
    return defaults;
}

std::int32_t readLabelRequest(const br_label_request* host, br_label_request& current) noexcept {
    if (host == nullptr) {
        return BR_ERROR_NULL_POINTER;
    }
    // Only the size is read before the size is judged: a smaller record may end there.
    std::uint32_t hostSize = 0;
    // Works because struct_size is the first field of the record; it must stay there in every
    // version.
    std::memcpy(&hostSize, host, sizeof hostSize);
    const std::size_t size = hostSize;
    // Up to this library's size the record must end on a known field. Beyond it the ends of newer
    // fields cannot be known, so only the maximum applies, which also bounds how far the zero
    // check reads.
    const bool known = size <= sizeof(br_label_request) ? endsOnAField(size) : size <= BR_LABEL_REQUEST_MAX_SIZE;
    const auto* bytes = reinterpret_cast<const unsigned char*>(host);
    // The size is judged first, so a wild struct_size never starts a scan. The max makes the
    // scanned range empty for a smaller record, whose memory may end before
    // sizeof(br_label_request).
    if (!known || !zeroFrom(bytes, sizeof(br_label_request), std::max(size, sizeof(br_label_request)))) {
        return BR_ERROR_OUT_OF_RANGE;
    }
    br_label_request copy = defaultLabelRequest();
    // The host's bytes are laid over the defaults. With 8-byte pointers a 72-byte record covers
    // everything up to lenient, and the fields from add_on on keep their defaults.
    std::memcpy(&copy, host, std::min(size, sizeof(br_label_request)));
    // The copy has just brought in the host's size, which may be smaller or larger. The record now
    // has this library's layout, so it states that size.
    copy.struct_size = sizeof(br_label_request);
    current = copy;
    return BR_OK;
}

// Reads the fields on how a matrix symbol is encoded. The meaning of ec_level depends on the
// symbology: 3 is BR_EC_Q for a QR Code but level 2 for PDF417.
std::int32_t readSymbolOptions(const br_label_request& request, SymbolOptions& options) noexcept {
    SymbolOptions read;
    const bool pdf417 = request.symbology == BR_PDF417;
    // Zero means not given and keeps the default in SymbolOptions. PDF417 has a real level 0, so
    // the field holds the level plus one: 1 gives level 0 and 9 gives level 8.
    if (pdf417 && request.ec_level != 0) {
        if (request.ec_level < BR_PDF417_LEVEL(0) || request.ec_level > BR_PDF417_LEVEL(8)) {
            return BR_ERROR_OUT_OF_RANGE;
        }
        read.pdf417.errorCorrectionLevel = request.ec_level - BR_PDF417_LEVEL(0);
    } else if (!pdf417 && request.ec_level != 0) {
        // This branch takes every symbology except PDF417, so an ec_level of 5 is refused even for
        // one that has no such level.
        if (request.ec_level < BR_EC_L || request.ec_level > BR_EC_H) {
            return BR_ERROR_OUT_OF_RANGE;
        }
        // Counts on QrErrorCorrection running from 0 in the order L, M, Q, H, so that BR_EC_M,
        // which is 2, becomes 1. Reordering either enum would silently change the level.
        read.qrCode.level = static_cast<QrErrorCorrection>(request.ec_level - BR_EC_L);
    }
    switch (request.dm_shape) {
        case BR_DM_SQUARE: read.dataMatrix.shape = DataMatrixShape::Square; break;
        case BR_DM_RECTANGLE: read.dataMatrix.shape = DataMatrixShape::Rectangle; break;
        case BR_DM_ANY: read.dataMatrix.shape = DataMatrixShape::SquareOrRectangle; break;
        default: return BR_ERROR_OUT_OF_RANGE;
    }
    // Rows and columns are given together or not at all: 16 with 0 is refused, and so is a
    // negative value. Whether Data Matrix has a symbol of that size is not judged here.
    if ((request.dm_rows == 0) != (request.dm_columns == 0) || request.dm_rows < 0 || request.dm_columns < 0) {
        return BR_ERROR_OUT_OF_RANGE;
    }
    if (request.dm_rows != 0) {
        read.dataMatrix.size = DataMatrixSize{request.dm_rows, request.dm_columns};
        // An exact size overrides dm_shape. Otherwise 16 x 48 with dm_shape left at 0, which is
        // BR_DM_SQUARE, would ask for a square and a rectangle at once.
        read.dataMatrix.shape = DataMatrixShape::SquareOrRectangle;
    }
    options = read;
    return BR_OK;
}

}  // namespace barcode::host

namespace barcode::host {
namespace {

// The lengths the tool's --xdim and --height take in millimetres, and its --dpi.
constexpr double shortestLength = 0.001;
constexpr double longestLength = 1000.0;
constexpr std::int32_t highestDotsPerInch = 100000;

// A NaN fails both comparisons, and it is not equal to zero either, so unsetOrLength refuses it as
// well.
bool isLength(double millimetres) noexcept { return millimetres >= shortestLength && millimetres <= longestLength; }

// Zero leaves a length out; anything else must be one the tool would take.
bool unsetOrLength(double millimetres) noexcept { return millimetres == 0.0 || isLength(millimetres); }

// Judges each field by itself, with zero passing as not given; sizesAgree judges the combinations.
bool sizesInRange(const br_label_request& record) noexcept {
    return record.module_width >= 0 && record.height_pixels >= 0 && record.width_pixels >= 0 && record.margin >= 0 &&
           record.dpi >= 0 && record.dpi <= highestDotsPerInch && record.quiet_zone >= BR_QUIET_ZONE_NONE &&
           unsetOrLength(record.x_dimension_mm) && unsetOrLength(record.height_mm);
}

// As on the tool's command line: one way to give the module, one to give the height,
// and an area in pixels only alone.
bool sizesAgree(const br_label_request& record) noexcept {
    const bool moduleGiven = record.module_width > 0 || record.x_dimension_mm > 0.0;
    if (record.module_width > 0 && record.x_dimension_mm > 0.0) {
        return false;
    }
    if (record.height_pixels > 0 && record.height_mm > 0.0) {
        return false;
    }
    // A width needs a height in pixels and no module size, since the module is then chosen to fit
    // the area. 400 x 200 alone passes; 400 x 200 with a module_width of 2 does not.
    return record.width_pixels == 0 || (record.height_pixels > 0 && !moduleGiven && record.height_mm == 0.0);
}

// Expects a record that sizesInRange and sizesAgree accept, so at most one way of giving each size
// is set. What the host left at zero stays unset in the result.
SizeRequest sizeRequestOf(const br_label_request& record) {
    SizeRequest size;
    if (record.dpi > 0) {
        size.dotsPerInch = record.dpi;
    }
    if (record.width_pixels > 0) {
        size.size = DrawingSize{record.width_pixels, record.height_pixels};
        return size;
    }
    if (record.x_dimension_mm > 0.0) {
        size.xDimension = record.x_dimension_mm;
    } else if (record.module_width > 0) {
        // A module of whole pixels is the X dimension those pixels measure.
        const double dotsPerInch = size.dotsPerInch.value_or(defaultDotsPerInch);
        // The resolution is stored even when it was assumed, because the X dimension below holds
        // only at that resolution. At 300 dots per inch a module of 3 pixels is 3 * 25.4 / 300 =
        // 0.254 mm.
        size.dotsPerInch = dotsPerInch;
        size.xDimension = record.module_width * millimetresPerPixelAt(dotsPerInch);
    }
    if (record.height_pixels > 0) {
        size.height = Length{static_cast<double>(record.height_pixels), Length::Unit::Pixels};
    } else if (record.height_mm > 0.0) {
        size.height = Length{record.height_mm, Length::Unit::Millimetres};
    }
    return size;
}

// The largest number that issnVariantOf can write with its two digits.
constexpr int highestIssnVariant = 99;

// Only a negative gap is refused here; a gap of 20, say, passes on to the label plan.
bool extrasInRange(const br_label_request& record) noexcept {
    return record.add_on_gap >= 0 && record.input_form >= BR_INPUT_TEXT && record.input_form <= BR_INPUT_ISMN &&
           record.issn_variant >= 0 && record.issn_variant <= highestIssnVariant;
}

std::optional<eanupc::BookNumberType> bookNumberOf(std::int32_t form) noexcept {
    switch (form) {
        case BR_INPUT_ISBN: return eanupc::BookNumberType::Isbn;
        case BR_INPUT_ISSN: return eanupc::BookNumberType::Issn;
        case BR_INPUT_ISMN: return eanupc::BookNumberType::Ismn;
        default: break;
    }
    return std::nullopt;
}

// The add-on field's digits: up to its terminator, or all of it.
std::string addOnOf(const br_label_request& record) {
    const char* field = record.add_on;
    // When no terminator is found, find gives the end of the field, so all eight bytes are taken.
    // A strlen would run on into add_on_gap.
    const std::size_t length = static_cast<std::size_t>(std::find(field, field + sizeof record.add_on, '\0') - field);
    return std::string(field, length);
}

// Keeps the leading zero: 5 becomes "05" and 42 stays "42". Outside 0 to 99, which extrasInRange
// enforces, the characters would not be digits.
std::string issnVariantOf(std::int32_t variant) {
    return std::string{static_cast<char>('0' + variant / 10), static_cast<char>('0' + variant % 10)};
}

// Zero in the record means the symbology's own quiet zone, so having none needs a value of its
// own: 0 gives nullopt, BR_QUIET_ZONE_NONE gives 0 and 4 gives 4.
std::optional<std::int32_t> quietZoneOf(std::int32_t field) noexcept {
    if (field == 0) {
        return std::nullopt;
    }
    return field == BR_QUIET_ZONE_NONE ? 0 : field;
}

// The layout block: one way to give each length, each value one the tool takes.
bool layoutInRange(const br_label_request& record) noexcept {
    const bool textSizeAgrees = record.text_size_pixels == 0 || record.text_size_mm == 0.0;
    const bool reductionAgrees = record.bar_reduction_pixels == 0 || record.bar_reduction_mm == 0.0;
    // The checks on text_position and rotation are what let textPlacementOf fall back to Below and
    // readLayout cast the rotation without testing them again.
    return record.text_position >= BR_TEXT_BELOW && record.text_position <= BR_TEXT_ABOVE &&
           record.text_size_pixels >= 0 && unsetOrLength(record.text_size_mm) && textSizeAgrees &&
           record.bar_reduction_pixels >= 0 && unsetOrLength(record.bar_reduction_mm) && reductionAgrees &&
           isRotation(record.rotation);
}

TextPlacement textPlacementOf(std::int32_t position) noexcept {
    switch (position) {
        case BR_TEXT_NONE: return TextPlacement::None;
        case BR_TEXT_ABOVE: return TextPlacement::Above;
        default: break;
    }
    return TextPlacement::Below;
}

// A length given in pixels or in millimetres; none when both are zero.
std::optional<Length> lengthOf(std::int32_t pixels, double millimetres) noexcept {
    // Pixels would win if both were set, but layoutInRange has already refused such a record.
    if (pixels > 0) {
        return Length{static_cast<double>(pixels), Length::Unit::Pixels};
    }
    if (millimetres > 0.0) {
        return Length{millimetres, Length::Unit::Millimetres};
    }
    return std::nullopt;
}

// The layout block into request, once layoutInRange holds; the font's status.
std::int32_t readLayout(const br_label_request& record, LabelRequest& request) {
    // The font's pointer and length are checked before inputText uses them, and before request is
    // changed.
    if (const std::int32_t status = checkInputText(record.font, record.font_length); status != BR_OK) {
        return status;
    }
    request.textPlacement = textPlacementOf(record.text_position);
    request.textSize = lengthOf(record.text_size_pixels, record.text_size_mm);
    if (record.font_length > 0) {
        request.fontFace = std::string(inputText(record.font, record.font_length));
    }
    // The record's flag is worded in the negative so that a zeroed or older record keeps the
    // printed start and stop characters.
    request.startStopText = record.no_start_stop_text == 0;
    request.barReduction = lengthOf(record.bar_reduction_pixels, record.bar_reduction_mm);
    request.rotation = static_cast<Rotation>(record.rotation);
    return BR_OK;
}

}  // namespace

std::int32_t labelRequestOf(const br_label_request& record, LabelRequest& request) {
    if (const std::int32_t status = checkInputText(record.text, record.text_length); status != BR_OK) {
        return status;
    }
    // These checks must stay ahead of the conversions below, which do not test their input again.
    if (!sizesInRange(record) || !sizesAgree(record) || !extrasInRange(record) || !layoutInRange(record)) {
        return BR_ERROR_OUT_OF_RANGE;
    }
    // Keeps the three colour bytes and drops the top one: 0xFF112233 becomes 0x112233. A host that
    // fills in an alpha byte is therefore not refused.
    constexpr ColorRef colourBits = 0xFFFFFF;
    LabelRequest made;
    if (const std::int32_t status = readSymbolOptions(record, made.options); status != BR_OK) {
        return status;
    }
    // Copied without a check, so a number outside the catalogue is not refused here.
    made.symbology = record.symbology;
    made.text = std::string(inputText(record.text, record.text_length));
    made.size = sizeRequestOf(record);
    made.quietZoneModules = quietZoneOf(record.quiet_zone);
    made.margin = record.margin;
    made.barColor = record.bar_color & colourBits;
    made.backColor = record.back_color & colourBits;
    made.transparent = record.transparent != 0;
    made.addOn = addOnOf(record);
    // Zero leaves the gap as LabelRequest sets it, so that the default can differ by symbology.
    if (record.add_on_gap > 0) {
        made.addOnGap = record.add_on_gap;
    }
    made.bookNumber = bookNumberOf(record.input_form);
    made.issnVariant = issnVariantOf(record.issn_variant);
    made.bookNumberLine = record.number_line != 0;
    // This can still fail on the font after most fields are set, which is why they go into made
    // and not straight into request.
    if (const std::int32_t status = readLayout(record, made); status != BR_OK) {
        return status;
    }
    request = std::move(made);
    return BR_OK;
}

}  // namespace barcode::host
