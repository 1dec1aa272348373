#include "symbologies/matrix/ReedSolomon.h"

#include <algorithm>

namespace barcode {

std::vector<std::uint8_t> ReedSolomonCode::generator(std::int32_t degree) const {
    std::vector<std::uint8_t> coefficients{1};
    for (std::int32_t root = firstRoot_; root < firstRoot_ + degree; ++root) {
        // Times (x + alpha^root).
        const std::uint8_t alpha = exp_[static_cast<std::size_t>(root)];
        coefficients.push_back(0);
        for (std::size_t i = coefficients.size() - 1; i > 0; --i) {
            coefficients[i] = static_cast<std::uint8_t>(coefficients[i] ^ multiply(coefficients[i - 1], alpha));
        }
    }
    return coefficients;
}

std::vector<std::uint8_t> ReedSolomonCode::remainder(std::span<const std::uint8_t> data,
                                                     const std::vector<std::uint8_t>& generator) const {
    std::vector<std::uint8_t> remainder(generator.size() - 1, 0);
    for (const std::uint8_t codeword : data) {
        const auto factor = static_cast<std::uint8_t>(codeword ^ remainder.front());
        std::rotate(remainder.begin(), remainder.begin() + 1, remainder.end());
        remainder.back() = 0;
        for (std::size_t i = 0; i < remainder.size(); ++i) {
            remainder[i] = static_cast<std::uint8_t>(remainder[i] ^ multiply(generator[i + 1], factor));
        }
    }
    return remainder;
}

}  // namespace barcode
