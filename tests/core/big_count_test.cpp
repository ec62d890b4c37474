// Exact counts in decimal, against numbers built from their digits by
// additions alone and against powers of two doubled digit by digit.

#include "core/big_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace brindle {
namespace {

BigCount Times10(const BigCount& value) {
    const BigCount twice = value + value;
    const BigCount eight = (twice + twice) + (twice + twice);
    return eight + twice;
}

// The number the decimal digits write, built by Horner's rule.
BigCount FromDigits(const std::string& digits) {
    BigCount value;
    for (const char digit : digits) value = Times10(value) + BigCount(static_cast<std::uint64_t>(digit - '0'));
    return value;
}

BigCount PowerOfTwo(int exponent) {
    BigCount value(1);
    for (int i = 0; i < exponent; ++i) value += value;
    return value;
}

// 2^exponent in decimal, doubling a digit string: slow and plainly right.
std::string PowerOfTwoDigits(int exponent) {
    std::string digits = "1";  // lowest digit first
    for (int i = 0; i < exponent; ++i) {
        int carry = 0;
        for (char& digit : digits) {
            const int twice = 2 * (digit - '0') + carry;
            digit = static_cast<char>('0' + twice % 10);
            carry = twice / 10;
        }
        if (carry != 0) digits += static_cast<char>('0' + carry);
    }
    return {digits.rbegin(), digits.rend()};
}

// A digit string that is not periodic: every run of zeros, long or short,
// must survive the conversion where the halves of the number meet.
std::string MixedDigits(std::size_t length) {
    std::string digits;
    std::uint64_t state = 1;
    while (digits.size() < length) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const int kind = static_cast<int>(state >> 61);
        if (kind == 0)
            digits.append(static_cast<std::size_t>(1 + (state >> 40) % 40), '0');
        else
            digits += static_cast<char>('0' + (state >> 33) % 10);
    }
    digits[0] = '7';
    return digits.substr(0, length);
}

TEST(BigCountTest, WritesEveryDigitOfLargeNumbers) {
    const std::string zeros(1000, '0');
    const std::string cases[] = {
        "1",
        "9",
        "4294967295",
        "4294967296",
        "18446744073709551615",
        "18446744073709551616",
        "1000000000",
        "999999999",
        "1000000000000000000000000000000000000",
        std::string(9, '9'),
        std::string(100, '9'),
        std::string(4321, '9'),
        "1" + zeros,
        "1" + zeros + "1",
        "5" + zeros + "3" + zeros + zeros + "1" + zeros + "2",
        "123456789" + std::string(18, '0') + "987654321" + std::string(27, '0') + "1",
        MixedDigits(5000),
        MixedDigits(12345),
    };
    for (const std::string& digits : cases) {
        SCOPED_TRACE(digits.substr(0, 40) + " (" + std::to_string(digits.size()) + " digits)");
        EXPECT_EQ(FromDigits(digits).ToString(), digits);
    }
}

TEST(BigCountTest, WritesPowersOfTwo) {
    EXPECT_EQ(PowerOfTwo(0).ToString(), "1");
    EXPECT_EQ(PowerOfTwo(64).ToString(), "18446744073709551616");
    EXPECT_EQ(PowerOfTwo(100).ToString(), "1267650600228229401496703205376");
    for (const int exponent : {31, 32, 33, 63, 65, 96, 127, 128, 1000, 4000, 4096, 16385})
        EXPECT_EQ(PowerOfTwo(exponent).ToString(), PowerOfTwoDigits(exponent)) << "2^" << exponent;
}

}  // namespace
}  // namespace brindle
