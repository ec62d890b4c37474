#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/automaton.h"
#include "session/measure_track.h"

namespace brindle {

// What the last steps and paint strokes overwrote, so that each can be
// undone exactly: a step overwrites the oldest row of the grid's circular
// history, a stroke paints cells of the current row. Each is kept as the
// row it changed, as it was, with the generation, the view's offsets and
// the open line from before; at most H of them (the grid's rows), the
// oldest dropped first.
//
// Open lines grow with a run, a copy each step would pass the picture's own
// size within a few thousand generations: only some steps keep the line,
// spaced so that the copies stay within OpenLineBudget() (and at least two
// fit), and a step back to one without steps on from the nearest earlier
// copy again, by the rules the steps used. A stroke keeps its line, and so
// does the step after it, which reads the painted row.
//
// Not thread-safe: kept and called by the session's owner.
class StepHistory {
public:
    // The bytes of open lines (and flipped runs) kept: four times the
    // grid's, or for the first and the newest copy alone, whichever is
    // more.
    std::size_t OpenLineBudget() const { return budget_; }
    // The memory every entry holds.
    std::size_t Bytes() const;

    void Clear();
    // Cleared, with a slot for each of the grid's rows made ready now, so
    // that a run allocates nothing, its first H steps included.
    void Prepare(const Automaton& automaton);
    bool Empty() const { return count_ == 0; }
    std::size_t Size() const { return count_; }

    // Where a step keeps what it overwrites: the row
    // (ComputeNextGeneration's `overwritten`) and the difference run.
    struct StepSlot {
        Automaton::KeptRow* row;
        FlippedBeforeStep& flipped;
    };
    // Before automaton steps: makes an entry for the step.
    StepSlot BeforeStep(const Automaton& automaton);
    // Before a stroke paints the current row; the stroke is kept at
    // EndStroke if it changed a cell.
    void BeginStroke(const Automaton& automaton);
    void EndStroke(const Automaton& automaton);

    // What Undo undid: a step, with the difference run from before it, or
    // a stroke.
    struct Undone {
        const FlippedBeforeStep* step;  // null for a stroke
    };
    // The last step or stroke undone: its row, the generation and the open
    // line as they were. None when nothing is kept.
    std::optional<Undone> Undo(Automaton& automaton);

private:
    struct Entry {
        int row = 0;
        // A step's row, as the step found it.
        Automaton::KeptRow kept;
        // A stroke's row: every column of the grid.
        std::vector<ColorValue> cells;
        std::int64_t generation = 0;
        std::optional<BitRing> openLine;
        // The automaton had an open line, which is not kept: it is the
        // line of the nearest earlier entry that kept one, stepped on.
        bool lineLeftOut = false;
        int rule = 0;  // a step's
        bool stroke = false;
        FlippedBeforeStep flipped;
        std::size_t lineBytes = 0;  // as counted in openLineBytes_
    };
    // The entry's all but its cells, the line kept when `keepLine`.
    static void Describe(Entry& entry, const Automaton& automaton, int row, bool keepLine = true);
    static std::size_t OpenLineBytes(const Entry& entry);
    // Whether the next step's entry keeps the automaton's open line.
    bool KeepsLine(const Automaton& automaton) const;
    // The newest entry's line bytes counted again (its flipped run is
    // kept after the entry is made).
    void CountNewest();
    // The open line before the step of the entry `k` places after the
    // oldest, which left it out: the nearest earlier one's stepped on;
    // none when that one was dropped.
    std::optional<BitRing> LineBefore(std::size_t k) const;
    // The entry's copies given up.
    void Forget(Entry& entry);
    // Where the newest line kept is, after entries were taken off the end.
    void FindNewestLine();
    // The slot a new entry goes into, the oldest given up when all H are
    // taken; kept by Keep.
    Entry& NextSlot(std::size_t limit);
    void Keep();
    void DropOldest();
    // The slot `k` places after the oldest, k <= H: a step's several
    // lookups without a division each.
    std::size_t SlotAt(std::size_t k) const {
        const std::size_t at = first_ + k;
        return at >= slots_.size() ? at - slots_.size() : at;
    }

    // A ring of H slots, the entries from first_ on, oldest first; the
    // slots' rows are reused, so that a run allocates nothing a step.
    std::vector<Entry> slots_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    std::size_t openLineBytes_ = 0;
    std::size_t budget_ = 0;
    // Entries since the newest that kept an open line, all leaving theirs
    // out; whether there is one to step on from (no entry without a line
    // since); a stroke kept since it.
    std::size_t sinceLine_ = 0;
    bool lineToStepOn_ = false;
    bool strokeSinceLine_ = false;
    std::optional<Entry> stroke_;
};

}  // namespace brindle
