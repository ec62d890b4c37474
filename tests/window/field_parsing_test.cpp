/*
 * Checks the two parsers for typed numbers against tables of texts, where an empty optional means
 * the text is refused.
 */
#include "window/field_parsing.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle {
namespace {

// Zero is the odd case: "0" and "000" are taken, while a signed zero is refused although "+12" is
// fine.
TEST(ColorField, AcceptsDecimalsFrom0To255WithBlanksAndPlus) {
    struct Case {
        std::string text;
        std::optional<std::uint8_t> value;
    };
    // In the last two rows, 29 blanks and "12" fill the 31 characters exactly, and after 30 blanks
    // the "1" is the 31st, so the "9" is dropped.
    const Case cases[] = {
        {"12", 12},
        {" \t12\t ", 12},
        {"+12", 12},
        {"007", 7},
        {"0", 0},
        {"255", 255},
        {"000", 0},
        {"  0", 0},
        {"256", {}},
        {"-1", {}},
        {"", {}},
        {"   ", {}},
        {"+0", {}},
        {"-0", {}},
        {"1e2", {}},
        {"1 2", {}},
        {"+", {}},
        {"0x10", {}},
        {"12a", {}},
        {"99999999999999999999", {}},
        // Only the first 31 characters count: what follows them is ignored.
        {std::string(29, ' ') + "12" + "junk", 12},
        {std::string(30, ' ') + "1" + "9", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseColorField(c.text), c.value) << '"' << c.text << '"';
}

// The limits are those of 16 bits, -32768 to 32767; a signed zero is refused here too.
TEST(RuleNumberField, AcceptsSigned16BitDecimals) {
    struct Case {
        std::string text;
        std::optional<std::int16_t> value;
    };
    const Case cases[] = {
        {"30", 30}, {"-5", -5},  {"+300", 300}, {" 32767 ", 32767}, {"-32768", -32768},
        {"0", 0},   {"-00", {}}, {"32768", {}}, {"-32769", {}},     {"", {}},
        {"-0", {}}, {"+0", {}},  {"--1", {}},   {"1.0", {}},        {"\t0\t", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRuleNumberField(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace brindle
