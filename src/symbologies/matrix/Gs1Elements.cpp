/*
 * Joins GS1 elements in the order given, once with separator bytes for encoding and once with
 * parentheses for reading; an empty span gives an empty string both times.
 */
#include "symbologies/matrix/Gs1Elements.h"

namespace barcode {

std::string gs1ElementString(std::span<const Gs1Element> elements) {
    std::string text;
    for (const Gs1Element& element : elements) {
        text += element.ai;
        text += element.data;
        if (element.separatorFollows) {
            text.push_back(gs1Separator);
        }
    }
    return text;
}

std::string gs1HumanReadable(std::span<const Gs1Element> elements) {
    std::string text;
    for (const Gs1Element& element : elements) {
        text += '(' + element.ai + ')' + element.data;
    }
    return text;
}

}  // namespace barcode
