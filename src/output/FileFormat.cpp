/*
 * Answers lookups by format, by name and by file name ending from one constant table, searched in
 * order except by recordOf, which indexes it directly.
 */
#include "output/FileFormat.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace barcode {
namespace {

// The check below covers only the rows present, so a new enumerator needs its row here as well.
constexpr std::array<FileFormatRecord, 4> formats = {{
    {FileFormat::Png, "png", ".png", false},
    {FileFormat::Svg, "svg", ".svg", true},
    {FileFormat::Pdf, "pdf", ".pdf", true},
    {FileFormat::Eps, "eps", ".eps", true},
}};

// recordOf indexes the table by the format.
static_assert([] {
    for (std::size_t index = 0; index < formats.size(); ++index) {
        if (formats[index].format != static_cast<FileFormat>(index)) {
            return false;
        }
    }
    return true;
}());

// Changes ASCII letters only, whatever the locale; other bytes pass through.
constexpr char lowerCase(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Views of different lengths are unequal, so a prefix never matches.
bool equalIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return std::ranges::equal(a, b, [](char x, char y) { return lowerCase(x) == lowerCase(y); });
}

}  // namespace

std::span<const FileFormatRecord> fileFormats() noexcept { return formats; }

// No bounds check: format must be one of the enumerators.
const FileFormatRecord& recordOf(FileFormat format) noexcept {
    return formats[static_cast<std::size_t>(format)];
}

std::optional<FileFormat> formatNamed(std::string_view name) noexcept {
    for (const FileFormatRecord& record : formats) {
        if (equalIgnoringCase(record.name, name)) {
            return record.format;
        }
    }
    return std::nullopt;
}

std::optional<FileFormat> formatOfFileName(std::string_view fileName) noexcept {
    for (const FileFormatRecord& record : formats) {
        // The name must be longer than the ending, so ".png" alone gives nothing and the
        // subtraction cannot wrap; "label.SVG" compares its text from 9 - 4 = 5.
        if (fileName.size() > record.ending.size() &&
            equalIgnoringCase(fileName.substr(fileName.size() - record.ending.size()), record.ending)) {
            return record.format;
        }
    }
    return std::nullopt;
}

}  // namespace barcode
