#include "PlainText.h"

#include <array>

namespace barcode {
namespace {

constexpr bool isContinuation(unsigned char byte) noexcept { return byte >= 0x80 && byte <= 0xBF; }

// The length of a UTF-8 sequence from its first byte, with the range its second byte
// must fall in: narrower than a plain continuation where a wider range would allow an
// overlong form, a surrogate or a code point above U+10FFFF.
struct SequenceRule {
    std::size_t length;
    unsigned char secondLow;
    unsigned char secondHigh;
};

constexpr SequenceRule ruleFor(unsigned char lead) noexcept {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (lead == 0xE0) {
        return {3, 0xA0, 0xBF};
    }
    if (lead == 0xED) {
        return {3, 0x80, 0x9F};
    }
    if (lead >= 0xE1 && lead <= 0xEF) {
        return {3, 0x80, 0xBF};
    }
    if (lead == 0xF0) {
        return {4, 0x90, 0xBF};
    }
    if (lead >= 0xF1 && lead <= 0xF3) {
        return {4, 0x80, 0xBF};
    }
    if (lead == 0xF4) {
        return {4, 0x80, 0x8F};
    }
    return {0, 0, 0};
}

constexpr unsigned char byteAt(std::string_view text, std::size_t at) noexcept {
    return static_cast<unsigned char>(text[at]);
}

// The code point of a valid three-byte sequence.
constexpr char32_t threeByteCodePoint(std::string_view text, std::size_t at) noexcept {
    return (char32_t{byteAt(text, at)} & 0x0F) << 12 | (char32_t{byteAt(text, at + 1)} & 0x3F) << 6 |
           (char32_t{byteAt(text, at + 2)} & 0x3F);
}

// Characters that show nothing, or turn the text after them around, so that a quote
// holding them would not show what it quotes: zero-width spaces and joiners, the
// direction marks, embeddings, overrides and isolates, and the byte order mark.
constexpr bool isInvisibleFormat(char32_t c) noexcept {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0xFEFF;
}

}  // namespace

std::size_t plainCharacterLength(std::string_view text, std::size_t at) noexcept {
    const unsigned char lead = byteAt(text, at);
    if (lead < 0x80) {
        return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    }
    const SequenceRule rule = ruleFor(lead);
    if (rule.length == 0 || text.size() - at < rule.length) {
        return 0;
    }
    const unsigned char second = byteAt(text, at + 1);
    if (second < rule.secondLow || second > rule.secondHigh) {
        return 0;
    }
    for (std::size_t i = 2; i < rule.length; ++i) {
        if (!isContinuation(byteAt(text, at + i))) {
            return 0;
        }
    }
    // U+0080 to U+009F, the C1 controls: some terminals act on them as on ESC sequences.
    const bool c1Control = lead == 0xC2 && second <= 0x9F;
    return c1Control ? 0 : rule.length;
}

std::string escapedPlainText(std::string_view text) {
    static constexpr std::array<char, 16> hexDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                       '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t length = plainCharacterLength(text, at); length > 0) {
            if (const char32_t c = length == 3 ? threeByteCodePoint(text, at) : 0; isInvisibleFormat(c)) {
                shown += "\\u";
                for (const int shift : {12, 8, 4, 0}) {
                    shown += hexDigits[(c >> shift) & 0xF];
                }
            } else {
                shown.append(text.substr(at, length));
            }
            at += length;
            continue;
        }
        const unsigned char byte = byteAt(text, at++);
        switch (byte) {
            case '\n': shown += "\\n"; break;
            case '\r': shown += "\\r"; break;
            case '\t': shown += "\\t"; break;
            default:
                shown += "\\x";
                shown += hexDigits[byte >> 4];
                shown += hexDigits[byte & 0xF];
                break;
        }
    }
    return shown;
}

}  // namespace barcode
