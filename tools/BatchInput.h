#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace barcode {

// One label of a batch: the text to draw and, when the line names it, the file name
// part that {name} stands for.
struct BatchLine {
    std::uint32_t lineNumber = 0;  // from 1, counting every line of the input
    std::string text;
    std::optional<std::string> name;

    friend bool operator==(const BatchLine&, const BatchLine&) = default;
};

struct BatchInput {
    std::vector<BatchLine> lines;
    std::string error;  // why the input could not be read; empty when it was

    [[nodiscard]] bool ok() const noexcept { return error.empty(); }
};

// The labels of a batch text, one a line: the text, then optionally a tab or a comma
// and the name. Blank lines and lines whose first character is '#' are skipped; a line
// may end in CR LF. A line with nothing before its separator is an error naming it.
[[nodiscard]] BatchInput parseBatch(std::string_view content);

// Reads the batch from a file, or from standard input for "-".
[[nodiscard]] BatchInput readBatchFile(const std::string& path);

}  // namespace barcode
