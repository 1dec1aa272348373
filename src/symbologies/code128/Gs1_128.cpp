/*
 * Parses a bracketed element string, flattens its elements into Code 128 items and fills the
 * symbol from one list of values, so that the bars and the reported data always agree. Parse
 * problems end the work before anything is encoded.
 */
#include "symbologies/code128/Gs1_128.h"

#include "symbologies/code128/Code128Symbol.h"

namespace barcode {
namespace {

std::vector<code128::Item> itemsOf(const std::vector<gs1::Element>& elements) {
    std::vector<code128::Item> items{code128::fnc1Item};
    for (const gs1::Element& element : elements) {
        for (const std::string* part : {&element.ai, &element.data}) {
            for (const char c : *part) {
                // Going through unsigned char keeps bytes from 0x80 up positive where char is
                // signed; a negative item would be no valid byte.
                items.push_back(static_cast<code128::Item>(static_cast<unsigned char>(c)));
            }
        }
        if (element.separatorFollows) {
            items.push_back(code128::fnc1Item);
        }
    }
    return items;
}

}  // namespace

Gs1_128Encoding encodeGs1_128(std::string_view elementString, const gs1::CheckOptions& options) {
    gs1::ElementString parsed = gs1::parseElementString(elementString, options);
    Gs1_128Encoding encoding;
    if (!parsed.ok()) {
        encoding.problems = std::move(parsed.problems);
        return encoding;
    }
    const std::vector<int> values = code128::symbolValues(itemsOf(parsed.elements));
    encoding.symbol.modules = code128::modulesOf(values);
    encoding.symbol.printed = gs1::printedForm(parsed.elements);
    // Replayed from the values rather than copied from the elements, so separators appear just as
    // a reader reports them.
    encoding.symbol.data = code128::readerData(values);
    encoding.symbol.writtenBackText = elementString;
    return encoding;
}

}  // namespace barcode
