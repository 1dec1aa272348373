/*
 * Puts the three byte sinks through success and failure, then checks the lookups over the file
 * format table. The memory sink is driven past its limit, the descriptor sink writes to a pipe and
 * to a read-only descriptor, and the stream sink meets a full device. In each sink a failure is
 * read back as an errno value.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/ByteSink.h"
#include "output/FileFormat.h"
#include "platform/FileDescriptor.h"

namespace barcode::testing {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ByteSinkTest, AMemorySinkKeepsWhatFitsAndFailsForGoodAtItsLimit) {
    MemorySink sink(6);
    EXPECT_TRUE(sink.write(bytesOf("abc")));
    EXPECT_TRUE(sink.write(bytesOf("")));
    // Three bytes are held and four more would make 7, over the limit of 6, so the write is
    // refused whole: no part of "defg" shows up in the text.
    EXPECT_FALSE(sink.write(bytesOf("defg")));
    EXPECT_EQ(sink.error(), ENOSPC);
    EXPECT_EQ(sink.errorText(), std::strerror(ENOSPC));
    // After a failure nothing more is taken, even what would fit.
    EXPECT_FALSE(sink.write(bytesOf("d")));
    EXPECT_FALSE(sink.flush());
    EXPECT_EQ(sink.text(), "abc");

    // Clearing drops the failure along with the bytes, and exactly six bytes then fit, so the
    // limit itself is still allowed.
    sink.clear();
    EXPECT_FALSE(sink.failed());
    EXPECT_TRUE(sink.write(bytesOf("abcdef")));
    EXPECT_TRUE(sink.flush());
    EXPECT_EQ(sink.text(), "abcdef");
}

// A pipe's reader takes what it is given, however the writes are cut.
TEST(ByteSinkTest, ADescriptorSinkWritesEverythingAndReportsTheSystemsError) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const FileDescriptor reader(ends[0]);
    FileDescriptor writer(ends[1]);
    const std::string text(40000, 'x');  // under a pipe's 64 KiB, so that nothing waits for the reader
    DescriptorSink sink(writer.get());
    EXPECT_TRUE(sink.write(bytesOf(text)));
    EXPECT_TRUE(sink.flush());
    // The write end has to be closed before the loop below, because read gives 0 on a pipe only
    // when no writer is left; otherwise the test would hang.
    writer.reset();
    std::string read;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(reader.get(), buffer, sizeof buffer)) > 0;) {
        read.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(read, text);

    const FileDescriptor readOnly(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(readOnly.valid());
    DescriptorSink refused(readOnly.get());
    EXPECT_FALSE(refused.write(bytesOf("a")));
    EXPECT_EQ(refused.error(), EBADF);
}

TEST(ByteSinkTest, AStreamSinkFailsWhenTheStreamCannotFlush) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    StreamSink sink(full);
    // The 27 bytes stay in the stdio buffer, so the device's refusal is first seen at the flush.
    EXPECT_TRUE(sink.write(bytesOf("held in the stream's buffer")));
    EXPECT_FALSE(sink.flush());
    EXPECT_EQ(sink.error(), ENOSPC);
    std::fclose(full);
}

TEST(FileFormatTest, EveryFormatIsFoundByItsNameAndItsEndingInAnyCase) {
    ASSERT_EQ(fileFormats().size(), 4u);
    for (const FileFormatRecord& record : fileFormats()) {
        SCOPED_TRACE(record.name);
        // Addresses are compared: recordOf has to return the table's own entry, not an equal copy.
        EXPECT_EQ(&recordOf(record.format), &record);
        EXPECT_EQ(formatNamed(record.name), record.format);
        std::string upper(record.name);
        for (char& c : upper) {
            // This shift is right for lower-case ASCII letters alone, so a format name with a
            // digit or a dash would break the test.
            c = static_cast<char>(c - 'a' + 'A');
        }
        EXPECT_EQ(formatNamed(upper), record.format);
        const std::string fileName = "out/label." + upper;
        EXPECT_EQ(formatOfFileName(fileName), record.format);
        EXPECT_EQ(record.vector, record.format != FileFormat::Png);
    }
    // "pn" and "pngx" catch a lookup that accepts prefixes, and ".png" one that skips a leading
    // dot.
    const std::vector<std::string_view> unknown = {"", "jpg", "pn", "pngx", "label.jpg", "label", ".png", "labelpng"};
    for (const std::string_view name : unknown) {
        EXPECT_EQ(formatNamed(name), std::nullopt) << name;
    }
    // A file name needs something before the dot as well as the dot itself.
    for (const std::string_view name : {std::string_view(".png"), std::string_view("labelpng"), std::string_view("")}) {
        EXPECT_EQ(formatOfFileName(name), std::nullopt) << name;
    }
}

}  // namespace
}  // namespace barcode::testing
