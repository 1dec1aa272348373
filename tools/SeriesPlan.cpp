/*
 * Finds the earliest clash among a run's file names and works out the text that names each label.
 * firstNameCollision sorts entry numbers by name, as written and then, if there are capitals, with
 * case folded, keeping the clash whose second entry comes earliest. In SeriesTextNames, learn()
 * notes the text lengths whose symbols read as typed, and of() calls encodedText for other
 * lengths, so learning first saves encoding.
 */
#include "SeriesPlan.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>
#include <utility>

#include "catalogue/Characters.h"
#include "catalogue/SymbologyRecord.h"

namespace barcode {
namespace {

// Names with ASCII letters in lower case; nullopt when no name has an upper-case
// letter, since then every name is its own folded form.
std::optional<NameList> foldedNames(const NameList& names) {
    bool anyUpperCase = false;
    for (std::size_t i = 0; i < names.size() && !anyUpperCase; ++i) {
        anyUpperCase = std::any_of(names[i].begin(), names[i].end(), isUpperLetter);
    }
    if (!anyUpperCase) {
        return std::nullopt;
    }
    NameList folded;
    std::string name;
    for (std::size_t i = 0; i < names.size(); ++i) {
        name.assign(names[i]);
        for (char& c : name) {
            if (isUpperLetter(c)) {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        folded.add(name);
    }
    return folded;
}

// Entry numbers sorted by key, equal keys in entry order; each run of equal keys is
// handed to onRun(first, second), its two earliest entries.
template <typename OnRun>
void forEachRunOfEqualKeys(const NameList& keys, std::vector<std::size_t>& order, OnRun onRun) {
    std::sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
        const int compared = keys[a].compare(keys[b]);
        // Breaking ties by entry number puts a run's two earliest entries first, which std::sort
        // alone does not promise.
        return compared < 0 || (compared == 0 && a < b);
    });
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        // Only the start of a run is reported: names a, b, a, a sort to entries 0, 2, 3, 1 and
        // give one call, (0, 2).
        const bool startsRun = i == 0 || keys[order[i - 1]] != keys[order[i]];
        if (startsRun && keys[order[i]] == keys[order[i + 1]]) {
            onRun(order[i], order[i + 1]);
        }
    }
}

}  // namespace

void NameList::add(std::string_view name) {
    characters_.append(name);
    ends_.push_back(characters_.size());
}

// Each end is the next name's start: after "ab" and "c" the ends are 2 and 3, so name 1 is the one
// character at 2. The index must be below size(), and a later add() may move the buffer and leave
// the view dangling.
std::string_view NameList::operator[](std::size_t index) const noexcept {
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(characters_).substr(begin, ends_[index] - begin);
}

std::optional<NameCollision> firstNameCollision(const NameList& names, const CaseJudge& ignoresCase) {
    std::optional<NameCollision> earliest;
    const auto isEarlier = [&earliest](std::size_t second) { return !earliest || second < earliest->second; };
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});

    forEachRunOfEqualKeys(names, order, [&](std::size_t first, std::size_t second) {
        // Runs arrive in name order, not entry order, so each has to beat the earliest second
        // entry so far.
        if (isEarlier(second)) {
            earliest = NameCollision{first, second};
        }
    });

    const std::optional<NameList> folded = foldedNames(names);
    if (!folded) {
        return earliest;
    }
    std::map<std::string, bool> judged;
    forEachRunOfEqualKeys(*folded, order, [&](std::size_t first, std::size_t second) {
        // A pair equal as written was already weighed in the first pass, and one that comes no
        // earlier cannot win, so neither costs a call to ignoresCase.
        if (!isEarlier(second) || names[first] == names[second]) {
            return;
        }
        // Taken from the name as written, since the folded one may spell a different folder.
        const std::string folder = std::filesystem::path(names[first]).parent_path().string();
        auto found = judged.find(folder);
        if (found == judged.end()) {
            found = judged.emplace(folder, ignoresCase(folder)).first;
        }
        if (found->second) {
            earliest = NameCollision{first, second};
        }
    });
    return earliest;
}

namespace {

// A reader's text of encoded, less the check digit where the number is written without it.
std::string textWithoutCheckDigit(std::int32_t symbology, EncodedSymbol encoded) {
    const SymbologyRecord* record = findSymbologyRecord(symbology);
    // With a dataLength, 1234567890128 becomes 123456789012. The empty test is needed because
    // pop_back() on an empty string is undefined.
    if (record != nullptr && record->dataLength && !encoded.data.empty()) {
        encoded.data.pop_back();
    }
    return std::move(encoded.data);
}

}  // namespace

std::string encodedText(std::int32_t symbology, const std::string& text) {
    std::optional<EncodedSymbol> encoded = BarcodeRenderer::encodedSymbol(symbology, text);
    // Text that cannot be encoded is returned unchanged.
    return encoded ? textWithoutCheckDigit(symbology, std::move(*encoded)) : text;
}

std::string encodedText(const LabelPlan& plan) {
    return plan.symbol ? textWithoutCheckDigit(plan.symbology, *plan.symbol) : plan.text;
}

void SeriesTextNames::learn(const LabelPlan& plan) {
    // Length is the only key kept, so one object must serve a single series and symbology: in Code
    // 39 "ABC1" reads as typed and vouches for "ABC2", but "abc2" has the same length and reads
    // differently.
    const std::size_t length = plan.text.size();
    if (plan.symbol && encodedText(plan) == plan.text &&
        std::find(lengthsReadAsTyped_.begin(), lengthsReadAsTyped_.end(), length) == lengthsReadAsTyped_.end()) {
        lengthsReadAsTyped_.push_back(length);
    }
}

std::string SeriesTextNames::of(std::int32_t symbology, const std::string& text) const {
    const bool readAsTyped = std::find(lengthsReadAsTyped_.begin(), lengthsReadAsTyped_.end(), text.size()) !=
                             lengthsReadAsTyped_.end();
    return readAsTyped ? text : encodedText(symbology, text);
}

}  // namespace barcode
