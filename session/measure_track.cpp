#include "session/measure_track.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "core/rule_facts.h"

namespace brindle {

namespace {
int WordsFor(int width) { return (width + 63) / 64; }
}  // namespace

void MeasureTrack::SetRecording(bool on) {
    recording_ = on;
    if (!on) points_.clear();
}

void MeasureTrack::SetFlip(std::optional<int> column, const Automaton& automaton) {
    flip_ = column;
    Restart(automaton);
}

std::vector<MeasurePoint> MeasureTrack::TakePoints() { return std::exchange(points_, {}); }

void MeasureTrack::PackRow(const Automaton& automaton, int row) {
    row_.assign(static_cast<std::size_t>(WordsFor(automaton.cellsWide)), 0);
    for (int x = 0; x < automaton.cellsWide; ++x)
        if (automaton.Cell(x, row) == LiveColor) row_[static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (x % 64);
}

bool MeasureTrack::Needed(const Automaton& automaton) const {
    // With open edges there is no cycle to search: a row nobody looks at
    // is not packed.
    return recording_ || flipped_ || automaton.edges != Edges::Open;
}

void MeasureTrack::PackCurrentRow(const Automaton& automaton) {
    if (!Needed(automaton)) return;
    PackRow(automaton, automaton.CurrentRow());
    if (automaton.edges == Edges::Open) return;
    if (ring_.Width() != automaton.cellsWide || ring_.EdgesKind() != automaton.edges)
        ring_ = BitRing(automaton.cellsWide, automaton.edges);
    ring_.SetWords(row_);
}

// Reading a row back from the grid costs a cache line a cell, so the ring
// steps beside the automaton instead. A grid of one row steps in place, as
// no ring does, and open edges have the line outside to reckon with: both
// are read back.
void MeasureTrack::StepCurrentRow(const Automaton& automaton, int rule) {
    if (automaton.edges == Edges::Open || automaton.cellsHigh == 1) return PackCurrentRow(automaton);
    ring_.Step(rule);
    row_.assign(ring_.Words().begin(), ring_.Words().end());
}

// The cells beyond the ends are the edges': for open edges those of the
// unbounded line the automaton steps (dead before its first step).
void MeasureTrack::Measure(const Automaton& automaton, bool record) {
    if (!Needed(automaton)) return;
    const int width = automaton.cellsWide;
    bool left = false, right = false;
    if (automaton.edges == Edges::Open) {
        if (const auto& line = automaton.OpenLine()) {
            left = line->LeftNeighbour();
            right = line->RightNeighbour();
        }
    } else {
        left = ring_.LeftNeighbour();
        right = ring_.RightNeighbour();
    }
    if (flipped_) KeepDifference(automaton);
    if (!recording_ || !record) return;
    const RowMeasures measures = MeasureRow(row_, width, left, right);
    points_.push_back({automaton.generation, measures.live, measures.density, measures.entropy, difference_});
}

void MeasureTrack::KeepDifference(const Automaton& automaton) {
    const std::vector<std::uint64_t>& other = flipped_->Words();
    const std::size_t at = static_cast<std::size_t>(automaton.CurrentRow()) * static_cast<std::size_t>(wordsPerRow_);
    int count = 0;
    for (int k = 0; k < wordsPerRow_; ++k) {
        const std::uint64_t differs = row_[static_cast<std::size_t>(k)] ^ other[static_cast<std::size_t>(k)];
        differenceRows_[at + static_cast<std::size_t>(k)] = differs;
        count += std::popcount(differs);
    }
    difference_ = count;
}

void MeasureTrack::Restart(const Automaton& automaton) {
    if (automaton.generation == 0) points_.clear();
    cycle_.reset();
    watch_.End();
    watchedRule_ = -1;
    difference_.reset();
    if (flip_) {
        ReplayFlipped(automaton);
    } else {
        flipped_.reset();
        differenceRows_.clear();
    }
    width_ = automaton.cellsWide;
    height_ = automaton.cellsHigh;
    PackCurrentRow(automaton);
    Measure(automaton);
    lastGeneration_ = automaton.generation;
    BeginWatch(automaton);
}

void MeasureTrack::Edited(const Automaton& automaton) {
    PackCurrentRow(automaton);
    Measure(automaton);
    BeginWatch(automaton);
}

// The search starts from the current row, under the rule the next steps
// use; open edges have none.
void MeasureTrack::BeginWatch(const Automaton& automaton) {
    cycle_.reset();
    watchedEdges_ = automaton.edges;
    watchedRule_ = RuleFromFlags(automaton.ruleFlags);
    if (automaton.edges == Edges::Open)
        watch_.End();
    else
        watch_.Begin(row_, automaton.cellsWide, automaton.edges, watchedRule_, automaton.generation);
}

// The flipped run from the first row to the current generation, its
// difference kept for every generation the grid still holds.
void MeasureTrack::ReplayFlipped(const Automaton& automaton) {
    const int width = automaton.cellsWide;
    wordsPerRow_ = WordsFor(width);
    rows_ = automaton.cellsHigh;
    differenceRows_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(wordsPerRow_), 0);
    std::vector<std::uint8_t> cells = FirstRowCells(automaton.firstRow, width);
    if (automaton.firstRow.mode == FirstRow::Mode::SingleCell) {
        std::fill(cells.begin(), cells.end(), 0);
        if (automaton.seedColumn >= 0 && automaton.seedColumn < width)
            cells[static_cast<std::size_t>(automaton.seedColumn)] = 1;
    }
    const int column = std::clamp(*flip_, 0, width - 1);
    cells[static_cast<std::size_t>(column)] ^= 1;
    flipped_.emplace(width, automaton.edges);
    flipped_->SetCells(cells);
    const int rule = RuleFromFlags(automaton.ruleFlags);
    const std::int64_t oldestKept = automaton.generation - (rows_ - 1);
    for (std::int64_t g = 0; g < automaton.generation; ++g) {
        if (g >= oldestKept) {
            PackRow(automaton, automaton.WrapRow(g));
            const std::vector<std::uint64_t>& other = flipped_->Words();
            const std::size_t at =
                static_cast<std::size_t>(automaton.WrapRow(g)) * static_cast<std::size_t>(wordsPerRow_);
            for (int k = 0; k < wordsPerRow_; ++k)
                differenceRows_[at + static_cast<std::size_t>(k)] =
                    row_[static_cast<std::size_t>(k)] ^ other[static_cast<std::size_t>(k)];
        }
        flipped_->Step(rule);
    }
}

// A step that does not follow the last one seen (the grid resized or
// reset behind the track's back) restarts, as do other edges; another rule
// restarts the cycle's search.
void MeasureTrack::Stepped(const Automaton& automaton) {
    if (automaton.generation != lastGeneration_ + 1 || automaton.edges != watchedEdges_ ||
        width_ != automaton.cellsWide || height_ != automaton.cellsHigh ||
        (flipped_ && (flipped_->Width() != automaton.cellsWide || flipped_->EdgesKind() != automaton.edges)))
        return Restart(automaton);
    lastGeneration_ = automaton.generation;
    const int rule = RuleFromFlags(automaton.ruleFlags);
    if (flipped_) flipped_->Step(rule);
    previous_.swap(row_);
    StepCurrentRow(automaton, rule);
    Measure(automaton);
    if (automaton.edges == Edges::Open) return;
    if (rule != watchedRule_) {
        // The step just made was the new rule's first: the search starts
        // from the row before it.
        cycle_.reset();
        watchedRule_ = rule;
        watch_.Begin(previous_, automaton.cellsWide, automaton.edges, rule, automaton.generation - 1);
    }
    if (!cycle_ && watch_.Watching()) cycle_ = watch_.See(row_);
}

void MeasureTrack::JumpStarts(const BitRing& line, int rule, std::int64_t generation) {
    if (line.EdgesKind() == Edges::Open || (rule == watchedRule_ && watch_.Watching())) return;
    cycle_.reset();
    watchedRule_ = rule;
    watch_.Begin(line.Words(), line.Width(), line.EdgesKind(), rule, generation);
}

void MeasureTrack::SteppedPacked(const BitRing& line, int rule, std::int64_t generation) {
    if (Seeking()) cycle_ = watch_.See(line.Words());
    std::optional<int> difference;
    if (flipped_) {
        flipped_->Step(rule);
        if (recording_) difference = CountDifferences(line.Words(), flipped_->Words());
    }
    if (!recording_ || points_.size() >= MaxPendingPoints) return;
    const RowMeasures measures = MeasureRow(line);
    points_.push_back({generation, measures.live, measures.density, measures.entropy, difference});
}

// The rows the grid kept from before the jump are overwritten by the steps
// after it; until then they show no difference.
void MeasureTrack::Jumped(const Automaton& automaton) {
    std::fill(differenceRows_.begin(), differenceRows_.end(), 0);
    width_ = automaton.cellsWide;
    height_ = automaton.cellsHigh;
    PackCurrentRow(automaton);
    Measure(automaton, false);
    lastGeneration_ = automaton.generation;
}

const std::uint64_t* MeasureTrack::DifferenceRow(int y) const {
    if (!flipped_ || y < 0 || y >= rows_) return nullptr;
    return differenceRows_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_);
}

bool MeasureTrack::Differs(int x, int y) const {
    const std::uint64_t* row = DifferenceRow(y);
    return row != nullptr && x >= 0 && x < flipped_->Width() && PackedCell(row, x);
}

}  // namespace brindle
