/*
 * Exercises the batch reader through its three entrances: parseBatch on text in memory,
 * BatchReader on a fill function, and BatchFile on a path. Faults come at two levels that the
 * tests keep apart. A bad record carries its own problem text while ok() stays true and reading
 * goes on; a fault of the whole batch ends reading and is told by the error. Line numbers start at
 * 1 and count blank and comment lines too, while indexes start at 0 and count records, bad ones
 * included.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BatchInput.h"

namespace barcode {
namespace {

// The first flag makes a record hold a name beside its text, the second takes the first record as
// a header.
constexpr BatchFormat texts{false, false};
constexpr BatchFormat records{true, false};
constexpr BatchFormat withHeader{true, true};

// A record without fault: the problem stays empty. No name is not the same as an empty one, which
// a quoted "" gives.
BatchLine good(std::uint32_t line, std::uint32_t index, std::string text,
               std::optional<std::string> name = std::nullopt) {
    return {line, index, std::move(text), std::move(name), {}};
}

struct BatchCase {
    const char* what;
    std::string_view input;
    BatchFormat format;
    std::vector<BatchLine> expected;
};

class BatchRecords : public testing::TestWithParam<BatchCase> {};

TEST_P(BatchRecords, ReadAsWritten) {
    const BatchCase& c = GetParam();
    const BatchInput batch = parseBatch(c.input, c.format);
    ASSERT_TRUE(batch.ok()) << batch.error;
    EXPECT_EQ(batch.lines, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    BatchInput, BatchRecords,
    testing::Values(
        // Without names a line is its text, whole: a comma in a web address stays in it.
        BatchCase{"texts", "hello, world\nA\tB,C\n# comment\n\n  \t\nlast", texts,
                  {good(1, 0, "hello, world"), good(2, 1, "A\tB,C"), good(6, 2, "last")}},
        BatchCase{"line ends", "ABC,one\rDEF,two\r\nGHI,three\r\rJKL\n", records,
                  {good(1, 0, "ABC", "one"), good(2, 1, "DEF", "two"), good(3, 2, "GHI", "three"), good(5, 3, "JKL")}},
        BatchCase{"byte order mark", "\xEF\xBB\xBF" "400638133393,a\n\xEF\xBB\xBF" "x\n", records,
                  {good(1, 0, "400638133393", "a"), good(2, 1, "\xEF\xBB\xBFx")}},
        BatchCase{"part of a byte order mark is text", "\xEF\xBB" "A\n", texts, {good(1, 0, "\xEF\xBB" "A")}},
        BatchCase{"a tab parts text and name, commas and quotes in both",
                  "ABC\tname, with \"comma\"\n\"Q\",x\tz\n", records,
                  {good(1, 0, "ABC", "name, with \"comma\""), good(2, 1, "\"Q\",x", "z")}},
        BatchCase{"quoted fields",
                  "400638133393,\"Shelf 17, left\"\n\"590123412345\",b\n\"say \"\"hi\"\"\",\"\"\n"
                  "\"two\nlines\",n\nA,b,ignored\n",
                  records,
                  {good(1, 0, "400638133393", "Shelf 17, left"), good(2, 1, "590123412345", "b"),
                   good(3, 2, "say \"hi\"", ""), good(4, 3, "two\nlines", "n"), good(6, 4, "A", "b")}},
        BatchCase{"a line break in quotes is content, comments there too", "\"a\r\n# not a comment\r\nb\"\nc\n",
                  records, {good(1, 0, "a\n# not a comment\nb"), good(4, 1, "c")}},
        BatchCase{"header picks its columns",
                  "\xEF\xBB\xBF# labels\nid, Name ,TEXT\n1,\"Shelf 17, left\",400638133393\n2,b\n", withHeader,
                  {good(3, 0, "400638133393", "Shelf 17, left"), BatchLine{4, 1, "", "b", "a name but no text"}}},
        BatchCase{"tab-separated header", "name\ttext\tnote\nb\t590123412345\tx,y\n", withHeader,
                  {good(2, 0, "590123412345", "b")}},
        BatchCase{"empty", "", records, {}}, BatchCase{"only comments", "\n\r\n# x\n", withHeader, {}}),
    [](const testing::TestParamInfo<BatchCase>& info) {
        std::string name;
        for (const char c : std::string_view(info.param.what)) {
            // Test names may hold only letters, digits and underscores, so "line ends" becomes
            // line_ends. The results must stay distinct. isalnum needs a value that fits unsigned
            // char.
            name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name;
    });

// A bad record keeps its place and its line, and the records after it are read as if
// it were good.
TEST(BatchInput, BadRecordsAreNamedAndSkipped) {
    const BatchInput batch = parseBatch(
        ",b\n"
        "ok,1\n"
        "ab\"c,2\n"
        "\"x\"y,3\n"
        ",\n"
        "\"open,4\nstill open\n",
        records);
    ASSERT_TRUE(batch.ok()) << batch.error;
    // A record with a quoting fault keeps the text read up to the fault and gets no name, so
    // ab"c,2 leaves "ab"; the next record begins on the next line. An unclosed quote runs to the
    // end of the input, so it can only be the last.
    const std::vector<BatchLine> expected = {
        {1, 0, "", "b", "a name but no text"},
        good(2, 1, "ok", "1"),
        {3, 2, "ab", std::nullopt,
         "a quote inside a field without quotes (quote the field and double the quote)"},
        {4, 3, "x", std::nullopt, "a quoted field goes on after its closing quote"},
        {5, 4, "", "", "a name but no text"},
        {6, 5, "open,4\nstill open", std::nullopt, "a quoted field is not closed before the end of the batch"},
    };
    EXPECT_EQ(batch.lines, expected);
}

TEST(BatchInput, RefusesWhatIsNoBatch) {
    EXPECT_EQ(parseBatch("id,name\n1,a\n", withHeader).error, "line 1 (the header) names no column 'text'");
    EXPECT_EQ(parseBatch("\"text,name\n", withHeader).error,
              "line 1 (the header): a quoted field is not closed before the end of the batch");
}

TEST(BatchInput, AnOverlongRecordIsBadAndTheNextIsRead) {
    const std::string longText(maximumRecordBytes + 10, '7');
    for (const std::string& record : {longText, "\"" + longText + "\"", "\"" + longText + "\n" + longText + "\""}) {
        const BatchInput batch = parseBatch(record + "\nnext,n\n", records);
        ASSERT_TRUE(batch.ok()) << batch.error;
        ASSERT_EQ(batch.lines.size(), 2u);
        EXPECT_EQ(batch.lines[0].problem, "longer than 1 MiB, the most a record may hold");
        EXPECT_LE(batch.lines[0].text.size(), maximumRecordBytes);
        // The third form holds a line break, so the record after it starts two lines on and not
        // one.
        EXPECT_EQ(batch.lines[1], good(batch.lines[0].lineNumber + (record.find('\n') != std::string::npos ? 2 : 1), 1,
                                       "next", "n"));
    }
}

// An endless input is refused once it passes the bound, not read into memory.
TEST(BatchInput, AnInputPastTheBoundIsRefused) {
    std::uint64_t sent = 0;
    BatchReader reader(
        [&sent](char* buffer, std::size_t size) {
            std::memset(buffer, 'A', size);
            // Puts a line feed at each offset of the whole stream that leaves 999 modulo 1000,
            // however the reader sizes its buffers: with sent at 65536 the first goes to 999 - 536
            // = 463, stream offset 65999.
            for (std::size_t at = 999 - sent % 1000; at < size; at += 1000) {
                buffer[at] = '\n';
            }
            sent += size;
            return FillResult{size, {}};
        },
        texts);
    // Hides the format constant of the same name from here on.
    std::uint32_t records = 0;
    for (BatchLine record; reader.next(record);) {
        ++records;
    }
    EXPECT_EQ(reader.error(), "larger than 256 MiB, the most a batch may hold; split it into smaller ones");
    // The reader may have fetched at most 1 MiB beyond the bound when it stops.
    EXPECT_LE(sent, maximumBatchBytes + (std::uint64_t{1} << 20));
    // The records before the bound are still delivered; the allowance of 1 covers the one cut off
    // there.
    EXPECT_GE(records, maximumBatchBytes / 1000 - 1);
}

TEST(BatchInput, ReadsFilesAndNamesTheOneThatFails) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "barcode-batch-input-test.txt";
    {
        // The block closes the file, so its content is written out before BatchFile opens it.
        std::ofstream out(file, std::ios::binary);
        out << "1\n2,two\n";
    }
    {
        BatchFile batch(file.string(), records, [] { return false; });
        BatchLine record;
        ASSERT_TRUE(batch.next(record)) << batch.error();
        ASSERT_TRUE(batch.next(record)) << batch.error();
        EXPECT_EQ(record, good(2, 1, "2", "two"));
        EXPECT_FALSE(batch.next(record));
        // next returns false at the end and on failure alike; the empty error tells them apart.
        EXPECT_EQ(batch.error(), "");
    }
    std::filesystem::remove(file);

    BatchLine record;
    BatchFile missing(file.string(), records, [] { return false; });
    EXPECT_FALSE(missing.next(record));
    EXPECT_EQ(missing.error(), "cannot read '" + file.string() + "': No such file or directory");
    BatchFile folder(std::filesystem::temp_directory_path().string(), records, [] { return false; });
    EXPECT_FALSE(folder.next(record));
    EXPECT_NE(folder.error().find("Is a directory"), std::string::npos) << folder.error();
}

// A pipe that sends nothing must not hold the reader once a stop is asked for.
TEST(BatchInput, AWaitForInputEndsWhenAStopIsRequested) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The write end stays open and unused, so the reader sees neither data nor an end and can only
    // wait.
    const std::string path = "/dev/fd/" + std::to_string(ends[0]);
    std::atomic<bool> stop{false};
    BatchFile batch(path, texts, [&stop] { return stop.load(); });
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    BatchLine record;
    // Not an ASSERT: returning here with stopper not yet joined would end the program when the
    // thread object is destroyed.
    EXPECT_FALSE(batch.next(record));
    const auto waited = std::chrono::steady_clock::now() - start;
    stopper.join();
    EXPECT_EQ(batch.error(), "'" + path + "': interrupted");
    EXPECT_LT(waited, std::chrono::seconds(1));
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
}  // namespace barcode
