/*
 * Builds a Code 128 symbol from text by resolving its escapes into items and having symbolValues
 * turn those into symbol values. Modules and reader data come from the values and the printed line
 * from the items, so all rest on one reading of the escapes.
 */
#include "symbologies/code128/Code128.h"

#include <array>
#include <cstdio>
#include <vector>

#include "symbologies/code128/Code128Symbol.h"

namespace barcode {
namespace {

std::vector<code128::Item> itemsOf(std::string_view text) {
    std::vector<code128::Item> items;
    items.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Tested before the function escapes, so a doubled backslash followed by F1 gives a
        // backslash, F and 1, not FNC1.
        if (byte == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            ++i;
        } else if (byte == '\\' && i + 2 < text.size() && text[i + 1] == 'F' && text[i + 2] >= '1' &&
                   text[i + 2] <= '4') {
            // The digit is an offset from fnc1Item, 3 giving fnc1Item + 2, so the four items must
            // stay consecutive.
            items.push_back(static_cast<code128::Item>(code128::fnc1Item + (text[i + 2] - '1')));
            i += 2;
            continue;
        }
        items.push_back(static_cast<code128::Item>(byte));
    }
    return items;
}

void appendPrinted(code128::Item item, std::string& printed) {
    // Function characters have no printed form.
    if (item > 0xff) {
        return;
    }
    const auto byte = static_cast<unsigned char>(item);
    if (byte >= 0x20 && byte < 0x7f) {
        printed.push_back(static_cast<char>(byte));
    } else if (byte >= 0xa0) {
        // Latin-1 from U+00A0 on, as UTF-8.
        printed.push_back(static_cast<char>(0xc0 | (byte >> 6)));
        printed.push_back(static_cast<char>(0x80 | (byte & 0x3f)));
    } else if (byte == '\n' || byte == '\r' || byte == '\t') {
        printed.append(byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : "\\t");
    } else {
        // Room for the backslash, x, two hex digits and the terminator.
        std::array<char, 5> escape{};
        std::snprintf(escape.data(), escape.size(), "\\x%02x", static_cast<unsigned>(byte));
        printed.append(escape.data());
    }
}

}  // namespace

EncodedSymbol encodeCode128(std::string_view text) {
    const std::vector<code128::Item> items = itemsOf(text);
    const std::vector<int> values = code128::symbolValues(items);
    EncodedSymbol symbol;
    symbol.modules = code128::modulesOf(values);
    for (const code128::Item item : items) {
        appendPrinted(item, symbol.printed);
    }
    symbol.data = code128::readerData(values);
    // The caller's text with its escapes unresolved.
    symbol.writtenBackText = text;
    return symbol;
}

}  // namespace barcode
