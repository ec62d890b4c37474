/*
 * Checks the text made from byte counts, and that the system reports some memory as available.
 */
#include "core/available_memory.h"

#include <gtest/gtest.h>

namespace brindle {
namespace {

TEST(AvailableMemoryTest, SizesReadAsPeopleWriteThem) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},           {1, "1 byte"},
        {999, "999 bytes"},       {1000, "1 kB"},
        {1001, "2 kB"},           {999999, "1000 kB"},
        {1000000, "1.0 MB"},      {4200000, "4.2 MB"},
        {512000000000, "512 GB"}, {1924145348608, "1.9 TB"},
        {UINT64_MAX, "18 EB"},
    };
    // Units go by thousands, and kilobytes round up: 1001 bytes read as 2 kB, and 999999 as 1000
    // kB.
    for (const auto& c : cases) EXPECT_EQ(BytesText(c.bytes), c.text) << c.bytes;
}

TEST(AvailableMemoryTest, TheSystemSaysWhatIsFree) {
    const auto bytes = AvailableMemoryBytes();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_GT(*bytes, 0u);
}

}  // namespace
}  // namespace brindle
