#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace barcode {

// The length of the character that starts at text[at] when it is valid UTF-8 and no
// control character (C0, DEL or C1); 0 when it is a control character or a byte that
// does not begin a valid UTF-8 sequence. at must be inside text.
[[nodiscard]] std::size_t plainCharacterLength(std::string_view text, std::size_t at) noexcept;

// text as plain text for one line of a terminal: control characters and bytes that are
// not valid UTF-8 become escapes (\n, \r, \t, otherwise \xHH for each byte), and
// characters that show nothing or reorder what follows (zero-width spaces and joiners,
// direction marks and overrides, the byte order mark) become \uHHHH, so that nothing a
// user typed can move the cursor, recolour the terminal, hide in a quote or start a line
// that looks like the tool's own.
[[nodiscard]] std::string escapedPlainText(std::string_view text);

}  // namespace barcode
