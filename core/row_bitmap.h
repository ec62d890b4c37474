#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace brindle {

// A bit for every one of `size` slots, all clear at first, that threads
// may set at once; a slot's rank (the set bits before it) once a
// directory is made.
class RowBitmap {
public:
    explicit RowBitmap(std::uint64_t size = 0) : words_((size + 63) / 64, 0) {}

    // The memory of a bitmap of so many slots, and of its directory.
    static std::uint64_t Bytes(std::uint64_t size) { return (size + 63) / 64 * sizeof(std::uint64_t); }
    static std::uint64_t DirectoryBytes(std::uint64_t size) {
        return ((size + 63) / 64 / 8 + 2) * sizeof(std::uint64_t);
    }

    bool Test(std::uint64_t slot) const { return (words_[slot / 64] >> (slot % 64)) & 1; }
    // The same while other threads mark the bitmap.
    bool TestNow(std::uint64_t slot) {
        const std::uint64_t word = std::atomic_ref<std::uint64_t>(words_[slot / 64]).load(std::memory_order_relaxed);
        return (word >> (slot % 64)) & 1;
    }
    // Sets the bit, and says whether it was set already: of two threads
    // setting one bit, one is told it was.
    bool Mark(std::uint64_t slot) {
        const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
        return std::atomic_ref<std::uint64_t>(words_[slot / 64]).fetch_or(bit, std::memory_order_relaxed) & bit;
    }
    // Sets the bit without locking the word: a bit another thread sets in
    // the same word at the same moment may be lost, never one set before.
    void MarkLoosely(std::uint64_t slot) {
        std::atomic_ref<std::uint64_t> word(words_[slot / 64]);
        word.store(word.load(std::memory_order_relaxed) | std::uint64_t{1} << (slot % 64), std::memory_order_relaxed);
    }
    // Sets the bit; for a word no other thread writes.
    void SetAlone(std::uint64_t slot) { words_[slot / 64] |= std::uint64_t{1} << (slot % 64); }

    // Asks for the word of the slot ahead of its use, to read or to write.
    void Prefetch(std::uint64_t slot) const { __builtin_prefetch(&words_[slot / 64]); }
    void PrefetchToWrite(std::uint64_t slot) const { __builtin_prefetch(&words_[slot / 64], 1); }

    std::uint64_t Word(std::uint64_t index) const { return words_[index]; }
    std::uint64_t Words() const { return words_.size(); }

    // After every bit is set: the directory of the ranks, and the bits set.
    std::uint64_t MakeDirectory() {
        directory_.assign(words_.size() / 8 + 2, 0);
        std::uint64_t set = 0;
        for (std::uint64_t w = 0; w < words_.size(); ++w) {
            if (w % 8 == 0) directory_[w / 8] = set;
            set += Ones(words_[w]);
        }
        directory_[words_.size() / 8 + 1] = set;
        return set;
    }
    std::uint64_t Rank(std::uint64_t slot) const {
        const std::uint64_t word = slot / 64;
        std::uint64_t rank = directory_[word / 8];
        for (std::uint64_t w = word / 8 * 8; w < word; ++w) rank += Ones(words_[w]);
        return rank + Ones(words_[word] & ((std::uint64_t{1} << (slot % 64)) - 1));
    }

private:
    // The bits set, counted in the word's own registers: without an
    // instruction for it the library counts through a call and a table.
    static std::uint64_t Ones(std::uint64_t bits) {
        bits -= (bits >> 1) & 0x5555555555555555u;
        bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
        bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        return (bits * 0x0101010101010101u) >> 56;
    }

    std::vector<std::uint64_t> words_;
    std::vector<std::uint64_t> directory_;
};

}  // namespace brindle
