#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace barcode {

// Reed-Solomon error correction over GF(256) of a primitive field polynomial, with a
// generator whose roots are alpha^firstRoot onwards: QR Code's and Data Matrix's codes
// differ only in those two numbers.
class ReedSolomonCode {
public:
    constexpr ReedSolomonCode(std::uint32_t fieldPolynomial, std::int32_t firstRoot) noexcept
        : firstRoot_(firstRoot) {
        std::uint32_t value = 1;
        for (std::size_t power = 0; power < 255; ++power) {
            exp_[power] = static_cast<std::uint8_t>(value);
            exp_[power + 255] = static_cast<std::uint8_t>(value);
            log_[value] = static_cast<std::uint8_t>(power);
            value <<= 1;
            if (value & 0x100U) {
                value ^= fieldPolynomial;
            }
        }
    }

    // The generator polynomial of degree error codewords, its coefficients from x^degree
    // (always 1) down to x^0.
    [[nodiscard]] std::vector<std::uint8_t> generator(std::int32_t degree) const;

    // The error codewords of a block of data codewords under a generator of this code.
    [[nodiscard]] std::vector<std::uint8_t> remainder(std::span<const std::uint8_t> data,
                                                      const std::vector<std::uint8_t>& generator) const;

private:
    [[nodiscard]] constexpr std::uint8_t multiply(std::uint8_t a, std::uint8_t b) const noexcept {
        if (a == 0 || b == 0) {
            return 0;
        }
        return exp_[static_cast<std::size_t>(log_[a]) + log_[b]];
    }

    std::int32_t firstRoot_;
    std::array<std::uint8_t, 510> exp_{};  // twice round, so that a sum of two logs needs no modulo
    std::array<std::uint8_t, 256> log_{};
};

}  // namespace barcode
