/*
 * Keeps whole numbers of any size in 32-bit limbs and adds, compares and converts them. The
 * constructor, FromLimbs and addition leave no zero limb at the top, so each value has a single
 * form. Zero is therefore the empty vector, and a number with more limbs is the larger one.
 */
#include "core/big_count.h"

#include <gmp.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace brindle {

BigCount::BigCount(std::uint64_t value) {
    for (; value != 0; value >>= 32) limbs_.push_back(static_cast<std::uint32_t>(value));
}

BigCount BigCount::FromLimbs(std::vector<std::uint32_t> limbs) {
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
    BigCount count;
    count.limbs_ = std::move(limbs);
    return count;
}

BigCount& BigCount::operator+=(const BigCount& other) {
    const std::size_t common = std::min(limbs_.size(), other.limbs_.size());
    // Taking over the longer number's upper limbs first means that past the common part only the
    // carry is left to add.
    if (limbs_.size() < other.limbs_.size())
        limbs_.insert(limbs_.end(), other.limbs_.begin() + static_cast<std::ptrdiff_t>(limbs_.size()),
                      other.limbs_.end());
    std::uint64_t carry = 0;
    std::size_t i = 0;
    for (; i < common; ++i) {
        // The sum needs 64 bits: 0xFFFFFFFF + 1 stores limb 0 and carries 1, which ends as a new
        // top limb, giving {0, 1}.
        carry += std::uint64_t{limbs_[i]} + other.limbs_[i];
        limbs_[i] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
    for (; carry != 0 && i < limbs_.size(); ++i) {
        carry += limbs_[i];
        limbs_[i] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    return *this;
}

std::strong_ordering BigCount::operator<=>(const BigCount& other) const {
    if (limbs_.size() != other.limbs_.size()) return limbs_.size() <=> other.limbs_.size();
    // At equal length the highest limb that differs decides, hence the reverse iterators: {0, 2}
    // is above {9, 1}.
    return std::lexicographical_compare_three_way(limbs_.rbegin(), limbs_.rend(), other.limbs_.rbegin(),
                                                  other.limbs_.rend());
}

std::optional<std::uint64_t> BigCount::ToUint64() const {
    if (limbs_.size() > 2) return std::nullopt;
    std::uint64_t value = 0;
    // Runs from the top limb down; zero has no limbs and stays 0.
    for (std::size_t i = limbs_.size(); i-- > 0;) value = (value << 32) | limbs_[i];
    return value;
}

std::string BigCount::ToString() const {
    if (IsZero()) return "0";
    // GMP's conversion divides and conquers with fast multiplication: a
    // count of a million bits takes milliseconds, where dividing by 10^9
    // over and over took seconds.
    mpz_t value;
    mpz_init(value);
    // The -1 gives the least significant limb first; the zeros after the limb size mean native
    // byte order and no unused bits.
    mpz_import(value, limbs_.size(), -1, sizeof(std::uint32_t), 0, 0, limbs_.data());
    // mpz_sizeinbase may say one digit too many; the terminator takes one more.
    std::string text(mpz_sizeinbase(value, 10) + 1, '\0');
    mpz_get_str(text.data(), 10, value);
    mpz_clear(value);
    text.resize(text.find('\0'));
    return text;
}

}  // namespace brindle
