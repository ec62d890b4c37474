#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/edges.h"
#include "core/owed_outside.h"

namespace brindle {

// Cell x of cells packed 64 to a word, cell x in bit x % 64 of word x / 64.
inline bool PackedCell(const std::uint64_t* words, int x) {
    return (words[static_cast<std::size_t>(x) / 64] >> (x % 64)) & 1u;
}
inline bool PackedCell(const std::vector<std::uint64_t>& words, int x) { return PackedCell(words.data(), x); }
inline void SetPackedCell(std::uint64_t* words, int x, bool live) {
    const std::uint64_t bit = std::uint64_t{1} << (x % 64);
    std::uint64_t& word = words[static_cast<std::size_t>(x) / 64];
    word = live ? word | bit : word & ~bit;
}

// A row of live and dead cells packed 64 to a machine word, stepped a word
// at a time: the fast engine for everything that needs only live or dead
// (the renderer, the atlas). It steps exactly as Automaton steps its rows,
// with the same edges (proved so by the tests).
//
// With open edges the row is the middle of an unbounded line: the words
// hold the cells left of column 0 that differ from the line's far
// background, the row, and those right of it; the background beyond is one
// state for the whole line.
class BitRing {
public:
    explicit BitRing(int width, Edges edges = Edges::Ring);
    // An open line from its kept cells: `left` cells left of column 0, the
    // row, `right` cells right of it, packed as Words() packs them, and
    // the background beyond; with `steps` to be looked at, as LookAhead
    // takes them.
    BitRing(int width, const std::vector<std::uint64_t>& line, int left, int right, bool background,
            std::int64_t steps);
    // Copies take the line's cells, not the room its steps work in; a copy
    // into a line of less room makes some to spare, as lines kept of a
    // growing open line grow again at the next copy.
    BitRing(const BitRing& other);
    BitRing& operator=(const BitRing& other);
    BitRing(BitRing&&) noexcept = default;
    BitRing& operator=(BitRing&&) noexcept = default;

    int Width() const { return width_; }
    bool Cell(int x) const { return PackedCell(words_, left_ + x); }
    void SetCell(int x, bool live);
    // Cells from 0 and 1 values, one per cell; with open edges the line
    // outside is dead again.
    void SetCells(const std::vector<std::uint8_t>& cells);
    // The row's cells, cell x in bit x % 64 of word x / 64; the bits past
    // the last cell are 0.
    const std::vector<std::uint64_t>& Words() const { return left_ == 0 && right_ == 0 ? words_ : RowOfOpenLine(); }
    // The row from cells packed as Words() packs them, at least as many
    // words as the row needs (bits past the last cell ignored); with open
    // edges the line outside is dead again.
    void SetWords(const std::vector<std::uint64_t>& words);
    // The row's cells from cells packed as Words() packs them (bits past
    // the last cell ignored); with open edges the line outside stays.
    void SetRowWords(const std::uint64_t* row);
    Edges EdgesKind() const { return edges_; }
    // The cells the next step reads left of column 0 and right of column
    // W-1, as the edges give them. With open edges, those of the unbounded
    // line, within the steps LookAhead allows.
    bool LeftNeighbour() const;
    bool RightNeighbour() const;

    // The next generation under rule (0..255, bit k the next state of the
    // pattern k = 4 * left + 2 * centre + right).
    void Step(int rule);
    // How many more steps anyone will look at. Open edges then keep only
    // the outside cells near enough to reach the row within them: a
    // picture of N generations computes less of the unbounded line, and
    // the line is not the unbounded one's after them. -1: every step.
    void LookAhead(std::int64_t steps);
    // How many more steps are likely to be looked at, the line staying
    // exact whatever follows. Open edges then make only the cells that
    // can reach the row and its neighbours within them, noting what each
    // step needs to make the others later; a step past them makes those
    // first (as many steps of the line outside as were deferred).
    void DeferOutside(std::int64_t steps);
    // Deferring, the steps of the outside still to be made when the line
    // next steps past its look-ahead or looks ahead anew, a band's words
    // each (0 otherwise); and up to `steps` of them made now, so that a
    // long deferral can be made a part at a time, a stop looked for in
    // between. The line is exact whichever part is made.
    std::int64_t OutsideStepsOwed() const { return owed_ ? static_cast<std::int64_t>(owed_->StepsOwed()) : 0; }
    void MakeOutsideSteps(std::int64_t steps);
    // Whether the next step makes the outside it deferred.
    bool MakesOutsideAtNextStep() const { return owed_.has_value() && stepsLeft_ == 0; }
    // Open edges: the cells kept left and right of the row, the whole line
    // kept (the first of them cell 0, then the row, then those right of
    // it), and the state of every cell beyond.
    int OutsideLeft() const { return left_; }
    int OutsideRight() const { return right_; }
    const std::vector<std::uint64_t>& LineWords() const { return words_; }
    bool Background() const { return background_; }
    // The steps LookAhead or DeferOutside were last told of, less those
    // made since (-1: every step); whether the line defers its outside.
    std::int64_t StepsLookedAhead() const { return stepsLeft_; }
    bool DefersOutside() const { return owed_.has_value(); }
    // The memory the line's cells take.
    std::size_t Bytes() const {
        return (words_.capacity() + next_.capacity() + shown_.capacity()) * sizeof(std::uint64_t) +
               (owed_ ? owed_->Bytes() : 0);
    }

private:
    void SetBit(int bit, bool live);
    // Steps the first `bits` bits of words_ with these neighbours beyond
    // the first and the last.
    void StepLine(int rule, int bits, std::uint64_t before, std::uint64_t after);
    void StepOpen(int rule);
    // Open edges: cell x of the unbounded line, x < 0 left of the row and
    // x >= W right of it, as far as the line keeps it.
    bool OpenCell(std::int64_t x) const;
    // How many cells the look-ahead keeps on each side of the row: those
    // that can reach it (and, deferring, its neighbours) in the steps left.
    std::int64_t Reach() const;
    // The deferred cells made and put back in the line.
    void Settle();
    void TrimEnds();
    // Open edges with cells kept outside the row: the row's own, in shown_.
    const std::vector<std::uint64_t>& RowOfOpenLine() const;

    int width_;
    Edges edges_;
    std::vector<std::uint64_t> words_;
    std::vector<std::uint64_t> next_;
    // Open edges: the cells kept left and right of the row, and the state
    // of every cell beyond them.
    int left_ = 0;
    int right_ = 0;
    bool background_ = false;
    std::int64_t stepsLeft_ = -1;  // none: every step may be looked at
    // With DeferOutside: what the cells beyond the reach need.
    std::optional<OwedOutside> owed_;
    mutable std::vector<std::uint64_t> shown_;
};

}  // namespace brindle
