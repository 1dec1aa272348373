/*
 * Checks how a label request from a host built against a shorter or longer record layout becomes
 * the library's own full record, and how the encoding fields of that record become symbol options.
 * HostRecord holds raw bytes with a declared size at the front, and everyFieldSet fills them with
 * values that differ from the defaults. readLabelRequest then reads those bytes into a
 * br_label_request, which the tests compare with the host's bytes or with defaultLabelRequest. The
 * options test skips the raw bytes and hands readSymbolOptions a request directly. Both readers
 * are expected to leave their output as it was when they refuse.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "host/LabelRequest.h"
#include "host/barcoderender.h"

namespace barcode::host {
namespace {

// A host's record as raw bytes of any length, as a host built against another
// version of the header would pass it.
struct HostRecord {
    // The declared size goes into the first four bytes, where the reader looks for struct_size.
    // The extra room lets even a size of 0 be declared without the write, or a full-size read,
    // leaving the vector.
    explicit HostRecord(std::size_t size) : bytes(size + sizeof(br_label_request), 0) {
        const auto declared = static_cast<std::uint32_t>(size);
        std::memcpy(bytes.data(), &declared, sizeof declared);
    }
    // Copies as many bytes as the value's own type has, with no check against the field. Callers
    // therefore spell out the type, such as std::int32_t{4}, and must keep offset plus size within
    // bytes.
    template <typename Field>
    void set(std::size_t offset, Field value) {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    }
    // The pointer leads into bytes, so it is good only while this HostRecord lives and its vector
    // is not resized.
    [[nodiscard]] const br_label_request* record() const {
        return reinterpret_cast<const br_label_request*>(bytes.data());
    }
    // Room for the library's whole record whatever size is declared, so that a read
    // past struct_size shows as a wrong value rather than as a fault.
    // (operator new aligns them for any field.)
    std::vector<unsigned char> bytes;
};

// The end of text_length is the smallest size the tests expect to be accepted; marginEnd is a
// later field boundary that serves as an older record's size.
constexpr std::size_t textLengthEnd = offsetof(br_label_request, text_length) + sizeof(std::int32_t);
constexpr std::size_t marginEnd = offsetof(br_label_request, margin) + sizeof(std::int32_t);

// Every field set to a value unlike its default.
HostRecord everyFieldSet(std::size_t size) {
    // The record stores just the pointer, and it outlives this function, so the characters must be
    // static. The length of 12 leaves out the terminating zero.
    static const char text[] = "400638133393";
    HostRecord host(size);
    host.set(offsetof(br_label_request, symbology), std::int32_t{BR_EAN_13});
    host.set(offsetof(br_label_request, text), static_cast<const char*>(text));
    host.set(offsetof(br_label_request, text_length), std::int32_t{12});
    host.set(offsetof(br_label_request, module_width), std::int32_t{4});
    host.set(offsetof(br_label_request, x_dimension_mm), 0.33);
    host.set(offsetof(br_label_request, dpi), std::int32_t{600});
    host.set(offsetof(br_label_request, height_pixels), std::int32_t{90});
    host.set(offsetof(br_label_request, height_mm), 15.5);
    host.set(offsetof(br_label_request, quiet_zone), std::int32_t{BR_QUIET_ZONE_NONE});
    host.set(offsetof(br_label_request, margin), std::int32_t{7});
    host.set(offsetof(br_label_request, bar_color), std::uint32_t{0x123456});
    host.set(offsetof(br_label_request, back_color), std::uint32_t{0x00FF00});
    host.set(offsetof(br_label_request, transparent), std::int32_t{1});
    host.set(offsetof(br_label_request, lenient), std::int32_t{1});
    // These fields are filled when the declared size covers the whole record; in a shorter one
    // they stay zero. The layout fields further down are set for any size, so a short record
    // carries non-default bytes past its declared end.
    if (size >= sizeof(br_label_request)) {
        // Each digit is written as a single byte, since set would otherwise copy the pointer to
        // the literal and not its characters.
        for (std::size_t i = 0; i < 5; ++i) {
            host.set(offsetof(br_label_request, add_on) + i, static_cast<std::uint8_t>("52495"[i]));
        }
        host.set(offsetof(br_label_request, add_on_gap), std::int32_t{9});
        host.set(offsetof(br_label_request, input_form), std::int32_t{BR_INPUT_ISSN});
        host.set(offsetof(br_label_request, issn_variant), std::int32_t{13});
        host.set(offsetof(br_label_request, number_line), std::int32_t{1});
    }
    static const char font[] = "DejaVu Sans Mono";
    host.set(offsetof(br_label_request, text_position), std::int32_t{BR_TEXT_NONE});
    host.set(offsetof(br_label_request, text_size_pixels), std::int32_t{30});
    host.set(offsetof(br_label_request, text_size_mm), 2.5);
    host.set(offsetof(br_label_request, font), static_cast<const char*>(font));
    host.set(offsetof(br_label_request, font_length), std::int32_t{16});
    host.set(offsetof(br_label_request, no_start_stop_text), std::int32_t{1});
    host.set(offsetof(br_label_request, bar_reduction_mm), 0.05);
    host.set(offsetof(br_label_request, bar_reduction_pixels), std::int32_t{1});
    host.set(offsetof(br_label_request, rotation), std::int32_t{90});
    return host;
}

TEST(LabelRequest, DefaultsAreTheHeadersInitialiser) {
    const br_label_request init = BR_LABEL_REQUEST_INIT;
    const br_label_request defaults = defaultLabelRequest();
    // The byte comparison covers every field, including those not named in the checks below.
    EXPECT_EQ(std::memcmp(&init, &defaults, sizeof init), 0);
    EXPECT_EQ(defaults.struct_size, sizeof(br_label_request));
    // White is a default that is not zero, so clearing a record to zero bytes is not enough to
    // give it its defaults.
    EXPECT_EQ(defaults.back_color, 0xFFFFFFu);
    EXPECT_EQ(defaults.bar_color, 0u);
    EXPECT_EQ(defaults.quiet_zone, 0);
}

TEST(LabelRequest, ARecordOfTheSameVersionIsTakenWhole) {
    const HostRecord host = everyFieldSet(sizeof(br_label_request));
    br_label_request current{};
    ASSERT_EQ(readLabelRequest(host.record(), current), BR_OK);
    // Equal bytes mean that the text and font pointers are taken as they are: the result still
    // points at the host's characters, which must outlive it.
    EXPECT_EQ(std::memcmp(&current, host.record(), sizeof current), 0);
}

// An older host's record: what it covers is read, the rest takes its default, however
// the bytes past struct_size happen to be set.
TEST(LabelRequest, AnOlderRecordGetsDefaultsBeyondItsSize) {
    // The record ends right after margin. The bytes of bar_color hold 0x123456 and those of
    // back_color 0x00FF00, yet the checks below expect 0 and 0xFFFFFF.
    HostRecord host = everyFieldSet(marginEnd);
    br_label_request current{};
    ASSERT_EQ(readLabelRequest(host.record(), current), BR_OK);

    // The result states the library's own size, not the smaller one the host declared, because all
    // its fields are now filled.
    EXPECT_EQ(current.struct_size, sizeof(br_label_request));
    EXPECT_EQ(current.symbology, BR_EAN_13);
    EXPECT_EQ(current.text_length, 12);
    EXPECT_EQ(current.x_dimension_mm, 0.33);
    EXPECT_EQ(current.quiet_zone, BR_QUIET_ZONE_NONE);
    EXPECT_EQ(current.margin, 7);
    EXPECT_EQ(current.bar_color, 0u);
    EXPECT_EQ(current.back_color, 0xFFFFFFu);
    EXPECT_EQ(current.transparent, 0);
    EXPECT_EQ(current.lenient, 0);

    // A record of the version before the add-on fields.
    const HostRecord withoutAddOn = everyFieldSet(offsetof(br_label_request, lenient) + sizeof(std::int32_t));
    // The same output is used again, so values left from the read before must be overwritten too.
    ASSERT_EQ(readLabelRequest(withoutAddOn.record(), current), BR_OK);
    EXPECT_EQ(current.lenient, 1);
    EXPECT_EQ(current.add_on[0], '\0');
    EXPECT_EQ(current.add_on_gap, 0);
    EXPECT_EQ(current.input_form, BR_INPUT_TEXT);
    EXPECT_EQ(current.number_line, 0);

    // With nothing declared past text_length, module_width must come out as 0 although its bytes
    // hold 4.
    const HostRecord smallest = everyFieldSet(textLengthEnd);
    ASSERT_EQ(readLabelRequest(smallest.record(), current), BR_OK);
    EXPECT_EQ(current.text_length, 12);
    EXPECT_EQ(current.module_width, 0);
    EXPECT_EQ(current.height_mm, 0.0);
    EXPECT_EQ(current.margin, 0);
    EXPECT_EQ(current.back_color, 0xFFFFFFu);
}

// A host of the version before the layout fields: every one of them keeps the fixed
// drawing's default, whatever lies past its record.
TEST(LabelRequest, ARecordBeforeTheLayoutFieldsDrawsTheFixedLayout) {
    constexpr std::size_t lenientEnd = offsetof(br_label_request, lenient) + sizeof(std::int32_t);
    const HostRecord host = everyFieldSet(lenientEnd);
    br_label_request current{};
    ASSERT_EQ(readLabelRequest(host.record(), current), BR_OK);
    EXPECT_EQ(current.lenient, 1);
    const br_label_request defaults = defaultLabelRequest();
    // Compares everything from the end of lenient to the end of the record at once, so a field
    // added there later is covered without a check of its own.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&current) + lenientEnd,
                          reinterpret_cast<const char*>(&defaults) + lenientEnd, sizeof current - lenientEnd),
              0);
    EXPECT_EQ(current.text_position, BR_TEXT_BELOW);
    EXPECT_EQ(current.font, nullptr);
    EXPECT_EQ(current.rotation, 0);
}

// A newer host's record: taken when the options this library does not know are left
// at zero, refused when one of them is set.
TEST(LabelRequest, ANewerRecordIsTakenOnlyWithItsUnknownFieldsZero) {
    // The 16 bytes past the library's record stay zero from the constructor, as everyFieldSet
    // writes none of them.
    constexpr std::size_t newer = sizeof(br_label_request) + 16;
    HostRecord host = everyFieldSet(newer);
    br_label_request current{};
    ASSERT_EQ(readLabelRequest(host.record(), current), BR_OK);
    EXPECT_EQ(current.struct_size, sizeof(br_label_request));
    EXPECT_EQ(current.lenient, 1);
    EXPECT_EQ(current.back_color, 0x00FF00u);

    // The last declared byte is the one set, so the search for unknown options has to run to the
    // very end of struct_size.
    host.set(newer - 1, std::uint8_t{1});
    br_label_request untouched = defaultLabelRequest();
    // 99 is neither the default margin nor the host's 7, so a refused read that had written either
    // would show.
    untouched.margin = 99;
    current = untouched;
    EXPECT_EQ(readLabelRequest(host.record(), current), BR_ERROR_OUT_OF_RANGE);
    EXPECT_EQ(std::memcmp(&current, &untouched, sizeof current), 0);
}

TEST(LabelRequest, SizesThatNoVersionHasAreRefused) {
    // 0 and 4 are too short for the required fields, and textLengthEnd - 1 lacks one byte of them.
    // The x_dimension_mm entry stops halfway through an eight-byte double, the next is one byte
    // short of the full record, and the last is one past the maximum.
    for (const std::size_t size : {std::size_t{0}, std::size_t{4}, textLengthEnd - 1, textLengthEnd + 2,
                                   offsetof(br_label_request, x_dimension_mm) + 4, sizeof(br_label_request) - 1,
                                   std::size_t{BR_LABEL_REQUEST_MAX_SIZE} + 1}) {
        const HostRecord host(size);
        br_label_request current = defaultLabelRequest();
        current.margin = 99;
        EXPECT_EQ(readLabelRequest(host.record(), current), BR_ERROR_OUT_OF_RANGE) << size;
        EXPECT_EQ(current.margin, 99) << size;
    }
    br_label_request current{};
    EXPECT_EQ(readLabelRequest(nullptr, current), BR_ERROR_NULL_POINTER);
    // The maximum itself is still accepted. This record holds nothing but its size, with a null
    // text of length 0, so readLabelRequest does not judge the text.
    const HostRecord largest(BR_LABEL_REQUEST_MAX_SIZE);
    EXPECT_EQ(readLabelRequest(largest.record(), current), BR_OK);
}

// The 1.2 fields become the encoders' options; zero is every symbology's default.
TEST(LabelRequest, EncodingFieldsBecomeTheSymbolsOptions) {
    struct OptionCase {
        const char* name;
        std::int32_t symbology;
        std::int32_t ecLevel;
        std::int32_t dmShape;
        std::int32_t dmRows;
        std::int32_t dmColumns;
        std::int32_t status;
    };
    // PDF417 levels travel one higher than they are, as the check below subtracts 1: level 0 is
    // sent as 1, which keeps 0 free to mean the default. Rows and columns have to be given
    // together, as 16 by 48 is, or both left at zero.
    const std::vector<OptionCase> cases = {
        {"Defaults", BR_QR_CODE, 0, BR_DM_SQUARE, 0, 0, BR_OK},
        {"QrLevelH", BR_QR_CODE, BR_EC_H, 0, 0, 0, BR_OK},
        {"QrLevelBeyondH", BR_QR_CODE, BR_EC_H + 1, 0, 0, 0, BR_ERROR_OUT_OF_RANGE},
        {"Gs1QrLevelQ", BR_GS1_QR_CODE, BR_EC_Q, 0, 0, 0, BR_OK},
        {"Gs1QrLevelBeyondH", BR_GS1_QR_CODE, BR_EC_H + 1, 0, 0, 0, BR_ERROR_OUT_OF_RANGE},
        {"Pdf417Level0", BR_PDF417, BR_PDF417_LEVEL(0), 0, 0, 0, BR_OK},
        {"Pdf417Level8", BR_PDF417, BR_PDF417_LEVEL(8), 0, 0, 0, BR_OK},
        {"Pdf417Level9", BR_PDF417, BR_PDF417_LEVEL(9), 0, 0, 0, BR_ERROR_OUT_OF_RANGE},
        {"Rectangle", BR_DATA_MATRIX, 0, BR_DM_RECTANGLE, 0, 0, BR_OK},
        {"UnknownShape", BR_DATA_MATRIX, 0, BR_DM_ANY + 1, 0, 0, BR_ERROR_OUT_OF_RANGE},
        {"Size", BR_DATA_MATRIX, 0, 0, 16, 48, BR_OK},
        {"RowsWithoutColumns", BR_DATA_MATRIX, 0, 0, 16, 0, BR_ERROR_OUT_OF_RANGE},
        {"NegativeSize", BR_DATA_MATRIX, 0, 0, -16, -16, BR_ERROR_OUT_OF_RANGE},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        br_label_request request = defaultLabelRequest();
        request.symbology = c.symbology;
        request.ec_level = c.ecLevel;
        request.dm_shape = c.dmShape;
        request.dm_rows = c.dmRows;
        request.dm_columns = c.dmColumns;
        SymbolOptions options;
        options.pdf417.rowHeightModules = 7;  // a value the reader never sets: kept on refusal
        // An assertion, because the checks below depend on the status; a mismatch ends the whole
        // test, not just this case.
        ASSERT_EQ(readSymbolOptions(request, options), c.status);
        if (c.status != BR_OK) {
            EXPECT_EQ(options.pdf417.rowHeightModules, 7);
            continue;
        }
        // Levels count up from BR_EC_L, so subtracting it gives the enumerator's value. Zero
        // leaves M, and so does any symbology other than the two QR ones: the PDF417 cases set
        // ec_level and must not change the QR level.
        EXPECT_EQ(options.qrCode.level,
                  (c.symbology == BR_QR_CODE || c.symbology == BR_GS1_QR_CODE) && c.ecLevel != 0
                      ? static_cast<QrErrorCorrection>(c.ecLevel - BR_EC_L)
                      : QrErrorCorrection::M);
        // Holds for the PDF417 rows of the table, which all set a level. A row with ec_level zero
        // would need its own expectation here.
        EXPECT_EQ(options.pdf417.errorCorrectionLevel,
                  c.symbology == BR_PDF417 ? std::optional<std::int32_t>(c.ecLevel - 1) : std::nullopt);
        EXPECT_EQ(options.dataMatrix.size,
                  c.dmRows != 0 ? std::optional<DataMatrixSize>(DataMatrixSize{c.dmRows, c.dmColumns}) : std::nullopt);
        // An explicit size opens the shape to both kinds, since the default of Square would
        // contradict a size such as 16 by 48.
        EXPECT_EQ(options.dataMatrix.shape, c.dmRows != 0                 ? DataMatrixShape::SquareOrRectangle
                                            : c.dmShape == BR_DM_RECTANGLE ? DataMatrixShape::Rectangle
                                                                           : DataMatrixShape::Square);
    }
}

// The request of a 1.1 host ends at lenient; its encoding fields take their defaults.
TEST(LabelRequest, ARecordBeforeTheEncodingFieldsGetsTheirDefaults) {
    HostRecord host = everyFieldSet(offsetof(br_label_request, lenient) + sizeof(std::int32_t));
    // everyFieldSet leaves ec_level at zero, so it is set here by hand. It lies past the declared
    // end, and the reader must still report 0.
    host.set(offsetof(br_label_request, ec_level), std::int32_t{BR_EC_H});
    br_label_request current{};
    ASSERT_EQ(readLabelRequest(host.record(), current), BR_OK);
    EXPECT_EQ(current.lenient, 1);
    EXPECT_EQ(current.ec_level, 0);
}

}  // namespace
}  // namespace barcode::host
