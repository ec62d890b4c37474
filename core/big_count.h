#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brindle {

// A whole number from 0 up, as large as it needs to be: counts of rows,
// which for a row of n cells reach 2^n.
class BigCount {
public:
    BigCount() = default;
    explicit BigCount(std::uint64_t value);

    BigCount& operator+=(const BigCount& other);
    friend BigCount operator+(BigCount a, const BigCount& b) { return a += b; }
    bool operator==(const BigCount& other) const = default;
    std::strong_ordering operator<=>(const BigCount& other) const;

    bool IsZero() const { return limbs_.empty(); }
    // The value when it fits in 64 bits.
    std::optional<std::uint64_t> ToUint64() const;
    // In decimal digits, "0" for zero.
    std::string ToString() const;
    // Its binary digits, 32 a limb, least significant first; none for zero.
    const std::vector<std::uint32_t>& Limbs() const { return limbs_; }
    // The number such limbs write (zero limbs at the top dropped).
    static BigCount FromLimbs(std::vector<std::uint32_t> limbs);

private:
    // 32 bits a limb, least significant first, no zero limb at the top.
    std::vector<std::uint32_t> limbs_;
};

}  // namespace brindle
