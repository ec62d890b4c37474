#include "core/shortened_text.h"

namespace brindle {

namespace {

// The bytes of the character that starts at text[at]: a lead byte and the
// continuation bytes it announces, or the byte alone when they are not all
// there.
std::size_t CharacterBytes(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    if (length == 1 || lead > 0xF4 || text.size() - at < length) return 1;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
    return length;
}

struct Cut {
    std::size_t keptBytes = 0;   // the bytes of the first ShortenedKeep characters
    std::size_t characters = 0;  // in the whole text
};

Cut Measure(std::string_view text) {
    Cut cut;
    for (std::size_t at = 0; at < text.size(); ++cut.characters) {
        at += CharacterBytes(text, at);
        if (cut.characters + 1 == ShortenedKeep) cut.keptBytes = at;
    }
    return cut;
}

}  // namespace

std::string Shortened(std::string_view text, std::size_t most) {
    const Cut cut = Measure(text);
    if (cut.characters <= most) return std::string(text);
    return std::string(text.substr(0, cut.keptBytes)) + "… (" + std::to_string(cut.characters) + " characters)";
}

std::string QuotedValue(std::string_view value) {
    const Cut cut = Measure(value);
    if (cut.characters <= QuotedWholeMost) return "'" + std::string(value) + "'";
    return "'" + std::string(value.substr(0, cut.keptBytes)) + "…' (" + std::to_string(cut.characters) + " characters)";
}

}  // namespace brindle
