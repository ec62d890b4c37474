#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brindle {

// How a message shows a text from outside (a field, a file, an argument)
// that may be very long, such as a pattern of a million cells: whole up to
// a limit, else its start, "…" and its length. Characters are counted as
// UTF-8 sequences, a byte that starts none counting as one, and a shortened
// text never cuts a sequence. Nothing is escaped: a caller that shows the
// text on a terminal or in a widget makes it plain text there.

// The characters a shortened text keeps.
inline constexpr std::size_t ShortenedKeep = 60;
// The most characters a quoted value is shown with whole.
inline constexpr std::size_t QuotedWholeMost = 80;

// text itself when it has at most `most` characters (at least
// ShortenedKeep), else its first ShortenedKeep characters, "…" and its
// length: "0101…01… (120088 characters)".
std::string Shortened(std::string_view text, std::size_t most = QuotedWholeMost);

// value between single quotes, as a message quotes what a user gave:
// "'300'", or for a value of more than QuotedWholeMost characters its
// first ShortenedKeep: "'0101…01…' (120088 characters)".
std::string QuotedValue(std::string_view value);

}  // namespace brindle
