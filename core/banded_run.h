#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bit_ring.h"
#include "core/thread_team.h"

namespace brindle {

// How a run of a row of `width` cells is shared out: the threads it runs on
// (at most one a band) and the bands of the row's words they step, the
// generations each block makes, and the memory all of that takes, known
// before the run starts.
struct BandedRunPlan {
    int width = 1;
    int threads = 1;
    // The bands the row is cut into, two a thread, taken by whichever
    // thread is free.
    int bands = 1;
    int blockGenerations = 64;
    // Whether a block keeps its rows (for Row), or hands them only to the
    // caller's sink, a band at a time.
    bool keepRows = true;
    // The rows a block keeps, the current row twice, each thread's band and
    // the cells around it twice, and the caller's `madeBytesPerRow` for each
    // row of a block.
    std::uint64_t bytes = 0;
};

// A plan for `threads` threads (at most one a band) whose
// blocks, of 64 to 1024 generations (a multiple of 64), keep at most 2 MB
// of rows (unless `keepRows` is false) and 2 MB of what the caller makes
// of them (`madeBytesPerRow` a row: a text line, a picture row), and are
// short enough beside the bands that the cells each band makes twice stay
// a quarter of its own; and no longer than the `generations` the run
// makes. Rows too wide for 64 of them in that room make blocks of fewer,
// down to one.
// The most a block keeps of what the caller makes of its rows: the bands'
// parts of it stay in their threads' caches from block to block.
inline constexpr std::uint64_t MadeRowsRoom = std::uint64_t{2} << 20;
// The bands are at least `narrowestBandWords` words wide: a band's step
// costs some tens of nanoseconds beside its words', so a narrower one
// gains nothing from another thread.
inline constexpr int NarrowestBandWords = 64;
BandedRunPlan PlanBandedRun(int width, int threads, std::int64_t generations, std::uint64_t madeBytesPerRow = 0,
                            bool keepRows = true, int narrowestBandWords = NarrowestBandWords);

// Why the plan cannot run in the memory available, with the figures; none
// when it fits or the memory available is not known.
std::optional<std::string> BandedRunRefusal(const BandedRunPlan& plan, std::optional<std::uint64_t> available);
std::optional<std::string> BandedRunRefusal(const BandedRunPlan& plan);

// The fewest cells (width x generations), and the narrowest row, a run is
// worth splitting over threads for unless threads are asked for: as
// measured on 8 cores of a shared machine, a PBM of rows up to 131072
// cells gained nothing from 8 threads, nor did one of fewer than some 2^28
// cells (starting them and sharing out the rows cost more than they
// gained).
inline constexpr std::int64_t ThreadedRunCells = std::int64_t{1} << 28;
inline constexpr int ThreadedRowCells = 1 << 18;
// The threads a run of `generations` rows of `width` cells is made on:
// those `asked` for (above 0), else every core (DefaultThreads) for a run
// of ThreadedRunCells or more on rows of ThreadedRowCells or more, and one
// for a smaller one; a PlanBandedRun then takes at most one a band.
int RunThreads(int width, std::int64_t generations, int asked);

// A run of a row (any edges but open) stepped a block of generations at a
// time on a team of threads, each band of the row's words stepped the
// whole block through by one thread, from the cells it needs around it
// (as many on each side as the block has generations: a ring's from the
// other end, however often it goes round); at the row's ends the edges
// apply at each step, as BitRing::Step applies them. The threads meet once
// a block, not once a generation. Every row is exactly BitRing's.
class BandedRun {
public:
    BandedRun(const BitRing& start, int rule, const BandedRunPlan& plan);

    int Width() const { return plan_.width; }
    int Threads() const { return team_.Size(); }
    int BlockGenerations() const { return plan_.blockGenerations; }
    std::size_t WordsPerRow() const { return words_; }
    int Bands() const { return static_cast<int>(bands_.size()); }

    // Told of each row of a block as a band makes it, on the band's thread:
    // the band, row k of the block, and the band's words of it, the row's words
    // firstWord .. endWord - 1 at `words` (the bits past the row's last
    // cell 0), with the cells beside them that a step reads: `before` left
    // of the band's first cell, `after` right of its last (at the row's
    // ends, as the edges give them).
    struct BandRow {
        int band;  // 0 .. Bands() - 1, left to right
        int k;
        std::size_t firstWord, endWord;
        const std::uint64_t* words;
        bool before, after;
    };
    using BandSink = std::function<void(const BandRow& row)>;
    // The next `generations` generations (1 to BlockGenerations()): row k
    // of the block, 0 first, is the generation k + 1 after the current
    // one, which the block's last row then is.
    void StepBlock(int generations, const BandSink& sink = {});
    // Row k of the last block, packed as BitRing::Words packs it (the bits
    // past the last cell 0).
    const std::uint64_t* Row(int k) const { return rows_ + static_cast<std::size_t>(k) * words_; }
    // The current row as a ring with the start's edges.
    BitRing Line() const;

    // Calls make(first, end) on the team's threads for rows first .. end-1
    // of the last block's `rows`, ranges in order and together all of
    // them, each range on one thread.
    void ForRowRanges(int rows, const std::function<void(int first, int end)>& make);

private:
    struct alignas(64) Band {
        std::size_t firstWord = 0;
        std::size_t endWord = 0;
        // The band's cells and those around it: local cell 0 is the row's
        // cell firstWord * 64 - left; `left` a multiple of 64.
        int left = 0;
        int cells = 0;
        bool leftIsEnd = false;   // local cell 0 is the row's first
        bool rightIsEnd = false;  // local cell `cells` - 1 is the row's last
        // The band's two rows, each on whole cache lines of its own, in
        // `room`, made on the thread that first steps the band.
        std::vector<std::uint64_t> room;
        std::uint64_t* now = nullptr;
        std::uint64_t* next = nullptr;
    };
    void StepBand(int index, int generations, const BandSink& sink);

    BandedRunPlan plan_;
    Edges edges_;
    int rule_;
    std::size_t words_;
    std::vector<Band> bands_;
    std::vector<std::uint64_t> rowsRoom_;
    std::uint64_t* rows_ = nullptr;  // in rowsRoom_, from a cache line's start
    // The current row, and the one the block being made ends on.
    std::vector<std::uint64_t> current_;
    std::vector<std::uint64_t> ending_;
    ThreadTeam team_;
};

}  // namespace brindle
