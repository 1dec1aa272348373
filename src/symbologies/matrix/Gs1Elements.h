#pragma once

#include <span>
#include <string>

namespace barcode {

// One element of a GS1 element string as the GS1 checker hands it on: its application
// identifier, its data, and whether a separator follows it (data of variable length
// that another element follows).
struct Gs1Element {
    std::string ai;
    std::string data;
    bool separatorFollows = false;
};

// The group separator: a reader reports FNC1 between elements as this byte.
inline constexpr char gs1Separator = '\x1d';

// The element string as a reader reports it: identifiers and data run together, the
// group separator where a separator follows.
[[nodiscard]] std::string gs1ElementString(std::span<const Gs1Element> elements);

// The element string as people read it, each identifier in parentheses.
[[nodiscard]] std::string gs1HumanReadable(std::span<const Gs1Element> elements);

}  // namespace barcode
