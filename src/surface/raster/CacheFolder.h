#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileDescriptor.h"

namespace barcode {

// The folder where later processes find what an earlier one worked out about fonts:
// none unless the host names one (setFontCacheFolder), so that a library in another
// program persists nothing it was not asked to. Entries are small files that are never
// followed through a symbolic link, read only when this user owns them, and replaced
// whole. Nothing here throws but std::bad_alloc.

// What a path looks like now, in one word: "-" when it cannot be looked at, otherwise
// its kind ('f' for a regular file), device, inode, size and modification and change
// times. Any edit, and any replacement by rename, changes the word. Made on the stack:
// every run looks at every path an entry depends on.
class FileSignature {
public:
    explicit FileSignature(const char* path) noexcept;

    [[nodiscard]] std::string_view word() const noexcept { return {text_.data(), length_}; }
    [[nodiscard]] bool isRegularFile() const noexcept { return length_ > 0 && text_[0] == 'f'; }

private:
    // A kind letter, then seven fields of a colon and at most 20 characters each.
    std::array<char, 1 + 7 * 21> text_{};
    std::size_t length_ = 0;
};

// Entries are made of lines: a text with a line break in it cannot be stored in one.
[[nodiscard]] inline bool oneLine(std::string_view text) noexcept {
    return text.find('\n') == std::string_view::npos;
}

// prefix followed by the key's hash in hexadecimal.
[[nodiscard]] std::string cacheEntryName(std::string_view prefix, std::string_view key);

// A 64-bit check over text: any change of one byte, and any change of the entry name it
// is taken with, changes it. Against damage, not against a writer who means harm.
[[nodiscard]] std::uint64_t cacheChecksum(std::string_view name, std::string_view text) noexcept;

// The folder set with setFontCacheFolder, made when asked and missing (with its parent);
// invalid when none is set, or unless it is a real folder of this user that nobody else
// may write to.
[[nodiscard]] FileDescriptor openCacheFolder(bool create);

// The whole entry, when it is a regular file of this user of at most maxBytes.
[[nodiscard]] std::optional<std::string> readCacheEntry(int folder, const std::string& name, std::size_t maxBytes);

// Replaces the entry with text, atomically: readers see the old entry or the new one.
void replaceCacheEntry(int folder, const std::string& name, std::string_view text);

// The names of the entries whose names start with prefix.
[[nodiscard]] std::vector<std::string> cacheEntryNames(int folder, std::string_view prefix);

}  // namespace barcode
