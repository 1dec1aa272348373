#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace barcode {

// One record of a batch: the text to draw and, when the record names it, the file name
// part that {name} stands for. A record that cannot be read as one says why in problem;
// it keeps its place, so that the records after it keep theirs.
struct BatchLine {
    std::uint32_t lineNumber = 0;  // the line it starts on, from 1, counting every line of the input
    std::uint32_t index = 0;       // its place among the records, from 0
    std::string text;
    std::optional<std::string> name;
    std::string problem;  // empty when the record was read

    friend bool operator==(const BatchLine&, const BatchLine&) = default;
};

// How the lines of a batch are read.
// - Texts: a line is one text, whole, commas and tabs included.
// - Records: a line with a tab is the text before its first tab and the name after it;
//   any other line is a CSV record (text, then name) whose fields in double quotes may
//   hold commas, doubled quotes and line breaks.
// - header: as Records, and the first record names the columns: "text" and "name" are
//   taken, any other column is ignored (a tab-separated line is then split at every tab).
// In all of them LF, CR LF and CR alone end a line, a UTF-8 byte order mark at the start
// is dropped, and blank lines and lines whose first character is '#' are no records.
struct BatchFormat {
    bool records = false;
    bool header = false;
};

// The bytes of a batch, a buffer at a time.
struct FillResult {
    std::size_t bytes = 0;  // 0 with no failure: the end of the input
    std::string failure;    // why the input could not be read
};
using BatchFill = std::function<FillResult(char* buffer, std::size_t size)>;

// A record longer than this is a bad record; the reader keeps no more of it.
inline constexpr std::size_t maximumRecordBytes = std::size_t{1} << 20;
// A larger input is refused: the run keeps every text and name it draws.
inline constexpr std::uint64_t maximumBatchBytes = std::uint64_t{256} << 20;

// Reads the records of a batch one at a time, holding no more than one record and one
// buffer of input.
class BatchReader {
public:
    BatchReader(BatchFill fill, BatchFormat format);

    // The next record; false at the end of the input, or when it failed (error()).
    [[nodiscard]] bool next(BatchLine& record);
    [[nodiscard]] const std::string& error() const noexcept { return error_; }

private:
    struct Fields;

    [[nodiscard]] int peekByte();
    [[nodiscard]] bool readLine(std::string& line, bool& truncated);
    void keep(std::string& line, std::string_view part, bool& truncated);
    [[nodiscard]] bool readCsvRecord(std::string firstLine, bool truncated, Fields& fields);
    [[nodiscard]] bool readHeader();
    [[nodiscard]] bool fail(std::string reason);
    void take(const Fields& fields, BatchLine& record) const;

    BatchFill fill_;
    BatchFormat format_;
    std::vector<char> buffer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    std::uint64_t consumed_ = 0;
    bool started_ = false;
    bool exhausted_ = false;
    std::uint32_t lineNumber_ = 0;
    std::uint32_t records_ = 0;
    std::size_t droppedQuotes_ = 0;  // in the part of the last line that was not kept
    std::optional<std::size_t> textColumn_ = 0;
    std::optional<std::size_t> nameColumn_ = 1;
    std::string error_;
};

// Every record of a batch text, for the tests and the fuzzer.
struct BatchInput {
    std::vector<BatchLine> lines;
    std::string error;  // why the input could not be read; empty when it was

    [[nodiscard]] bool ok() const noexcept { return error.empty(); }
};
[[nodiscard]] BatchInput parseBatch(std::string_view content, BatchFormat format = {});

// The batch in a file, or on standard input for "-". Every wait for input wakes when
// stopRequested says so, and the read then ends as a failure.
class BatchFile {
public:
    BatchFile(const std::string& path, BatchFormat format, std::function<bool()> stopRequested);
    BatchFile(const BatchFile&) = delete;
    BatchFile& operator=(const BatchFile&) = delete;
    ~BatchFile();

    [[nodiscard]] bool next(BatchLine& record) { return ok() && reader_.next(record); }
    // Why the file could not be read, naming it; empty while it can.
    [[nodiscard]] std::string error() const;

private:
    [[nodiscard]] bool ok() const noexcept { return openError_.empty(); }
    [[nodiscard]] FillResult readSome(char* buffer, std::size_t size);

    std::string shownName_;
    std::function<bool()> stopRequested_;
    int fd_ = -1;
    std::string openError_;
    BatchReader reader_;
};

}  // namespace barcode
