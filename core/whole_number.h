#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace brindle {

// text as a whole number from low to high, written in decimal digits
// alone: no sign (not even "-0" or "+1"), no space, nothing after the
// digits. Nothing for anything else. Recipes and the command-line programs
// read their numbers with it.
template <class Number>
std::optional<Number> ParseWholeNumber(std::string_view text, Number low, Number high) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// text as 2^N, a power of two from 2^0 to 2^62 ("2^40"), with nothing
// around it; nothing for anything else.
inline std::optional<std::int64_t> ParsePowerOfTwo(std::string_view text) {
    if (!text.starts_with("2^")) return std::nullopt;
    const auto exponent = ParseWholeNumber(text.substr(2), 0, 62);
    if (!exponent) return std::nullopt;
    return std::int64_t{1} << *exponent;
}

// A generation as the command lines read it: decimal digits alone, or
// 2^N; from low to high.
inline std::optional<std::int64_t> ParseGeneration(std::string_view text, std::int64_t low, std::int64_t high) {
    const auto power = ParsePowerOfTwo(text);
    if (!power) return ParseWholeNumber(text, low, high);
    if (*power < low || *power > high) return std::nullopt;
    return power;
}

}  // namespace brindle
