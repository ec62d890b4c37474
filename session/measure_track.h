#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/automaton.h"
#include "core/measures.h"

namespace brindle {

// What the window measures of a run, generation by generation: live cells,
// density and entropy (core/measures.h), the difference from the same run
// with one column of its first row flipped, and the run's cycle.
//
// The session tells it of every step (Stepped) and of every other change
// of the grid (Restart: a reset, a painted cell, a step back, a jump). The
// cycle is searched from the last restart on, under one rule and one kind
// of edges; another rule or other edges start the search again. The
// flipped run is replayed from the first row at each restart, and its
// difference from the grid's rows kept for the rows the grid holds, so
// that the picture can show it.
//
// Not thread-safe: kept and called by the session's owner.
class MeasureTrack {
public:
    // Points are kept for the window only while recording (the measures
    // panel is open): a run measures nothing it does not show.
    void SetRecording(bool on);
    bool Recording() const { return recording_; }
    // The first row's column to flip, or none for no difference run.
    void SetFlip(std::optional<int> column, const Automaton& automaton);
    std::optional<int> Flip() const { return flip_; }

    // After any change of the grid other than a step, the current row
    // measured anew; the points start again when the run is back at its
    // first row.
    void Restart(const Automaton& automaton);
    // After a step.
    void Stepped(const Automaton& automaton);
    // Before a far jump steps on from `line`, generation `generation`,
    // under `rule`: the cycle's search goes on through the jump, begun at
    // the line when it watches another rule.
    void JumpStarts(const BitRing& line, int rule, std::int64_t generation);
    // Whether a far jump has to tell of each generation it steps: the
    // panel records, the flipped run has to keep pace or the cycle is
    // still sought.
    bool FollowsEachStep() const { return recording_ || flipped_.has_value() || Seeking(); }
    // A generation a far jump stepped under `rule` as a packed line: the
    // flipped run steps with it, the cycle's search sees it, and while
    // recording the point is kept, up to MaxPendingPoints not yet taken.
    void SteppedPacked(const BitRing& line, int rule, std::int64_t generation);
    static constexpr std::size_t MaxPendingPoints = 2'000'000;
    // After a far jump landed on the automaton's current row, every
    // generation to it told by SteppedPacked: the cycle's search and the
    // flipped run go on from where the jump left them.
    void Jumped(const Automaton& automaton);
    // After cells of the current row were painted: the row measured again,
    // the cycle searched from it; the flipped run goes on as it was.
    void Edited(const Automaton& automaton);

    // The points measured since the last call, oldest first.
    std::vector<MeasurePoint> TakePoints();
    std::optional<Cycle> FoundCycle() const { return cycle_; }
    std::optional<int> Difference() const { return difference_; }
    // Which cells of grid row y differ from the flipped run's, packed 64 a
    // word; null without a flipped run or beyond the rows the run writes.
    const std::uint64_t* DifferenceRow(int y) const;
    // Whether cell (x, y) of the grid differs from the flipped run's.
    bool Differs(int x, int y) const;

private:
    // Whether the current row is wanted at all.
    bool Needed(const Automaton& automaton) const;
    // The current row into row_ (and ring_ unless open): from the grid
    // after any change but a step, and stepped on after a step.
    void PackCurrentRow(const Automaton& automaton);
    void StepCurrentRow(const Automaton& automaton, int rule);
    // Keeps the current row's difference; a point too when `record` and
    // recording.
    void Measure(const Automaton& automaton, bool record = true);
    void BeginWatch(const Automaton& automaton);
    bool Seeking() const { return !cycle_ && watch_.Watching(); }
    void PackRow(const Automaton& automaton, int row);
    void ReplayFlipped(const Automaton& automaton);
    void KeepDifference(const Automaton& automaton);

    bool recording_ = false;
    std::optional<int> flip_;
    std::vector<MeasurePoint> points_;
    std::vector<std::uint64_t> row_;
    std::vector<std::uint64_t> previous_;  // the row before the last step
    BitRing ring_{1};                      // the current row as a ring, unless open

    CycleWatch watch_;
    int watchedRule_ = -1;
    Edges watchedEdges_ = Edges::Ring;
    std::int64_t lastGeneration_ = -1;
    int width_ = 0;
    int height_ = 0;
    std::optional<Cycle> cycle_;

    std::optional<BitRing> flipped_;
    std::optional<int> difference_;
    // The difference of each grid row from the flipped run, packed a row
    // at a time like the grid's rows: row y at words y * wordsPerRow_.
    std::vector<std::uint64_t> differenceRows_;
    int wordsPerRow_ = 0;
    int rows_ = 0;
};

}  // namespace brindle
