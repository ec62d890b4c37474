#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

#include "core/line_measures.h"

namespace brindle {

class BitRing;

// The unbounded line of an open-edged run, kept as a tree of blocks of 2^k
// cells, each block one node of a store in which no two nodes hold the same
// cells, and stepped far by results the nodes remember: a block of 2^k
// cells knows its middle 2^(k-1) cells 2^(k-2) generations on (and, for the
// step of the current pass, 2^j generations on for a smaller j). A regular
// pattern repeats its blocks, so steps of 2^40 take a few thousand nodes.
//
// Cells are kept as they are, live or dead, the far background too: a rule
// that turns 000 live makes the background's blocks live at the next step,
// as any block, so every rule steps alike. Cell positions count from column
// 0 of the row the line was set from.
class MemoLine {
public:
    // The store's default bound: 1 GiB, or a quarter of the memory the
    // system can still give when that is less; BRINDLE_MEMO_BYTES (bytes,
    // at least 1 MiB) when the environment sets it. A collection holds a
    // second copy of the nodes kept for a moment.
    static constexpr std::uint64_t DefaultStoreBytes = std::uint64_t{1} << 30;
    static std::uint64_t StoreBytesFromEnvironment();
    // What one node takes in the store, its share of the hash table
    // included.
    static std::uint64_t BytesPerNode();

    explicit MemoLine(int rule, std::uint64_t storeBytes = StoreBytesFromEnvironment());

    // The line: `count` cells packed 64 a word (cell i in bit i % 64 of word
    // i / 64) from position `first` on, every cell beyond them `background`.
    void SetLine(const std::uint64_t* words, std::int64_t count, std::int64_t first, bool background);
    // An open-edged ring's whole line as it keeps it (its row from 0).
    void SetLine(const BitRing& ring);

    // Cells `first` to first + count - 1 from `words` (packed as SetLine
    // takes them), every other cell as it was.
    void SetCells(std::int64_t first, std::int64_t count, const std::uint64_t* words);
    // Steps from now on under `rule`; what the old rule worked out is
    // forgotten.
    void SetRule(int rule);

    // `steps` generations on, exactly, or fewer: when `stop` is asked for,
    // when more than `work` results would be worked out (-1: no bound), or
    // when the line does not fit in the store. The steps made; the line is
    // exact at each generation it reports. `working` is called every few
    // thousand results and may throw to stop: the line is then as exact,
    // StepsMade() steps on.
    std::int64_t Advance(std::int64_t steps, const std::stop_token& stop = {}, std::int64_t work = -1,
                         const std::function<void()>& working = {});
    std::int64_t StepsMade() const { return made_; }
    // Why the last Advance made fewer steps than asked.
    enum class Stopped { No, Asked, Work, Memory };
    Stopped LastStop() const { return lastStop_; }

    int Rule() const { return rule_; }
    bool Background() const { return background_; }
    bool Cell(std::int64_t x) const;
    // Cells x from `first` to first + count - 1 packed into `words` (at
    // least (count + 63) / 64 of them, overwritten).
    void Cells(std::int64_t first, std::int64_t count, std::uint64_t* words) const;
    // The cells that differ from the background.
    WholeLine Measures() const;

    // The store: nodes held, the memory they take, its bound, and the
    // collections made so far; nodes made by the last Advance.
    std::size_t Nodes() const { return nodes_.size(); }
    std::uint64_t StoreBytes() const;
    std::uint64_t StoreBound() const { return maxNodes_ * BytesPerNode(); }
    int Collections() const { return collections_; }
    std::int64_t WorkDone() const { return work_; }

private:
    struct Node {
        std::uint32_t a, b;  // children; a leaf's low and high 32 cells
        std::uint32_t full = 0;
        std::uint32_t part = 0;
        std::uint64_t population = 0;  // live cells, modulo 2^64
        std::uint8_t level = 0;
        std::uint8_t partSteps = 0;  // part's generations are 2^partSteps
    };
    static constexpr int LeafLevel = 6;

    std::uint32_t Leaf(std::uint64_t cells);
    std::uint32_t Join(std::uint32_t a, std::uint32_t b);
    std::uint32_t Make(int level, std::uint32_t a, std::uint32_t b, std::uint64_t population);
    std::uint32_t Uniform(bool live, int level);
    std::uint64_t LeafCells(std::uint32_t leaf) const;
    // The middle half of a node, 2^j generations on (j <= level - 2).
    std::uint32_t Step(std::uint32_t node, int j);
    std::uint32_t Full(std::uint32_t node);
    std::uint32_t Part(std::uint32_t node, int j);
    std::uint32_t StepWords(std::uint32_t node, int steps);
    void Gather(std::uint32_t node, std::uint64_t* words, int& count) const;
    // `node`, whose first cell is at `at`, with the cells SetCells gives.
    std::uint32_t WithCells(std::uint32_t node, __int128 at, std::int64_t first, std::int64_t count,
                            const std::uint64_t* words);

    // One pass of 2^j generations; false when the store or the work ran out
    // or a stop was asked for, the line as it was.
    bool Pass(int j, const std::stop_token& stop);
    void Shrink();
    void Expand();
    void Collect();
    void Grow();
    void Spend(const std::stop_token* stop);

    int rule_;
    std::array<std::uint64_t, 8> masks_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> table_;
    std::uint64_t maxNodes_;
    std::array<std::array<std::uint32_t, 80>, 2> uniform_{};
    std::uint32_t root_ = 0;
    __int128 origin_ = 0;  // the position of the root's first cell
    bool background_ = false;
    int collections_ = 0;
    std::int64_t work_ = 0;
    std::int64_t workBound_ = -1;
    const std::stop_token* stop_ = nullptr;
    const std::function<void()>* working_ = nullptr;
    std::int64_t made_ = 0;
    Stopped lastStop_ = Stopped::No;
};

}  // namespace brindle
