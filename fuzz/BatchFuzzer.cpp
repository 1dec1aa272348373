// The batch reader on any input, read whole and again in small pieces, in each of its
// formats: the two readings agree, and every record keeps the promises the run relies on
// (places from 0 without a gap, lines in order, no record longer than the bound, a text
// wherever no problem is named).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "BatchInput.h"

namespace barcode {
namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The input handed over at most piece bytes at a time, as a slow pipe would.
BatchInput readInPieces(std::string_view content, BatchFormat format, std::size_t piece) {
    BatchReader reader(
        [content, piece](char* buffer, std::size_t size) mutable {
            const std::size_t bytes = std::min({size, piece, content.size()});
            std::memcpy(buffer, content.data(), bytes);
            content.remove_prefix(bytes);
            return FillResult{bytes, {}};
        },
        format);
    BatchInput batch;
    for (BatchLine record; reader.next(record);) {
        batch.lines.push_back(std::move(record));
    }
    batch.error = reader.error();
    return batch;
}

void checkRecords(const BatchInput& batch, BatchFormat format) {
    std::uint32_t lastLine = 0;
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
        const BatchLine& record = batch.lines[i];
        require(record.index == i);
        require(record.lineNumber > lastLine);
        lastLine = record.lineNumber;
        require(record.text.size() <= maximumRecordBytes);
        require(!record.problem.empty() || !record.text.empty());
        if (!format.records) {
            require(!record.name && record.text.find_first_of("\r\n") == std::string::npos);
        }
    }
}

}  // namespace
}  // namespace barcode

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace barcode;
    if (size < 2) {
        return 0;
    }
    const BatchFormat format{(data[0] & 1) != 0, (data[0] & 2) != 0};
    const std::size_t piece = 1 + data[1] % 7;
    const std::string_view content(reinterpret_cast<const char*>(data + 2), size - 2);
    const BatchInput whole = parseBatch(content, format);
    checkRecords(whole, format.header ? BatchFormat{true, true} : format);
    const BatchInput pieces = readInPieces(content, format, piece);
    require(pieces.lines == whole.lines && pieces.error == whole.error);
    return 0;
}
