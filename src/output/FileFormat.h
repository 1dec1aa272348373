#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace barcode {

enum class FileFormat {
    Png,
    Svg,  // in millimetres
    Pdf,  // in points
    Eps,  // in points, its bounding box rounded out to whole points
};

struct FileFormatRecord {
    FileFormat format;
    std::string_view name;    // as a command line or a host names it
    std::string_view ending;  // of a file name, with its dot
    bool vector;              // drawn as shapes at any size, rather than as pixels
};

// Every format, PNG first.
[[nodiscard]] std::span<const FileFormatRecord> fileFormats() noexcept;
[[nodiscard]] const FileFormatRecord& recordOf(FileFormat format) noexcept;
// The format of a name ("svg"), in any letter case.
[[nodiscard]] std::optional<FileFormat> formatNamed(std::string_view name) noexcept;
// The format a file name's ending (".SVG", any case) stands for.
[[nodiscard]] std::optional<FileFormat> formatOfFileName(std::string_view fileName) noexcept;

}  // namespace barcode
