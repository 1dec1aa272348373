#include "host/LabelRequest.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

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
};

// With padding after the last field, a later field could sit inside sizeof of this
// one and a newer host's record would be taken for this version's.
static_assert(fieldEnds.back() == sizeof(br_label_request), "br_label_request must end without padding");

bool endsOnAField(std::size_t size) noexcept {
    return std::find(fieldEnds.begin(), fieldEnds.end(), size) != fieldEnds.end();
}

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
    std::memcpy(&hostSize, host, sizeof hostSize);
    const std::size_t size = hostSize;
    const bool known = size <= sizeof(br_label_request) ? endsOnAField(size) : size <= BR_LABEL_REQUEST_MAX_SIZE;
    const auto* bytes = reinterpret_cast<const unsigned char*>(host);
    if (!known || !zeroFrom(bytes, sizeof(br_label_request), std::max(size, sizeof(br_label_request)))) {
        return BR_ERROR_OUT_OF_RANGE;
    }
    br_label_request copy = defaultLabelRequest();
    std::memcpy(&copy, host, std::min(size, sizeof(br_label_request)));
    copy.struct_size = sizeof(br_label_request);
    current = copy;
    return BR_OK;
}

}  // namespace barcode::host
