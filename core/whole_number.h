#pragma once

#include <charconv>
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

}  // namespace brindle
