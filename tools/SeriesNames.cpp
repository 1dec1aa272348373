/*
 * Builds output file names by scanning a pattern once from left to right. Inserted values are not
 * scanned again, so a text of "{index}" stays as written. The text and name values pass through
 * safeNamePart, while the pattern's own characters are copied unchanged, so a '/' in the pattern
 * still separates folders.
 */
#include "SeriesNames.h"

#include "PlainText.h"

namespace barcode {
namespace {

// Replaces refused bytes one at a time and copies accepted characters whole: "../x" first becomes
// ".._x", then "_._x".
std::string safeNamePart(std::string_view text) {
    std::string name;
    name.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = text[at] == '/' ? 0 : plainCharacterLength(text, at);
        if (length == 0) {
            name += '_';
            ++at;
        } else {
            name.append(text.substr(at, length));
            at += length;
        }
    }
    if (!name.empty() && name.front() == '.') {
        name.front() = '_';
    }
    return name;
}

std::string paddedIndex(std::uint32_t index, std::uint32_t count) {
    // A count of 0 is treated as 1, as 0 - 1 would wrap to a ten-digit number. For a count of 100
    // the width is that of 99, so index 7 gives "07".
    const std::size_t width = std::to_string(count > 0 ? count - 1 : 0).size();
    std::string digits = std::to_string(index);
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), '0');
    }
    return digits;
}

}  // namespace

std::string batchFileName(std::string_view pattern, const BatchNameParts& parts) {
    constexpr std::string_view textPlaceholder = "{text}";
    constexpr std::string_view indexPlaceholder = "{index}";
    constexpr std::string_view namePlaceholder = "{name}";
    constexpr std::string_view linePlaceholder = "{line}";
    std::string name;
    while (!pattern.empty()) {
        if (pattern.starts_with(textPlaceholder)) {
            name += safeNamePart(parts.text);
            pattern.remove_prefix(textPlaceholder.size());
        } else if (pattern.starts_with(indexPlaceholder)) {
            name += paddedIndex(parts.index, parts.count);
            pattern.remove_prefix(indexPlaceholder.size());
        } else if (pattern.starts_with(namePlaceholder)) {
            name += safeNamePart(parts.name);
            pattern.remove_prefix(namePlaceholder.size());
        } else if (pattern.starts_with(linePlaceholder)) {
            name += std::to_string(parts.line);
            pattern.remove_prefix(linePlaceholder.size());
        } else {
            // An unknown placeholder such as "{x}" ends up here and is copied one character at a
            // time.
            name += pattern.front();
            pattern.remove_prefix(1);
        }
    }
    return name;
}

std::string seriesFileName(std::string_view pattern, std::string_view text, std::uint32_t index,
                           std::uint32_t count) {
    return batchFileName(pattern, {text, index, count, {}, 0});
}

}  // namespace barcode
