#pragma once

// How the program reads the numbers typed into its fields and prompts. Pure
// functions of the text, so they can be tested without widgets.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brindle {

inline constexpr const char* ColorMessage = "Please enter an integer between 0 and 255.";
inline constexpr const char* IntegerMessage = "Please enter an integer.";
inline constexpr int RuleMin = 0;
inline constexpr int RuleMax = 255;

// "Please enter an integer between low and high."
std::string RangeMessage(std::string_view low, std::string_view high);

// Only this many characters of a field are looked at.
inline constexpr std::size_t FieldCharacters = 31;

// Blanks and tabs, an optional sign, decimal digits, blanks and tabs. A value
// that reads as zero counts only when its first non-blank character is the
// digit 0, so "", "+0" and "-0" are refused. Colour fields refuse a minus
// sign and values above 255.
std::optional<std::uint8_t> ParseColorField(std::string_view text);
// A signed 16-bit value; anything outside -32768..32767 is unreadable.
std::optional<std::int16_t> ParseRuleNumberField(std::string_view text);

// A count typed into a prompt (a density, a ring's width), read as a
// field's number is (ParseRuleNumberField), from `low` to `high`.
std::optional<int> ParseCountField(std::string_view text, int low, int high);
// A seed typed into its prompt: decimal digits, 0 to 2^64 - 1, blanks and
// line ends around them.
std::optional<std::uint64_t> ParseSeed(std::string_view text);
// text without the blanks and line ends around it.
std::string_view Trimmed(std::string_view text);

// The generation "Go to generation" reads from `text`, 0 to `last`: digits
// grouped as people write them ("1,000,000", "1 000 000", "1_000_000", also
// with a no-break or thin space), or "+N" / "-N" from `current`; blanks
// around are ignored. Nothing for anything else, or outside 0..last.
std::optional<std::int64_t> ParseGoToGeneration(std::string_view text, std::int64_t current, std::int64_t last);

}  // namespace brindle
