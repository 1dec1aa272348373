#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace barcode {

// The fewest ECC 200 data codewords for a text, found once and then written out for any
// symbol capacity: how a text may end (an unlatch left out when the symbol is full, the
// last characters after EDIFACT in ASCII, a Base 256 field to the end of the symbol)
// depends on how many codewords the symbol has, so the search keeps every way of ending
// and the symbol size picks among them.
class DataMatrixEncodation {
public:
    // Nothing for an empty text. fnc1Byte: a byte of the text that stands for FNC1.
    [[nodiscard]] static std::optional<DataMatrixEncodation> of(std::string_view bytes,
                                                                std::optional<std::uint8_t> fnc1Byte);

    // Whether a symbol of capacity data codewords holds the text.
    [[nodiscard]] bool fits(std::int32_t capacity) const noexcept;

    // Exactly capacity data codewords, padding included; empty when the text does not fit.
    [[nodiscard]] std::vector<std::uint8_t> codewords(std::int32_t capacity) const;

    // What a step of the path does.
    enum class StepKind : std::uint8_t { Ascii, Latch, Unlatch, Value, Base256 };
    // One step of the chosen path, from one encoder state to the next.
    struct Step {
        std::int32_t position = 0;  // of the first byte the step encodes
        std::int32_t length = 0;    // bytes encoded
        std::uint8_t from = 0;      // encoder states, see the source
        std::uint8_t to = 0;
        StepKind kind = StepKind::Ascii;
    };
    // How the data may end in a state of the search.
    enum class Ending : std::uint8_t { Plain, EdifactTailInAscii, Base256ToSymbolEnd };
    struct Candidate {
        std::int32_t position = 0;
        std::uint8_t state = 0;
        Ending ending = Ending::Plain;
        std::int32_t cost = 0;  // codewords up to the state
        std::int32_t tail = 0;  // codewords the ending adds after the state
        std::vector<Step> path;
    };

private:
    DataMatrixEncodation(std::string_view bytes, std::optional<std::uint8_t> fnc1Byte,
                         std::vector<Candidate> candidates);
    [[nodiscard]] const Candidate* candidateFor(std::int32_t capacity) const noexcept;

    std::string bytes_;
    std::optional<std::uint8_t> fnc1Byte_;
    std::vector<Candidate> candidates_;
};

}  // namespace barcode
