/*
 * Checks how typed text becomes numbers, and that text outside a field's grammar or range gives an
 * empty optional instead of a clamped or partial value. The tests walk tables that pair an input
 * with its expected result, where `{}` means refused. The parsers differ on purpose-built edge
 * cases such as a signed zero, so a row that holds for one need not hold for another. No state is
 * shared between the tests, so their order does not matter.
 */
#include "session/field_parsing.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle {
namespace {

// A sign is accepted before 12 but not before zero: "0" and "000" give 0, while "+0" and "-0" are
// refused. In the two long rows, 29 blanks plus "12" fill exactly 31 characters, and 30 blanks
// plus "1" leave the 9 outside.
TEST(ColorField, AcceptsDecimalsFrom0To255WithBlanksAndPlus) {
    struct Case {
        std::string text;
        std::optional<std::uint8_t> value;
    };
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
    // The quotes around the text make leading and trailing blanks visible in a failure message.
    for (const Case& c : cases) EXPECT_EQ(ParseColorField(c.text), c.value) << '"' << c.text << '"';
}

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

// Digits grouped as people write them, and steps from the current
// generation (here 1000), within 0 .. 2^40.
TEST(GoToGeneration, ReadsGroupedDigitsAndStepsFromHere) {
    constexpr std::int64_t Last = std::int64_t{1} << 40;
    struct Case {
        std::string text;
        std::optional<std::int64_t> value;
    };
    // The literals with byte escapes are split because a hex escape takes every hex digit after
    // it, so "000" would otherwise join the escape. Steps may land on the lower bound but not
    // below it: 1000 - 1,000 gives 0, 1000 - 1001 is refused. Unlike the fields above, "+0" is
    // valid here and stays at 1000.
    const Case cases[] = {
        {"1000000", 1000000},
        {"1,000,000", 1000000},
        {" 1 000 000 ", 1000000},
        {"1_000", 1000},
        {"1\xC2\xA0"
         "000",
         1000},
        {"1\xE2\x80\xAF"
         "000",
         1000},
        {"+5", 1005},
        {"-1,000", 0},
        {"-1001", {}},
        {"+0", 1000},
        {"0", 0},
        {"1099511627776", Last},
        {"1099511627777", {}},
        {"+1099511627776", {}},
        {"", {}},
        {",1", {}},
        {"1,", {}},
        {"1,,000", {}},
        {"1.000", {}},
        {"1e6", {}},
        {"--5", {}},
        {"+", {}},
        {"99999999999999999999", {}},
        {"2^40", Last},
        {"2^0", 1},
        {"+2^3", 1008},
        {"-2^3", 992},
        {"2^41", {}},
        {"2^", {}},
        {"2^-1", {}},
        {"3^2", {}},
        {"2^ 4", {}},
        {"2^99", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseGoToGeneration(c.text, 1000, Last), c.value) << '"' << c.text << '"';
}

// A prompt's count reads as a field's number does, within its range; a
// seed is decimal digits with blanks and line ends around them.
TEST(PromptReading, CountsAndSeeds) {
    // 32768 is accepted, so a count is not held to the 16-bit limit of a rule number.
    const struct {
        const char* text;
        std::optional<int> count;  // within 1 .. 40000
    } counts[] = {
        {"5", 5},   {" +12 ", 12}, {"40000", 40000}, {"40001", {}},  {"0", {}},
        {"-3", {}}, {"", {}},      {"1 2", {}},      {"\t33\t", 33}, {"32768", 32768},
    };
    for (const auto& c : counts) EXPECT_EQ(ParseCountField(c.text, 1, 40000), c.count) << '"' << c.text << '"';
    EXPECT_EQ(ParseSeed(" 18446744073709551615\n"), UINT64_MAX);
    // One past the largest 64-bit value must be refused, not wrapped round to 0.
    EXPECT_EQ(ParseSeed("18446744073709551616"), std::nullopt);
    EXPECT_EQ(ParseSeed("-1"), std::nullopt);
    EXPECT_EQ(ParseSeed("  "), std::nullopt);
    EXPECT_EQ(Trimmed(" \t a b \r\n"), "a b");
}

}  // namespace
}  // namespace brindle
