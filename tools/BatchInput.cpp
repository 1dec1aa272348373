/*
 * Reads a batch of labels from a file, standard input or memory and hands out one record at a
 * time. BatchReader pulls bytes through a fill function, cuts them into lines, skips blank and #
 * lines, and splits the rest at tabs or as CSV. Trouble comes in two sorts: fail() ends the
 * reading for good, while a record's problem concerns that record only and reading goes on. Since
 * next() returns false both at the end and on failure, error() has to be asked afterwards.
 */
#include "BatchInput.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace barcode {
namespace {

constexpr std::size_t bufferBytes = std::size_t{1} << 16;

// How long a wait for input lasts before it looks for a stop request again.
constexpr int stopPollMilliseconds = 100;

// Left in place, the mark would hide a leading # or become part of the first column's name.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The blank test comes first because front() needs a line that is not empty. A # after leading
// spaces does not make a comment.
bool isNoRecord(std::string_view line) { return isBlank(line) || line.front() == '#'; }

// Trims spaces and lowers ASCII letters only, so " Text " matches "text" whatever the locale.
std::string columnName(std::string_view field) {
    const std::size_t first = field.find_first_not_of(' ');
    const std::size_t last = field.find_last_not_of(' ');
    std::string name(first == std::string_view::npos ? std::string_view() : field.substr(first, last - first + 1));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

// Rounds down to whole units: 1572864 bytes read as "1 MiB".
std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

// The fields of one record as they are read; a CSV record goes on over the next line
// while a quoted field is open.
struct BatchReader::Fields {
    // Starts with one empty field, so values.back() is valid from the first byte on.
    std::vector<std::string> values{1};
    std::string problem;
    bool inQuotes = false;
    bool afterQuote = false;  // a quoted field has closed: only a comma may follow

    void separate() {
        values.emplace_back();
        afterQuote = false;
    }

    // Quotes mean nothing here. Without everyTab only the first tab splits, so a, tab, b, tab, c
    // gives "a" and "b", tab, "c" as two fields.
    void splitAtTabs(std::string_view line, bool everyTab) {
        for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t')) {
            values.back().append(line.substr(0, tab));
            line.remove_prefix(tab + 1);
            separate();
            if (!everyTab) {
                break;
            }
        }
        values.back().append(line);
    }

    // Takes one line and keeps its state between calls, so a quoted field can go on in the next
    // line. The text "a""b",c becomes the fields a"b and c. Reading stops at the first problem.
    void feedCsv(std::string_view line) {
        for (std::size_t at = 0; at < line.size() && problem.empty(); ++at) {
            const char c = line[at];
            if (inQuotes) {
                if (c != '"') {
                    values.back() += c;
                } else if (at + 1 < line.size() && line[at + 1] == '"') {
                    values.back() += '"';
                    ++at;
                } else {
                    inQuotes = false;
                    afterQuote = true;
                }
            } else if (c == ',') {
                separate();
            } else if (afterQuote) {
                // Even a space between the closing quote and the comma ends up here.
                problem = "a quoted field goes on after its closing quote";
            } else if (c == '"' && values.back().empty()) {
                inQuotes = true;
            } else if (c == '"') {
                problem = "a quote inside a field without quotes (quote the field and double the quote)";
            } else {
                values.back() += c;
            }
        }
    }
};

BatchReader::BatchReader(BatchFill fill, BatchFormat format)
    : fill_(std::move(fill)), format_(format), buffer_(bufferBytes) {
    // A header names columns, which is of use only if the lines are split into fields.
    if (format_.header) {
        format_.records = true;
    }
}

// Keeps the first reason and empties the buffer, so every later peekByte() gives -1. Returns false
// so that callers can return its result directly.
bool BatchReader::fail(std::string reason) {
    if (error_.empty()) {
        error_ = std::move(reason);
    }
    exhausted_ = true;
    at_ = end_ = 0;
    return false;
}

// The next byte, without taking it; -1 at the end of the input or once it failed.
int BatchReader::peekByte() {
    while (at_ == end_ && !exhausted_) {
        at_ = end_ = 0;
        FillResult filled = fill_(buffer_.data(), buffer_.size());
        if (!filled.failure.empty()) {
            return (static_cast<void>(fail(std::move(filled.failure))), -1);
        }
        // A fill of no bytes means the end, and exhausted_ keeps the source from being asked
        // again.
        if (filled.bytes == 0) {
            exhausted_ = true;
            break;
        }
        consumed_ += filled.bytes;
        if (consumed_ > maximumBatchBytes) {
            return (static_cast<void>(fail("larger than " + megabytes(maximumBatchBytes) +
                                           ", the most a batch may hold; split it into smaller ones")),
                    -1);
        }
        end_ = filled.bytes;
    }
    // The cast keeps byte 0xFF at 255, apart from the -1 that marks the end.
    return at_ == end_ ? -1 : static_cast<unsigned char>(buffer_[at_]);
}

// One line without its end; false when the input has ended (or failed) before it. A
// line longer than a record may be is cut, and truncated set.
bool BatchReader::readLine(std::string& line, bool& truncated) {
    line.clear();
    droppedQuotes_ = 0;
    if (!started_) {
        started_ = true;
        // Compared byte by byte because a fill may end inside the mark. If only part of it
        // matches, the bytes already taken are put back at the front of the line.
        for (std::size_t matched = 0; matched < byteOrderMark.size(); ++matched) {
            if (peekByte() != static_cast<unsigned char>(byteOrderMark[matched])) {
                line.append(byteOrderMark.substr(0, matched));
                break;
            }
            ++at_;
        }
    }
    if (peekByte() < 0 && line.empty()) {
        return false;
    }
    if (lineNumber_ == std::numeric_limits<std::uint32_t>::max()) {
        return fail("more lines than a batch may have");
    }
    ++lineNumber_;
    while (peekByte() >= 0) {
        const char* begin = buffer_.data() + at_;
        const char* end = buffer_.data() + end_;
        const char* lineEnd = std::find_if(begin, end, [](char c) { return c == '\n' || c == '\r'; });
        keep(line, std::string_view(begin, static_cast<std::size_t>(lineEnd - begin)), truncated);
        at_ += static_cast<std::size_t>(lineEnd - begin);
        // No line end in the buffer yet, so the line goes on with the next fill.
        if (lineEnd == end) {
            continue;
        }
        ++at_;
        // The \r is tested before peekByte(), which may refill the buffer and overwrite the byte
        // lineEnd points to. The pair \r\n counts as one line end even when split between two
        // fills.
        if (*lineEnd == '\r' && peekByte() == '\n') {
            ++at_;
        }
        break;
    }
    return error_.empty();
}

// What fits of a line's part; the quotes of the rest are counted.
void BatchReader::keep(std::string& line, std::string_view part, bool& truncated) {
    // The inner min keeps the subtraction from wrapping below zero. With room for 10 bytes, a part
    // of 15 keeps 10 and has the quotes in its last 5 counted.
    const std::size_t kept = std::min(part.size(), maximumRecordBytes - std::min(line.size(), maximumRecordBytes));
    line.append(part.substr(0, kept));
    if (kept < part.size()) {
        truncated = true;
        droppedQuotes_ += static_cast<std::size_t>(std::count(part.begin() + static_cast<std::ptrdiff_t>(kept), part.end(), '"'));
    }
}

// A record too long to keep is still read to its end, which the parity of its quotes
// tells: a doubled quote inside a quoted field leaves it as it was.
bool BatchReader::readCsvRecord(std::string line, bool truncated, Fields& fields) {
    std::size_t bytes = 0;
    bool quoteOpen = false;
    for (bool first = true;; first = false) {
        if (!first && !readLine(line, truncated)) {
            if (!error_.empty()) {
                return false;
            }
            fields.problem = "a quoted field is not closed before the end of the batch";
            break;
        }
        bytes += line.size() + (first ? 0 : 1);
        // An odd number of quotes in a line opens or closes a field: "a leaves one open, and a
        // following b" closes it. Quotes cut from the line are included, or the end of the record
        // would be missed.
        quoteOpen ^= ((std::count(line.begin(), line.end(), '"') + droppedQuotes_) % 2) != 0;
        const bool tooLong = truncated || bytes > maximumRecordBytes;
        if (!tooLong) {
            if (!first) {
                fields.values.back() += '\n';
            }
            fields.feedCsv(line);
            if (!fields.problem.empty()) {
                break;
            }
        }
        // Once the record is too long its fields are no longer fed and inQuotes goes stale, so the
        // parity takes over.
        if (!(tooLong ? quoteOpen : fields.inQuotes)) {
            break;
        }
    }
    if ((truncated || bytes > maximumRecordBytes) && fields.problem.empty()) {
        fields.problem = "longer than " + megabytes(maximumRecordBytes) + ", the most a record may hold";
    }
    return true;
}

bool BatchReader::readHeader() {
    std::string line;
    bool truncated = false;
    while (readLine(line, truncated) && isNoRecord(line)) {
    }
    // An input that ends before any header leaves the line empty and is no error; next() then
    // simply finds no records.
    if (!error_.empty() || line.empty()) {
        return error_.empty();
    }
    // Noted now because a quoted header field may run on over further lines.
    const std::uint32_t headerLine = lineNumber_;
    Fields header;
    if (line.find('\t') != std::string::npos) {
        header.splitAtTabs(line, true);
    } else if (!readCsvRecord(std::move(line), truncated, header)) {
        return false;
    }
    if (!header.problem.empty()) {
        return fail("line " + std::to_string(headerLine) + " (the header): " + header.problem);
    }
    textColumn_.reset();
    nameColumn_.reset();
    for (std::size_t column = 0; column < header.values.size(); ++column) {
        const std::string name = columnName(header.values[column]);
        // The first column of a name wins; a later duplicate is ignored.
        if (name == "text" && !textColumn_) {
            textColumn_ = column;
        } else if (name == "name" && !nameColumn_) {
            nameColumn_ = column;
        }
    }
    if (!textColumn_) {
        return fail("line " + std::to_string(headerLine) + " (the header) names no column 'text'");
    }
    return true;
}

// A missing name stays nullopt, distinct from an empty one, while a missing text becomes empty and
// is reported as a problem. A problem found earlier is not replaced.
void BatchReader::take(const Fields& fields, BatchLine& record) const {
    const auto field = [&fields](std::optional<std::size_t> column) -> std::optional<std::string> {
        if (!column || *column >= fields.values.size()) {
            return std::nullopt;
        }
        return fields.values[*column];
    };
    record.text = field(textColumn_).value_or("");
    record.name = field(nameColumn_);
    record.problem = fields.problem;
    if (record.problem.empty() && record.text.empty()) {
        record.problem = record.name ? "a name but no text" : "no text";
    }
}

bool BatchReader::next(BatchLine& record) {
    // readLine() sets started_, so the header is read only on the first call.
    if (format_.header && !started_ && !readHeader()) {
        return false;
    }
    std::string line;
    bool truncated = false;
    while (readLine(line, truncated)) {
        if (isNoRecord(line)) {
            continue;
        }
        // The line number is taken before a CSV record reads on, so it names the record's first
        // line. records_ is raised afterwards, so the index counts from 0.
        record = BatchLine{lineNumber_, records_, {}, std::nullopt, {}};
        if (records_ == std::numeric_limits<std::uint32_t>::max()) {
            return fail("more records than a batch may have");
        }
        ++records_;
        Fields fields;
        if (!format_.records) {
            fields.values.front() = std::move(line);
        } else if (line.find('\t') != std::string::npos) {
            // A tab anywhere in the line selects this split over CSV, even inside quotes.
            fields.splitAtTabs(line, format_.header);
        } else if (!readCsvRecord(std::move(line), truncated, fields)) {
            return false;
        }
        if (truncated && fields.problem.empty()) {
            fields.problem = "longer than " + megabytes(maximumRecordBytes) + ", the most a record may hold";
        }
        take(fields, record);
        return true;
    }
    return false;
}

BatchInput parseBatch(std::string_view content, BatchFormat format) {
    // The lambda advances its own copy of the view and returns 0 bytes once that is used up, which
    // ends the batch. The content itself is not copied as a whole and must outlive the loop.
    BatchReader reader(
        [content](char* buffer, std::size_t size) mutable {
            const std::size_t bytes = std::min(size, content.size());
            std::memcpy(buffer, content.data(), bytes);
            content.remove_prefix(bytes);
            return FillResult{bytes, {}};
        },
        format);
    BatchInput batch;
    BatchLine record;
    while (reader.next(record)) {
        batch.lines.push_back(std::move(record));
    }
    batch.error = reader.error();
    return batch;
}

// The reader's fill function holds this, so the object must keep its address. Building the reader
// reads nothing yet, which is why fd_ may be set afterwards in the body.
BatchFile::BatchFile(const std::string& path, BatchFormat format, std::function<bool()> stopRequested)
    : shownName_(path == "-" ? "standard input" : "'" + path + "'"),
      stopRequested_(std::move(stopRequested)),
      reader_([this](char* buffer, std::size_t size) { return readSome(buffer, size); }, format) {
    if (path == "-") {
        fd_ = STDIN_FILENO;
        return;
    }
    // An open that waits (for a FIFO's writer) returns when a stop signal arrives.
    do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR && !stopRequested_());
    if (fd_ < 0) {
        // EINTR can only be left over here when a stop was requested, since otherwise the loop
        // tries again.
        openError_ = errno == EINTR ? "interrupted" : std::strerror(errno);
    }
}

BatchFile::~BatchFile() {
    // Standard input was not opened here and stays open; a failed open left -1, which is skipped
    // too.
    if (fd_ > STDIN_FILENO) {
        ::close(fd_);
    }
}

std::string BatchFile::error() const {
    if (!openError_.empty()) {
        return "cannot read " + shownName_ + ": " + openError_;
    }
    return reader_.error().empty() ? std::string() : shownName_ + ": " + reader_.error();
}

// Waits in slices, so that a stop request is seen within one even where the signal came
// just before the wait began.
FillResult BatchFile::readSome(char* buffer, std::size_t size) {
    for (;;) {
        if (stopRequested_()) {
            return {0, "interrupted"};
        }
        pollfd ready{fd_, POLLIN, 0};
        // A timeout and an interrupted wait both lead back to the stop check. Any other poll
        // failure falls through to read(), whose error is then reported.
        if (const int polled = ::poll(&ready, 1, stopPollMilliseconds); polled == 0 || (polled < 0 && errno == EINTR)) {
            continue;
        }
        const ssize_t got = ::read(fd_, buffer, size);
        // Zero bytes is the end of the file, which the reader understands as such.
        if (got >= 0) {
            return {static_cast<std::size_t>(got), {}};
        }
        // EAGAIN comes from a descriptor set not to block; it goes back to waiting, as an
        // interrupted read does.
        if (errno != EINTR && errno != EAGAIN) {
            return {0, std::strerror(errno)};
        }
    }
}

}  // namespace barcode
