#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "label/LabelPlan.h"
#include "renderer/BarcodeRenderer.h"

namespace barcode {

// The file names of a run, in order, kept in one buffer: a series of a million names
// takes little more than their characters.
class NameList {
public:
    void add(std::string_view name);
    [[nodiscard]] std::size_t size() const noexcept { return ends_.size(); }
    [[nodiscard]] std::string_view operator[](std::size_t index) const noexcept;

private:
    std::string characters_;
    std::vector<std::size_t> ends_;
};

// Two entries of a NameList that name one file: first comes before second.
struct NameCollision {
    std::size_t first = 0;
    std::size_t second = 0;

    friend bool operator==(const NameCollision&, const NameCollision&) = default;
};

// Whether the file system of a folder takes names that differ only in letter case for
// one name (see folderIgnoresCase).
using CaseJudge = std::function<bool(const std::string& folder)>;

// The earliest entry that names a file an entry before it names too, with the first of
// those. Names are compared byte for byte, and regardless of ASCII letter case where
// ignoresCase says so for the folder of the earlier name; it is only asked about folders
// where the answer decides.
[[nodiscard]] std::optional<NameCollision> firstNameCollision(const NameList& names, const CaseJudge& ignoresCase);

// The text a symbol made from text encodes, as a reader reports it, less the check digit
// of the symbologies whose numbers are written without it (EAN/UPC): what a file named
// by {text} is named after, known without drawing. A Code 39 symbol of "abc" reads ABC.
[[nodiscard]] std::string encodedText(std::int32_t symbology, const std::string& text);
// The same of a label already planned, read from its symbol: nothing is encoded again.
[[nodiscard]] std::string encodedText(const LabelPlan& plan);

// What {text} names a series' labels by, learnt from the plans a series makes anyway
// (its first text's, and one of each new length). A series advances only the digits of
// its text, so where a plan's symbol reads as its text (check digit aside), every text
// of that length does, and is named as it stands; any other is encoded to learn it.
class SeriesTextNames {
public:
    void learn(const LabelPlan& plan);
    [[nodiscard]] std::string of(std::int32_t symbology, const std::string& text) const;

private:
    std::vector<std::size_t> lengthsReadAsTyped_;
};

}  // namespace barcode
