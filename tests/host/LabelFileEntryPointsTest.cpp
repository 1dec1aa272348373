/*
 * Checks that br_label_write and br_label_write_fd turn a label request into the bytes of a file
 * and answer bad arguments with the fitting status. writtenFile makes the buffer call twice, first
 * with a null buffer to learn the size, then with exactly that much room. Its result also serves
 * as the reference for what the descriptor call writes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/HostRequests.h"
#include "host/barcoderender.h"

namespace {

using barcode::testing::requestFor;

// The file through a size query and a buffer of that size.
std::string writtenFile(const br_label_request& request, std::int32_t format) {
    const std::int32_t size = br_label_write(&request, format, nullptr, 0);
    EXPECT_GT(size, 0) << br_status_message(size);
    // A negative status cast to size_t would ask for a huge string, so a failed query ends here
    // with an empty one.
    if (size <= 0) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    EXPECT_EQ(br_label_write(&request, format, bytes.data(), size), size);
    return bytes;
}

TEST(LabelWriteEntryPoint, EveryFormatStartsAsItsFilesDo) {
    br_label_request request = requestFor(BR_EAN_13, "4006381333931");
    request.x_dimension_mm = 0.33;
    const struct {
        std::int32_t format;
        std::string start;
    } formats[] = {
        {BR_FORMAT_PNG, "\x89PNG\r\n\x1a\n"},
        {BR_FORMAT_SVG, "<?xml"},
        {BR_FORMAT_PDF, "%PDF-"},
        {BR_FORMAT_EPS, "%!PS-Adobe-3.0 EPSF"},
    };
    for (const auto& format : formats) {
        SCOPED_TRACE(format.start);
        // substr stops at the end of a short or empty file, so a failed write shows as a mismatch,
        // not an exception.
        EXPECT_EQ(writtenFile(request, format.format).substr(0, format.start.size()), format.start);
    }
}

TEST(LabelWriteEntryPoint, APngStatesTheResolutionOnlyWhenTheRequestHasOne) {
    br_label_request request = requestFor(BR_CODE_39, "ABC-123");
    request.x_dimension_mm = 0.25;
    // 300 dpi is 11811 pixels per metre, in both directions, the unit metres.
    const std::string pHYs = std::string("pHYs") + std::string("\0\0\x2e\x23\0\0\x2e\x23\x01", 9);
    // After the chunk name come four bytes across, four down and one for the unit; 11811 is
    // 0x2E23. The length 9 is spelled out because the leading zero byte would otherwise end the
    // string.
    EXPECT_NE(writtenFile(request, BR_FORMAT_PNG).find(pHYs), std::string::npos);
    request.x_dimension_mm = 0;
    request.width_pixels = 300;
    request.height_pixels = 100;
    EXPECT_EQ(writtenFile(request, BR_FORMAT_PNG).find("pHYs"), std::string::npos);
}

TEST(LabelWriteEntryPoint, ABufferTooSmallIsLeftAsItWas) {
    const br_label_request request = requestFor(BR_QR_CODE, "https://example.com/a");
    const std::int32_t size = br_label_write(&request, BR_FORMAT_PNG, nullptr, 0);
    ASSERT_GT(size, 0);
    // The filler makes even a partly written file visible after the refusal.
    std::vector<char> buffer(static_cast<std::size_t>(size), 'x');
    EXPECT_EQ(br_label_write(&request, BR_FORMAT_PNG, buffer.data(), size - 1), BR_ERROR_BUFFER_TOO_SMALL);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == 'x'; }));
    // Null with size zero is the size query; null with a positive size is an error.
    EXPECT_EQ(br_label_write(&request, BR_FORMAT_PNG, nullptr, 5), BR_ERROR_NULL_POINTER);
    EXPECT_EQ(br_label_write(&request, BR_FORMAT_PNG, buffer.data(), -1), BR_ERROR_NEGATIVE_SIZE);
    EXPECT_EQ(br_label_write(&request, 4, buffer.data(), size), BR_ERROR_OUT_OF_RANGE);
}

TEST(LabelWriteEntryPoint, RefusesWhatTheToolRefusesForEachFormat) {
    // The weighted sum of 400638133393 is 89, so the check digit is 1 and the final 2 is wrong.
    const br_label_request wrongCheckDigit = requestFor(BR_EAN_13, "4006381333932");
    EXPECT_EQ(br_label_write(&wrongCheckDigit, BR_FORMAT_SVG, nullptr, 0), BR_ERROR_TEXT_REFUSED);
    // An image beyond the bound is no PNG, but its page holds no image.
    br_label_request large = requestFor(BR_CODE_39, "ABC");
    large.width_pixels = 20000;
    large.height_pixels = 20000;
    EXPECT_EQ(br_label_write(&large, BR_FORMAT_PNG, nullptr, 0), BR_ERROR_TOO_LARGE);
    EXPECT_GT(br_label_write(&large, BR_FORMAT_SVG, nullptr, 0), 0);
}

TEST(LabelWriteEntryPoint, ADescriptorGetsTheBufferedFileWhole) {
    br_label_request request = requestFor(BR_CODABAR, "A40156B");
    request.x_dimension_mm = 0.3;
    for (const std::int32_t format : {BR_FORMAT_PNG, BR_FORMAT_SVG}) {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(br_label_write_fd(&request, format, fileno(file)), BR_OK);
        // The end offset is the file's length. The library must leave the descriptor open for this
        // to work, and the offset has to return to 0 before the read.
        std::string written(static_cast<std::size_t>(::lseek(fileno(file), 0, SEEK_END)), '\0');
        ::lseek(fileno(file), 0, SEEK_SET);
        EXPECT_EQ(::read(fileno(file), written.data(), written.size()), static_cast<ssize_t>(written.size()));
        std::fclose(file);
        EXPECT_EQ(written, writtenFile(request, format));
    }
    EXPECT_EQ(br_label_write_fd(&request, BR_FORMAT_PNG, -1), BR_ERROR_OUT_OF_RANGE);
    // A pipe nobody reads: the write fails (with EPIPE, the signal held off).
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    EXPECT_EQ(br_label_write_fd(&request, BR_FORMAT_PNG, pipeEnds[1]), BR_ERROR_INTERNAL);
    ::close(pipeEnds[1]);
    // Signal dispositions belong to the whole process, so the earlier one is put back for later
    // tests.
    std::signal(SIGPIPE, previous);
}

}  // namespace
