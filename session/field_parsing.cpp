/*
 * Turns typed text into numbers and returns nothing, rather than a nearest value, for text that is
 * malformed or out of range. The colour, rule number and count fields share ReadDecimal, which
 * looks at a limited stretch of the text and saturates. The seed and the generation go through
 * from_chars instead, which reports overflow, so they can use far larger values. No state is kept
 * between calls.
 */
#include "session/field_parsing.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/whole_number.h"

namespace brindle {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct ReadNumber {
    bool negative = false;
    // Saturates far above every accepted value, so long digit runs cannot overflow.
    std::int64_t magnitude = 0;
};

// The common shape of both fields: blanks, sign, digits, blanks.
std::optional<ReadNumber> ReadDecimal(std::string_view text, bool allowMinus) {
    // Longer text is cut, not refused: "7" followed by 40 blanks and a letter still reads as 7.
    text = text.substr(0, FieldCharacters);
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    const std::size_t firstNonBlank = at;
    ReadNumber number;
    if (at < text.size() && (text[at] == '+' || (allowMinus && text[at] == '-'))) {
        number.negative = text[at] == '-';
        ++at;
    }
    const std::size_t firstDigit = at;
    while (at < text.size() && IsDigit(text[at])) {
        // The cap of 2^40 lies above the largest 32-bit int, so a capped value fails the callers'
        // range checks. Ten times the cap plus a digit still fits in 64 bits, so the product
        // cannot overflow before min is applied.
        number.magnitude = std::min<std::int64_t>(number.magnitude * 10 + (text[at] - '0'), std::int64_t{1} << 40);
        ++at;
    }
    if (at == firstDigit) return std::nullopt;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at != text.size()) return std::nullopt;
    if (number.magnitude == 0 && text[firstNonBlank] != '0') return std::nullopt;
    return number;
}

}  // namespace

std::string RangeMessage(std::string_view low, std::string_view high) {
    return "Please enter an integer between " + std::string(low) + " and " + std::string(high) + ".";
}

std::optional<std::uint8_t> ParseColorField(std::string_view text) {
    const auto number = ReadDecimal(text, false);
    if (!number || number->magnitude > 255) return std::nullopt;
    return static_cast<std::uint8_t>(number->magnitude);
}

std::optional<std::int16_t> ParseRuleNumberField(std::string_view text) {
    const auto number = ReadDecimal(text, true);
    if (!number) return std::nullopt;
    const std::int64_t value = number->negative ? -number->magnitude : number->magnitude;
    if (value < -32768 || value > 32767) return std::nullopt;
    return static_cast<std::int16_t>(value);
}

std::optional<int> ParseCountField(std::string_view text, int low, int high) {
    const auto number = ReadDecimal(text, true);
    if (!number) return std::nullopt;
    const std::int64_t value = number->negative ? -number->magnitude : number->magnitude;
    if (value < low || value > high) return std::nullopt;
    return static_cast<int>(value);
}

namespace {
constexpr std::string_view Blanks = " \t\n\v\f\r";
}  // namespace

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(Blanks);
    // Blanks alone give an empty view. Otherwise the result points into the caller's text, which
    // has to outlive it.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

std::optional<std::uint64_t> ParseSeed(std::string_view text) {
    text = Trimmed(text);
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    // from_chars stops at the first character it cannot use, so the end has to be checked too:
    // "12a" yields 12 but is refused. For an unsigned type it accepts no sign, and 2^64 comes back
    // as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return seed;
}

namespace {
// The separators people put between groups of three digits, as UTF-8.
constexpr std::string_view DigitSeparators[] = {",", " ", "_", "\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"};

// The digits of `text` with single separators between digits removed; none
// when anything else is there, or a separator is not between two digits.
std::optional<std::string> UngroupedDigits(std::string_view text) {
    std::string digits;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] >= '0' && text[at] <= '9') {
            digits += text[at++];
            continue;
        }
        std::size_t length = 0;
        for (const std::string_view separator : DigitSeparators)
            if (text.substr(at).starts_with(separator)) length = separator.size();
        const std::size_t next = at + length;
        // A separator needs a digit before it and directly after it, so ",5", "5," and "1,,000"
        // are refused. The size of the groups is not checked: "1,2" gives 12.
        if (length == 0 || digits.empty() || next >= text.size() || text[next] < '0' || text[next] > '9')
            return std::nullopt;
        at = next;
    }
    if (digits.empty()) return std::nullopt;
    return digits;
}
}  // namespace

std::optional<std::int64_t> ParseGoToGeneration(std::string_view text, std::int64_t current, std::int64_t last) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // 0 marks an absolute generation; 1 and -1 mark an offset from `current`.
    int sign = 0;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        sign = text.front() == '+' ? 1 : -1;
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    if (const auto power = ParsePowerOfTwo(text)) {
        value = *power;
    } else {
        const auto digits = UngroupedDigits(text);
        if (!digits) return std::nullopt;
        const auto [end, error] = std::from_chars(digits->data(), digits->data() + digits->size(), value);
        if (error != std::errc() || end != digits->data() + digits->size()) return std::nullopt;
    }
    if (sign != 0) {
        // Tested before the sum, so that a huge offset cannot overflow it. With `current` at 100,
        // "-30" gives 70, while "-200" gives -100 and is refused by the range check below.
        if (value > last) return std::nullopt;
        value = current + sign * value;
    }
    if (value < 0 || value > last) return std::nullopt;
    return value;
}

}  // namespace brindle
