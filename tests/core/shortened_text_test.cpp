// Long texts in messages: whole up to a limit, else their start, "…" and
// their length, never cutting a character.
#include "core/shortened_text.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle {
namespace {

std::string Times(std::size_t count, const std::string& piece) {
    std::string text;
    for (std::size_t k = 0; k < count; ++k) text += piece;
    return text;
}

TEST(ShortenedTextTest, ShortTextsAreWholeAndLongOnesKeepTheirStartAndTellTheirLength) {
    const std::string e = "\xc3\xa9";  // é, two bytes
    const struct {
        std::string text;
        std::string shortened;
        std::string quoted;
    } cases[] = {
        {"", "", "''"},
        {"300", "300", "'300'"},
        {Times(80, "0"), Times(80, "0"), "'" + Times(80, "0") + "'"},
        {Times(81, "1"), Times(60, "1") + "… (81 characters)", "'" + Times(60, "1") + "…' (81 characters)"},
        {Times(120088, "01"), Times(30, "01") + "… (240176 characters)",
         "'" + Times(30, "01") + "…' (240176 characters)"},
        // Characters of several bytes count once and are never cut.
        {Times(80, e), Times(80, e), "'" + Times(80, e) + "'"},
        {"x" + Times(100, e), "x" + Times(59, e) + "… (101 characters)", "'x" + Times(59, e) + "…' (101 characters)"},
        // A byte that starts no character counts as one.
        {Times(90, "\xff"), Times(60, "\xff") + "… (90 characters)", "'" + Times(60, "\xff") + "…' (90 characters)"},
        {Times(59, "a") + "\xe2\x82" + Times(30, "b"), Times(59, "a") + "\xe2… (91 characters)",
         "'" + Times(59, "a") + "\xe2…' (91 characters)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(Shortened(c.text), c.shortened);
        EXPECT_EQ(QuotedValue(c.text), c.quoted);
    }
    EXPECT_EQ(Shortened(Times(4096, "a"), 4096), Times(4096, "a"));
    EXPECT_EQ(Shortened(Times(4097, "a"), 4096), Times(60, "a") + "… (4097 characters)");
}

}  // namespace
}  // namespace brindle
