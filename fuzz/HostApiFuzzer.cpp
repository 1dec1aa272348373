// The C entry points in any order, with hostile sizes, strides, buffers and pointers.
// Every call must give either success or the error its arguments call for, and change
// nothing it was not asked to: no byte of a row's padding or of a buffer beyond the
// stated size, nothing at all when it fails. Text lengths beyond the limit point at short
// texts, so that AddressSanitizer catches any entry point that reads past them; the
// message handler calls back into the renderer that shows the message, which must be
// busy. Labels of any options are planned, drawn and written as PNG within their bounds.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/SymbologyRecord.h"
#include "gs1/ElementString.h"
#include "catalogue/TextConstants.h"
#include "host/LabelRequest.h"
#include "host/barcoderender.h"
#include "renderer/BarcodeRenderer.h"
#include "renderer/MinimumSize.h"
#include "surface/raster/FontLibrary.h"
#include "fixtures/WrittenBackText.h"
#include "text/TextNumbering.h"
#include "text/TextValidation.h"

namespace {

constexpr std::size_t maxTextLength = 300;
constexpr std::int64_t maxImageBytes = 4 << 20;  // larger images are only asked for where they must fail
constexpr std::size_t guardBytes = 64;
constexpr unsigned char marker = 0xA5;

// A broken expectation names its line, which an optimised build's stack does not.
void require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "HostApiFuzzer.cpp:%d: expectation does not hold\n", line);
        std::abort();
    }
}

bool isError(std::int32_t result, const std::vector<std::int32_t>& allowed) {
    return std::find(allowed.begin(), allowed.end(), result) != allowed.end();
}

// The length of a text argument: mostly its own, now and then negative or beyond the
// limit (the text itself stays short).
std::int32_t lengthFor(FuzzedDataProvider& input, const std::string& text) {
    switch (input.ConsumeIntegralInRange(0, 15)) {
        case 0: return -1;
        case 1: return input.ConsumeIntegralInRange<std::int32_t>(BR_MAX_TEXT_LENGTH + 1, INT32_MAX);
        default: return static_cast<std::int32_t>(text.size());
    }
}

// The errors a text argument calls for; when it has several faults, any may be given.
std::vector<std::int32_t> textErrors(const char* text, std::int32_t length) {
    std::vector<std::int32_t> errors;
    if (length < 0) {
        errors.push_back(BR_ERROR_NEGATIVE_SIZE);
    }
    if (length > BR_MAX_TEXT_LENGTH) {
        errors.push_back(BR_ERROR_TOO_LARGE);
    }
    if (text == nullptr && length > 0) {
        errors.push_back(BR_ERROR_NULL_POINTER);
    }
    return errors;
}

// Mostly small, now and then anything at all.
std::int32_t sizeFrom(FuzzedDataProvider& input, std::int32_t small) {
    return input.ConsumeIntegralInRange(0, 7) == 0 ? input.ConsumeIntegral<std::int32_t>()
                                                   : input.ConsumeIntegralInRange(-4, small);
}

// A block filled with marker bytes, with guard bytes on either side.
class MarkedBuffer {
public:
    MarkedBuffer(std::size_t size, std::size_t offset)
        : bytes_(guardBytes + offset + size + guardBytes, marker), offset_(guardBytes + offset), size_(size) {}

    [[nodiscard]] unsigned char* data() { return bytes_.data() + offset_; }
    [[nodiscard]] const std::vector<unsigned char>& all() const { return bytes_; }
    // Every byte outside [offset_, offset_ + size_) still holds the marker.
    [[nodiscard]] bool guardsIntact() const {
        for (std::size_t i = 0; i < bytes_.size(); ++i) {
            if ((i < offset_ || i >= offset_ + size_) && bytes_[i] != marker) {
                return false;
            }
        }
        return true;
    }

private:
    // The allocator's alignment and guardBytes keep offset 0 aligned for 32-bit pixels.
    std::vector<unsigned char> bytes_;
    std::size_t offset_;
    std::size_t size_;
};

std::string rendererText(const br_renderer* renderer) {
    const std::int32_t length = br_renderer_text(renderer, nullptr, 0);
    require(length >= 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    require(br_renderer_text(renderer, text.data(), length + 1) == length);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void fuzzDraw(FuzzedDataProvider& input, br_renderer* renderer) {
    const std::int32_t width = sizeFrom(input, 80);
    const std::int32_t height = sizeFrom(input, 60);
    const std::int64_t rowBytes = std::int64_t{width} * 4;
    const std::int32_t stride = input.ConsumeBool() ? input.ConsumeIntegral<std::int32_t>()
                                                    : static_cast<std::int32_t>(rowBytes + input.ConsumeIntegralInRange(-5, 12));
    const std::size_t misalignment = input.ConsumeIntegralInRange<std::size_t>(0, 3);
    const bool nullPixels = input.ConsumeIntegralInRange(0, 15) == 0;
    const bool nullRect = input.ConsumeIntegralInRange(0, 15) == 0;
    const bool nullSettings = input.ConsumeIntegralInRange(0, 15) == 0;
    const br_rect rect{sizeFrom(input, 200), sizeFrom(input, 200), sizeFrom(input, 400), sizeFrom(input, 300)};

    const std::string text = input.ConsumeRandomLengthString(maxTextLength);
    br_settings settings{};
    settings.symbology = input.ConsumeIntegralInRange(-2, 12);
    settings.barColor = input.ConsumeIntegral<std::uint32_t>();
    settings.backColor = input.ConsumeIntegral<std::uint32_t>();
    settings.skipBackground = input.ConsumeIntegral<std::int32_t>();
    settings.text = input.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : text.data();
    settings.textLength = lengthFor(input, text);

    const bool badText = !textErrors(settings.text, settings.textLength).empty();
    const bool badImage = width < 0 || height < 0 || stride % 4 != 0 || stride < rowBytes || misalignment != 0;
    const bool mustFail = renderer == nullptr || nullPixels || nullRect || nullSettings || badText || badImage;
    const std::int64_t imageBytes = height > 0 && width > 0 ? std::int64_t{height - 1} * stride + rowBytes : 0;
    if (!mustFail && imageBytes > maxImageBytes) {
        return;  // a real buffer of that size is more than a fuzzer run should touch
    }
    const auto bufferBytes = static_cast<std::size_t>(mustFail ? 16 : imageBytes);
    MarkedBuffer pixels(bufferBytes, misalignment);
    const std::vector<unsigned char> before = pixels.all();
    const std::string textBefore = renderer != nullptr ? rendererText(renderer) : std::string();

    const std::int32_t result = br_draw(renderer, nullPixels ? nullptr : pixels.data(), width, height, stride,
                                        nullRect ? nullptr : &rect, nullSettings ? nullptr : &settings);
    require(pixels.guardsIntact());
    // The renderer's own judgement of the area: what it would not compose, the C
    // interface refuses before the renderer sees it.
    const bool fits = barcode::drawFitsBound(barcode::Rect{rect.left, rect.top, rect.right, rect.bottom},
                                             settings.symbology, text.size());
    if (mustFail || !fits) {
        require(mustFail ? isError(result, {BR_ERROR_NULL_POINTER, BR_ERROR_NEGATIVE_SIZE, BR_ERROR_BAD_STRIDE,
                                            BR_ERROR_MISALIGNED, BR_ERROR_TOO_LARGE})
                         : result == BR_ERROR_TOO_LARGE);
        require(pixels.all() == before);
        require(renderer == nullptr || rendererText(renderer) == textBefore);
        return;
    }
    require(result == BR_OK);
    // Rows' padding stays as it was (an image without columns has no buffer at all).
    const unsigned char* image = pixels.data();
    for (std::int64_t row = 0; imageBytes > 0 && row + 1 < height; ++row) {
        for (std::int64_t byte = rowBytes; byte < stride; ++byte) {
            require(image[row * stride + byte] == marker);
        }
    }
    require(rendererText(renderer) == barcode::testing::writtenBackText(settings.symbology, text));
}

// An output buffer of any stated size, NULL or not: the text with its terminator or,
// when it does not fit, nothing.
template <typename Call>
void checkTextOutput(FuzzedDataProvider& input, Call call, const std::vector<std::int32_t>& failures) {
    const std::int32_t length = call(nullptr, 0);
    if (length < 0) {
        require(isError(length, failures));
        return;
    }
    const std::int32_t outSize = input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, length + 2)
                                                     : input.ConsumeIntegral<std::int32_t>();
    const bool nullOut = input.ConsumeIntegralInRange(0, 7) == 0;
    const std::size_t real = outSize > 0 ? static_cast<std::size_t>(std::min(outSize, length + 2)) : 0;
    if (!nullOut && outSize > length + 2) {
        return;  // the buffer would have to be as large as stated
    }
    MarkedBuffer out(real, 0);
    const std::vector<unsigned char> before = out.all();
    const std::int32_t result = call(nullOut ? nullptr : reinterpret_cast<char*>(out.data()), outSize);
    require(out.guardsIntact());
    if (outSize < 0) {
        require(result == BR_ERROR_NEGATIVE_SIZE);
    } else if (nullOut) {
        require(result == (outSize == 0 ? length : BR_ERROR_NULL_POINTER));
    } else if (outSize <= length) {
        require(result == BR_ERROR_BUFFER_TOO_SMALL);
    } else {
        require(result == length);
        require(out.data()[length] == '\0');
        for (std::size_t i = static_cast<std::size_t>(length) + 1; i < real; ++i) {
            require(out.data()[i] == marker);
        }
        return;
    }
    require(out.all() == before);
}

int messagesShown = 0;

// Shown from inside a call on the renderer given as context, which holds it: every
// call on it from here is turned away and changes nothing.
extern "C" void countMessage(void* context, const char*) {
    ++messagesShown;
    auto* renderer = static_cast<br_renderer*>(context);
    require(br_symbology_count(renderer) == BR_ERROR_BUSY);
    require(br_renderer_text(renderer, nullptr, 0) == BR_ERROR_BUSY);
    char out[16] = "unchanged";
    require(br_symbology_name(renderer, -1, out, sizeof out) == BR_ERROR_BUSY);
    require(br_default_text(renderer, 0, out, sizeof out) == BR_ERROR_BUSY);
    require(std::strcmp(out, "unchanged") == 0);
    std::uint32_t pixels[4] = {0, 1, 2, 3};
    const br_rect rect{0, 0, 2, 2};
    br_settings settings{};
    require(br_draw(renderer, pixels, 2, 2, 8, &rect, &settings) == BR_ERROR_BUSY);
    require(pixels[0] == 0 && pixels[1] == 1 && pixels[2] == 2 && pixels[3] == 3);
    require(br_encoded_data(renderer, 0, "1", 1, out, sizeof out, nullptr, 0) == BR_ERROR_BUSY);
    require(std::strcmp(out, "unchanged") == 0);
}

void fuzzCatalogue(FuzzedDataProvider& input, const br_renderer* renderer) {
    const std::int32_t index = input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 12) : input.ConsumeIntegral<std::int32_t>();
    const bool inRange = index >= 0 && index < 11;
    const bool name = input.ConsumeBool();
    messagesShown = 0;
    checkTextOutput(
        input,
        [&](char* out, std::int32_t size) {
            return name ? br_symbology_name(renderer, index, out, size) : br_default_text(renderer, index, out, size);
        },
        {renderer == nullptr ? BR_ERROR_NULL_POINTER : BR_ERROR_BAD_INDEX});
    // Only a name asked for an index out of range is a message to the user, and it is
    // kept for br_last_message.
    const bool shown = name && !inRange && renderer != nullptr;
    require(messagesShown == (shown ? 1 : 0));
    if (shown) {
        checkTextOutput(input, br_last_message, {});
        char message[64];
        require(br_last_message(message, sizeof message) >= 0 && message == barcode::badSymbologyMessage);
    }
}

// Any status, known or not, has a sentence.
void fuzzStatusMessage(FuzzedDataProvider& input) {
    const char* sentence = br_status_message(input.ConsumeIntegral<std::int32_t>());
    require(sentence != nullptr && sentence[0] != '\0');
}

// A host's request of any stated size and content: taken with the bytes its size covers
// and defaults beyond, or refused with the library's record unchanged.
void fuzzLabelRequest(FuzzedDataProvider& input) {
    const std::size_t stated = input.ConsumeIntegralInRange<std::size_t>(0, sizeof(br_label_request) + 32);
    const bool zeroTail = input.ConsumeBool();
    std::vector<unsigned char> bytes(std::max(stated, sizeof(br_label_request)) + sizeof(std::uint32_t), 0);
    const std::vector<unsigned char> content = input.ConsumeBytes<unsigned char>(bytes.size());
    std::copy(content.begin(), content.end(), bytes.begin());
    if (zeroTail) {
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(sizeof(br_label_request)), bytes.end(), 0);
    }
    const auto size = static_cast<std::uint32_t>(stated);
    std::memcpy(bytes.data(), &size, sizeof size);
    const auto* host = reinterpret_cast<const br_label_request*>(bytes.data());

    br_label_request current = barcode::host::defaultLabelRequest();
    current.margin = -77;
    const br_label_request before = current;
    const std::int32_t result = barcode::host::readLabelRequest(host, current);
    if (result != BR_OK) {
        require(result == BR_ERROR_OUT_OF_RANGE);
        require(std::memcmp(&current, &before, sizeof current) == 0);
        return;
    }
    const br_label_request defaults = barcode::host::defaultLabelRequest();
    const std::size_t covered = std::min(stated, sizeof(br_label_request));
    const auto* read = reinterpret_cast<const unsigned char*>(&current);
    require(current.struct_size == sizeof(br_label_request));
    require(std::memcmp(read + sizeof(std::uint32_t), bytes.data() + sizeof(std::uint32_t),
                        covered - sizeof(std::uint32_t)) == 0);
    require(std::memcmp(read + covered, reinterpret_cast<const unsigned char*>(&defaults) + covered,
                        sizeof(br_label_request) - covered) == 0);
    require(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(sizeof(br_label_request)),
                        bytes.begin() + static_cast<std::ptrdiff_t>(std::max(stated, sizeof(br_label_request))),
                        [](unsigned char byte) { return byte == 0; }));
}

// A label of any options: planned, it gives a plan within the image bound or one of the
// label's own refusals with its problem; drawn into an image of exactly the plan's size,
// it touches no byte beyond it; written as a PNG, it fits the size it asked for.
void fuzzLabel(FuzzedDataProvider& input) {
    const std::string text = input.ConsumeRandomLengthString(maxTextLength);
    br_label_request request = BR_LABEL_REQUEST_INIT;
    request.symbology = input.ConsumeIntegralInRange(-2, 20);
    request.text = text.data();
    request.text_length = static_cast<std::int32_t>(text.size());
    request.module_width = sizeFrom(input, 6);
    request.x_dimension_mm = input.ConsumeBool() ? input.ConsumeFloatingPointInRange(-1.0, 2.0) : 0.0;
    request.dpi = sizeFrom(input, 1200);
    request.height_pixels = sizeFrom(input, 200);
    request.width_pixels = input.ConsumeBool() ? sizeFrom(input, 600) : 0;
    request.quiet_zone = sizeFrom(input, 20);
    request.margin = sizeFrom(input, 20);
    request.transparent = input.ConsumeBool() ? 1 : 0;
    request.lenient = input.ConsumeBool() ? 1 : 0;
    request.strict = input.ConsumeBool() ? 1 : 0;
    request.text_position = input.ConsumeIntegralInRange(-1, 3);
    request.text_size_pixels = input.ConsumeBool() ? sizeFrom(input, 80) : 0;
    request.bar_reduction_pixels = input.ConsumeBool() ? sizeFrom(input, 5) : 0;
    request.rotation = input.PickValueInArray({0, 90, 180, 270, 45});
    br_label_plan plan{};
    plan.struct_size = sizeof plan;
    const std::int32_t result = br_label_plan_request(&request, &plan);
    require(plan.problem[BR_LABEL_PROBLEM_SIZE - 1] == '\0');
    if (result != BR_OK) {
        require(isError(result, {BR_ERROR_OUT_OF_RANGE, BR_ERROR_BAD_INDEX, BR_ERROR_NO_SYMBOL, BR_ERROR_TOO_LARGE,
                                 BR_ERROR_TEXT_REFUSED}));
        // Out of range is a request no label has, without a problem, or a layout the
        // label cannot draw, with its problem.
        const bool layoutProblem = plan.problem_kind == BR_LABEL_TEXT_TOO_LARGE ||
                                   plan.problem_kind == BR_LABEL_BAR_REDUCTION_TOO_LARGE ||
                                   plan.problem_kind == BR_LABEL_LAYOUT_NOT_DRAWN;
        const bool problemGiven = plan.problem[0] != '\0';
        require(plan.image_width == 0 &&
                (result == BR_ERROR_OUT_OF_RANGE ? problemGiven == layoutProblem : problemGiven && !layoutProblem));
        return;
    }
    require(plan.image_width > 0 && plan.image_height > 0 &&
            std::int64_t{plan.image_width} * plan.image_height <= BR_MAX_IMAGE_PIXELS);
    require(plan.drawing.left >= 0 && plan.drawing.right <= plan.image_width && plan.drawing.top >= 0 &&
            plan.drawing.bottom <= plan.image_height && plan.module_width > 0);
    const std::int64_t imageBytes = std::int64_t{plan.image_width} * plan.image_height * 4;
    if (imageBytes > maxImageBytes) {
        return;
    }
    MarkedBuffer pixels(static_cast<std::size_t>(imageBytes), 0);
    require(br_label_draw(&request, pixels.data(), plan.image_width, plan.image_height, plan.image_width * 4) ==
            BR_OK);
    require(pixels.guardsIntact());
    const std::int32_t size = br_label_write(&request, BR_FORMAT_PNG, nullptr, 0);
    require(size > 0);
    MarkedBuffer png(static_cast<std::size_t>(size), 0);
    require(br_label_write(&request, BR_FORMAT_PNG, png.data(), size) == size);
    require(png.guardsIntact());
}

void fuzzTextRules(FuzzedDataProvider& input) {
    const std::string text = input.ConsumeRandomLengthString(maxTextLength);
    const std::int32_t symbology = input.ConsumeIntegralInRange(-2, 12);
    const auto step = input.ConsumeIntegral<std::uint32_t>();
    const bool nullText = input.ConsumeIntegralInRange(0, 7) == 0;
    const std::int32_t length = lengthFor(input, text);
    const char* pointer = nullText ? nullptr : text.data();
    const std::vector<std::int32_t> errors = textErrors(pointer, length);
    const bool bad = !errors.empty();
    const std::string given = pointer == nullptr ? std::string() : text;

    const std::int32_t valid = br_is_valid_text(pointer, length, symbology);
    require(bad ? isError(valid, errors) : valid == barcode::isValidText(given, symbology));

    const std::string next = barcode::incrementText(given, step, symbology);
    checkTextOutput(
        input, [&](char* out, std::int32_t size) { return br_increment_text(pointer, length, step, symbology, out, size); },
        errors);
    if (!bad) {
        std::string out(next.size() + 1, '\x7f');
        require(br_increment_text(pointer, length, step, symbology, out.data(), static_cast<std::int32_t>(out.size())) ==
                static_cast<std::int32_t>(next.size()));
        require(out.compare(0, next.size(), next) == 0);
    }
}

// Any symbology, text and module width: the size the core computes, or the error the
// arguments call for, and the size left alone on error.
void fuzzSymbolSize(FuzzedDataProvider& input) {
    const std::string text = input.ConsumeRandomLengthString(maxTextLength);
    const std::int32_t symbology = input.ConsumeIntegralInRange(-2, 12);
    const std::int32_t module = sizeFrom(input, 9);
    const bool nullText = input.ConsumeIntegralInRange(0, 15) == 0;
    const bool nullWidth = input.ConsumeIntegralInRange(0, 15) == 0;
    const bool nullHeight = input.ConsumeIntegralInRange(0, 15) == 0;
    const char* pointer = nullText ? nullptr : text.data();
    const std::int32_t length = lengthFor(input, text);

    std::vector<std::int32_t> errors = textErrors(pointer, length);
    if (nullWidth || nullHeight) {
        errors.push_back(BR_ERROR_NULL_POINTER);
    }
    if (module < 1) {
        errors.push_back(BR_ERROR_OUT_OF_RANGE);
    }
    if (!barcode::isCatalogued(symbology)) {
        errors.push_back(BR_ERROR_BAD_INDEX);
    }
    std::int32_t width = -5;
    std::int32_t height = -5;
    const std::int32_t result =
        br_symbol_size(symbology, pointer, length, module, nullWidth ? nullptr : &width, nullHeight ? nullptr : &height);
    if (!errors.empty()) {
        require(isError(result, errors));
        require(width == -5 && height == -5);
        return;
    }
    const std::string given = pointer == nullptr ? std::string() : text;
    const std::optional<barcode::SymbolSize> size = barcode::symbolDrawingSize(symbology, given, module);
    constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
    const bool fits = size && size->width <= int32Max && size->height <= int32Max &&
                      barcode::drawFitsBound(barcode::Rect{0, 0, static_cast<std::int32_t>(size->width),
                                                           static_cast<std::int32_t>(size->height)},
                                             symbology, given.size());
    if (!fits) {
        // A text whose minimum alone lies beyond the bound is refused before it is
        // encoded, so one that makes no symbol may be told either.
        require(size ? result == BR_ERROR_TOO_LARGE : isError(result, {BR_ERROR_NO_SYMBOL, BR_ERROR_TOO_LARGE}));
        require(width == -5 && height == -5);
        return;
    }
    require(result == BR_OK);
    require(width == size->width && height == size->height);
    require(width >= module && height >= 1);
}

void fuzzShortName(FuzzedDataProvider& input) {
    const std::int32_t index = input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 18) : input.ConsumeIntegral<std::int32_t>();
    checkTextOutput(
        input, [&](char* out, std::int32_t size) { return br_symbology_short_name(index, out, size); },
        {BR_ERROR_BAD_INDEX});
    // Short names reach every catalogue record, the label plan's symbologies included.
    require((br_symbology_short_name(index, nullptr, 0) == BR_ERROR_BAD_INDEX) == (index < 0 || index >= br_catalogue_count()));
}

// The kind, position and reason the core gives, into a buffer of any stated size.
void fuzzTextProblem(FuzzedDataProvider& input) {
    const std::string text = input.ConsumeRandomLengthString(maxTextLength);
    const std::int32_t symbology = input.ConsumeIntegralInRange(-2, 12);
    const bool nullText = input.ConsumeIntegralInRange(0, 15) == 0;
    const bool nullPosition = input.ConsumeIntegralInRange(0, 15) == 0;
    const bool nullOut = input.ConsumeIntegralInRange(0, 7) == 0;
    const std::int32_t outSize = input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, BR_TEXT_PROBLEM_SIZE + 2)
                                                     : input.ConsumeIntegral<std::int32_t>();
    const char* pointer = nullText ? nullptr : text.data();
    const std::int32_t length = lengthFor(input, text);
    if (!nullOut && outSize > BR_TEXT_PROBLEM_SIZE + 2) {
        return;  // the buffer would have to be as large as stated
    }
    const std::size_t real = !nullOut && outSize > 0 ? static_cast<std::size_t>(outSize) : 0;
    MarkedBuffer out(real, 0);
    const std::vector<unsigned char> before = out.all();
    std::int32_t position = -5;

    const std::int32_t result = br_text_problem(pointer, length, symbology, nullPosition ? nullptr : &position,
                                                nullOut ? nullptr : reinterpret_cast<char*>(out.data()), outSize);
    require(out.guardsIntact());
    std::vector<std::int32_t> errors = textErrors(pointer, length);
    if (nullPosition || (nullOut && outSize > 0)) {
        errors.push_back(BR_ERROR_NULL_POINTER);
    }
    if (outSize < 0) {
        errors.push_back(BR_ERROR_NEGATIVE_SIZE);
    }
    const std::string given = pointer == nullptr ? std::string() : text;
    // A GS1 element string is judged element by element, first problem first.
    const bool gs1 = symbology == static_cast<std::int32_t>(barcode::Symbology::Gs1_128);
    const std::vector<barcode::gs1::Problem> gs1Problems =
        gs1 ? barcode::gs1::parseElementString(given).problems : std::vector<barcode::gs1::Problem>{};
    if (errors.empty() && !gs1Problems.empty()) {
        std::string sentence = barcode::gs1::locatedSentence(gs1Problems.front());
        sentence.resize(std::min<std::size_t>(sentence.size(), BR_TEXT_PROBLEM_SIZE - 1));
        if (!nullOut && sentence.size() >= real) {
            require(result == BR_ERROR_BUFFER_TOO_SMALL && position == -5 && out.all() == before);
            return;
        }
        require(result == BR_TEXT_GS1_ELEMENT);
        require(position == static_cast<std::int32_t>(gs1Problems.front().position));
        require(nullOut || std::memcmp(out.data(), sentence.c_str(), sentence.size() + 1) == 0);
        return;
    }
    const std::optional<barcode::TextProblem> problem = barcode::findTextProblem(given, symbology);
    const barcode::SymbologyRecord* record = barcode::findSymbologyRecord(symbology);
    // A text the rule takes but no symbol holds; its reason is the library's own words,
    // as a buffer that always suffices receives them.
    const bool noSymbol =
        !problem && gs1Problems.empty() && record != nullptr && !record->capacity.holds(given.size());
    std::string reason = problem ? barcode::describeTextProblem(*problem) : std::string();
    if (noSymbol) {
        char full[BR_TEXT_PROBLEM_SIZE];
        std::int32_t ignored = 0;
        require(br_text_problem(given.data(), static_cast<std::int32_t>(given.size()), symbology, &ignored, full,
                                sizeof full) == BR_TEXT_NO_SYMBOL);
        reason = full;
        require(!reason.empty());
    }
    require(reason.size() < BR_TEXT_PROBLEM_SIZE);
    if (errors.empty() && !nullOut && reason.size() >= real) {
        errors.push_back(BR_ERROR_BUFFER_TOO_SMALL);
    }
    if (!errors.empty()) {
        require(isError(result, errors));
        require(position == -5);
        require(out.all() == before);
        return;
    }
    require(br_is_valid_text(pointer, length, symbology) == (problem ? 0 : 1));
    require(!noSymbol || result == BR_TEXT_NO_SYMBOL);
    require((result == BR_TEXT_VALID) == (!problem && !noSymbol));
    require(position == (problem && problem->kind == barcode::TextProblemKind::BadCharacter
                             ? static_cast<std::int32_t>(problem->position)
                             : 0));
    if (!nullOut) {
        require(std::memcmp(out.data(), reason.c_str(), reason.size() + 1) == 0);
    }
}

// Both buffers of any stated size: the encoder's data and printed characters, each
// whole or, when either does not fit, neither.
void fuzzEncodedData(FuzzedDataProvider& input, const br_renderer* renderer) {
    const std::string text = input.ConsumeRandomLengthString(maxTextLength);
    const std::int32_t symbology = input.ConsumeIntegralInRange(-2, 12);
    const bool nullText = input.ConsumeIntegralInRange(0, 15) == 0;
    const char* pointer = nullText ? nullptr : text.data();
    const std::int32_t length = lengthFor(input, text);
    const std::string given = pointer == nullptr ? std::string() : text;
    const std::optional<barcode::EncodedSymbol> encoded =
        std::make_unique<const barcode::BarcodeRenderer>()->encodedSymbol(symbology, given);
    const std::size_t dataLength = encoded ? encoded->data.size() : 0;
    const std::size_t printedLength = encoded ? encoded->printed.size() : 0;
    if (encoded) {
        require(encoded->printed.find('\0') == std::string::npos);
    }

    struct Output {
        bool null;
        std::int32_t size;
    };
    const auto outputFor = [&](std::size_t textLength) {
        const auto longest = static_cast<std::int32_t>(textLength) + 2;
        const Output o{input.ConsumeIntegralInRange(0, 3) == 0,
                       input.ConsumeBool() ? input.ConsumeIntegralInRange(-1, longest) : input.ConsumeIntegral<std::int32_t>()};
        return o;
    };
    const Output dataOut = outputFor(dataLength);
    const Output printedOut = outputFor(printedLength);
    const auto limit = static_cast<std::int32_t>(std::max(dataLength, printedLength)) + 2;
    if ((!dataOut.null && dataOut.size > limit) || (!printedOut.null && printedOut.size > limit)) {
        return;  // a buffer would have to be as large as stated
    }
    const auto realSize = [](const Output& o) { return !o.null && o.size > 0 ? static_cast<std::size_t>(o.size) : 0; };
    MarkedBuffer data(realSize(dataOut), 0);
    MarkedBuffer printed(realSize(printedOut), 0);
    const std::vector<unsigned char> dataBefore = data.all();
    const std::vector<unsigned char> printedBefore = printed.all();

    const std::int32_t result =
        br_encoded_data(renderer, symbology, pointer, length, dataOut.null ? nullptr : reinterpret_cast<char*>(data.data()),
                        dataOut.size, printedOut.null ? nullptr : reinterpret_cast<char*>(printed.data()), printedOut.size);
    require(data.guardsIntact() && printed.guardsIntact());

    std::vector<std::int32_t> errors = textErrors(pointer, length);
    for (const Output& o : {dataOut, printedOut}) {
        if (o.size < 0) {
            errors.push_back(BR_ERROR_NEGATIVE_SIZE);
        } else if (o.null && o.size > 0) {
            errors.push_back(BR_ERROR_NULL_POINTER);
        }
    }
    if (!barcode::isCatalogued(symbology)) {
        errors.push_back(BR_ERROR_BAD_INDEX);
    }
    const bool wantData = !dataOut.null || dataOut.size != 0;
    const bool wantPrinted = !printedOut.null || printedOut.size != 0;
    if (errors.empty()) {
        if (!encoded) {
            errors.push_back(BR_ERROR_NO_SYMBOL);
        } else if ((wantData && dataLength >= realSize(dataOut)) || (wantPrinted && printedLength >= realSize(printedOut))) {
            errors.push_back(BR_ERROR_BUFFER_TOO_SMALL);
        }
    }
    if (!errors.empty()) {
        require(isError(result, errors));
        require(data.all() == dataBefore && printed.all() == printedBefore);
        return;
    }
    if (!wantData && !wantPrinted) {
        require(result == static_cast<std::int32_t>(std::max(dataLength, printedLength)));
        return;
    }
    require(result == static_cast<std::int32_t>(dataLength));
    if (wantData) {
        require(std::memcmp(data.data(), encoded->data.data(), dataLength) == 0 && data.data()[dataLength] == '\0');
    }
    if (wantPrinted) {
        require(std::memcmp(printed.data(), encoded->printed.c_str(), printedLength + 1) == 0);
    }
}

void fuzzTextFace(FuzzedDataProvider& input) {
    const barcode::FaceReport face = barcode::reportFace(barcode::fontFace);
    const bool nullKind = input.ConsumeIntegralInRange(0, 7) == 0;
    std::int32_t kind = -5;
    checkTextOutput(
        input, [&](char* out, std::int32_t size) { return br_text_face(out, size, nullKind ? nullptr : &kind); },
        {BR_ERROR_NULL_POINTER});
    require(nullKind ? kind == -5 : (kind == -5 || kind == (face.kind == barcode::FaceReport::Kind::None ? BR_FACE_NONE
                                                            : face.kind == barcode::FaceReport::Kind::Requested
                                                                ? BR_FACE_REQUESTED
                                                                : BR_FACE_FALLBACK)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    br_renderer* renderer = br_renderer_create();
    require(renderer != nullptr);
    require(br_set_message_handler(countMessage, renderer) == BR_OK);
    for (int call = 0; call < 8 && input.remaining_bytes() > 0; ++call) {
        br_renderer* target = input.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : renderer;
        switch (input.ConsumeIntegralInRange(0, 12)) {
            case 0:
            case 1: fuzzDraw(input, target); break;
            case 2: fuzzCatalogue(input, target); break;
            case 3: fuzzTextRules(input); break;
            case 4: fuzzSymbolSize(input); break;
            case 5: fuzzShortName(input); break;
            case 6: fuzzTextProblem(input); break;
            case 7: fuzzEncodedData(input, target); break;
            case 8: fuzzTextFace(input); break;
            case 9: fuzzStatusMessage(input); break;
            case 10: fuzzLabelRequest(input); break;
            case 11: fuzzLabel(input); break;
            default:
                require(br_symbology_count(target) == (target == nullptr ? BR_ERROR_NULL_POINTER : 11));
                checkTextOutput(
                    input, [&](char* out, std::int32_t outSize) { return br_renderer_text(target, out, outSize); },
                    {BR_ERROR_NULL_POINTER});
                break;
        }
    }
    require(std::strcmp(br_version(), BARCODERENDER_VERSION_STRING) == 0);
    br_renderer_destroy(renderer);
    br_renderer_destroy(nullptr);
    return 0;
}
