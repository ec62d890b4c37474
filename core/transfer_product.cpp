/*
 * Counts walks exactly by multiplying a sequence of small matrices. WalkCounts folds each block of
 * steps in 64-bit words, turns the block products into BigMatrix values, then multiplies
 * neighbours level by level until one is left, whose entries leave as BigCount. Matrix products
 * depend on order, so every stage keeps the sequence from left to right.
 */
#include "core/transfer_product.h"

#include <gmp.h>

#include <algorithm>
#include <utility>

namespace brindle {

namespace {

// A 4 x 4 matrix of GMP numbers, each made and freed with it.
class BigMatrix {
public:
    // mpz_init also sets each number to 0, which Times relies on when it adds into a new matrix.
    BigMatrix() {
        for (auto& row : entries_)
            for (mpz_t& entry : row) mpz_init(entry);
    }
    explicit BigMatrix(const std::array<std::array<std::uint64_t, 4>, 4>& small) : BigMatrix() {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) mpz_import(entries_[i][j], 1, -1, sizeof(std::uint64_t), 0, 0, &small[i][j]);
    }
    // A memberwise copy would share GMP's storage, and both destructors would free it.
    BigMatrix(const BigMatrix&) = delete;
    BigMatrix& operator=(const BigMatrix&) = delete;
    // Swapping with fresh zeros leaves the source initialised, so its destructor can still clear
    // it.
    BigMatrix(BigMatrix&& other) noexcept : BigMatrix() { Swap(other); }
    BigMatrix& operator=(BigMatrix&& other) noexcept {
        Swap(other);
        return *this;
    }
    ~BigMatrix() {
        for (auto& row : entries_)
            for (mpz_t& entry : row) mpz_clear(entry);
    }

    void Swap(BigMatrix& other) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) mpz_swap(entries_[i][j], other.entries_[i][j]);
    }
    // this times other.
    BigMatrix Times(const BigMatrix& other) const {
        BigMatrix product;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) mpz_addmul(product.entries_[i][j], entries_[i][k], other.entries_[k][j]);
        return product;
    }
    BigCount Entry(int i, int j) const {
        // Bits rounded up to 32-bit limbs, least significant first: 33 bits need two. For zero GMP
        // reports one digit but exports no limb, so the resize leaves the vector empty.
        std::vector<std::uint32_t> limbs((mpz_sizeinbase(entries_[i][j], 2) + 31) / 32);
        std::size_t written = 0;
        mpz_export(limbs.data(), &written, -1, sizeof(std::uint32_t), 0, 0, entries_[i][j]);
        limbs.resize(written);
        return BigCount::FromLimbs(std::move(limbs));
    }

private:
    mpz_t entries_[4][4];
};

// Matrices a block of the product is first made of in machine words:
// entries stay below 2^(Block + 1).
constexpr std::size_t Block = 62;

}  // namespace

std::array<std::array<BigCount, 4>, 4> WalkCounts(const std::vector<const StepMatrix*>& steps,
                                                  const std::function<void(std::size_t taken)>& done) {
    std::vector<BigMatrix> level;
    level.reserve(steps.size() / Block + 1);
    // 100 matrices make blocks of 62 and 38. A row's sum at most doubles with each step, so 62
    // steps stay within 64 bits.
    for (std::size_t from = 0; from < steps.size(); from += Block) {
        std::array<std::array<std::uint64_t, 4>, 4> product{};
        for (int i = 0; i < 4; ++i) product[i][i] = 1;
        for (std::size_t k = from; k < std::min(steps.size(), from + Block); ++k) {
            std::array<std::array<std::uint64_t, 4>, 4> next{};
            for (int i = 0; i < 4; ++i)
                for (int m = 0; m < 4; ++m)
                    if (product[i][m] != 0)
                        for (int j = 0; j < 4; ++j)
                            if ((*steps[k])[m][j] != 0) next[i][j] += product[i][m];
            product = next;
        }
        level.emplace_back(product);
        if (done) done(std::min(steps.size(), from + Block));
    }
    // With no steps the result is the identity: one walk from each node to itself.
    if (level.empty())
        level.emplace_back(std::array<std::array<std::uint64_t, 4>, 4>{{{1}, {0, 1}, {0, 0, 1}, {0, 0, 0, 1}}});
    // Neighbours multiplied in order, a level at a time: the numbers of a
    // level double in length as their count halves.
    while (level.size() > 1) {
        std::vector<BigMatrix> next;
        next.reserve((level.size() + 1) / 2);
        for (std::size_t k = 0; k + 1 < level.size(); k += 2) next.push_back(level[k].Times(level[k + 1]));
        // An odd last product moves up unmultiplied and stays last: 5 products become 3, then 2,
        // then 1.
        if (level.size() % 2 == 1) next.push_back(std::move(level.back()));
        level = std::move(next);
        // The count no longer grows here, but the call still lets `done` throw between levels.
        if (done) done(steps.size());
    }
    std::array<std::array<BigCount, 4>, 4> counts;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) counts[i][j] = level.front().Entry(i, j);
    return counts;
}

}  // namespace brindle
