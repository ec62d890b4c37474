/*
 * Turns the text of a number field into a checked value, or nullopt when it is not one. Both
 * parsers hand the text to ReadDecimal, which settles the shape and the sign, and then apply only
 * their own range. No state is kept between calls.
 */
#include "window/field_parsing.h"

#include <algorithm>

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
    // Characters past FieldCharacters are ignored, not refused.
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
        // The cap of 2^40 leaves room for one more multiplication by ten in 64 bits, and every
        // later range check still refuses it.
        number.magnitude = std::min<std::int64_t>(number.magnitude * 10 + (text[at] - '0'), std::int64_t{1} << 40);
        ++at;
    }
    // Blank text or a lone sign ends here.
    if (at == firstDigit) return std::nullopt;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at != text.size()) return std::nullopt;
    // A zero must be written without a sign: "0" and "00" pass, "+0" and "-0" do not.
    if (number.magnitude == 0 && text[firstNonBlank] != '0') return std::nullopt;
    return number;
}

}  // namespace

std::optional<std::uint8_t> ParseColorField(std::string_view text) {
    const auto number = ReadDecimal(text, false);
    if (!number || number->magnitude > 255) return std::nullopt;
    return static_cast<std::uint8_t>(number->magnitude);
}

std::optional<std::int16_t> ParseRuleNumberField(std::string_view text) {
    const auto number = ReadDecimal(text, true);
    if (!number) return std::nullopt;
    // Negated in 64 bits, so that -32768 passes although +32768 does not.
    const std::int64_t value = number->negative ? -number->magnitude : number->magnitude;
    if (value < -32768 || value > 32767) return std::nullopt;
    return static_cast<std::int16_t>(value);
}

}  // namespace brindle
