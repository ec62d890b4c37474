#pragma once

#include <cstdint>
#include <random>

namespace brindle {

// A whole number uniform over 0 .. n-1 (n >= 1) from a std::mt19937_64,
// the same on every platform (the standard's distributions are not):
// Lemire's multiply-and-shift, drawing again where it would be biased.
inline std::uint64_t UniformBelow(std::mt19937_64& generator, std::uint64_t n) {
    auto product = static_cast<unsigned __int128>(generator()) * n;
    if (static_cast<std::uint64_t>(product) < n) {
        const std::uint64_t threshold = (0 - n) % n;
        while (static_cast<std::uint64_t>(product) < threshold)
            product = static_cast<unsigned __int128>(generator()) * n;
    }
    return static_cast<std::uint64_t>(product >> 64);
}

}  // namespace brindle
