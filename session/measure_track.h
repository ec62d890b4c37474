#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/automaton.h"
#include "core/line_engine.h"
#include "core/line_measures.h"
#include "core/measures.h"
#include "core/recipe.h"
#include "session/measure_fold.h"

namespace brindle {

// The flipped run as a step found it, and the difference of the grid row the
// step overwrites: kept beside that row by the step history, so that a step
// back puts both back without replaying anything.
struct FlippedBeforeStep {
    std::optional<BitRing> flipped;
    std::vector<std::uint64_t> overwrittenDifference;
};

// What the status line shows of a run's measures.
struct RunFindings {
    std::optional<Cycle> cycle;
    // How many steps the current row is before the cycle: 0 on it.
    std::int64_t stepsToCycle = 0;
    std::optional<int> difference;
    bool garden = false;  // whether the current row is a Garden of Eden
    // Open edges, where it is known: the whole unbounded line's cells unlike
    // its background.
    std::optional<WholeLine> wholeLine;
    bool operator==(const RunFindings&) const = default;
};

// What the window measures of a run, generation by generation: live cells,
// density and entropy (core/measures.h), the difference from the same run
// with one cell flipped, and the run's cycle. Every generation is measured,
// whether anyone shows it or not; a far jump measures the generations it
// passes up to MeasuredJumpGenerations, and none beyond.
//
// The session tells it what happened to the grid, each kind by its own
// call: a step, a reset, cells painted, a step back, a far jump. The cycle
// is searched from the last change that was not a step, under one rule
// and one kind of edges; another rule or other edges start the search
// again. The flipped run steps beside the grid's run and is never
// replayed: its difference from the grid's rows is kept for the rows the
// grid holds, so that the picture can show it.
//
// Not thread-safe: kept and called by the session's owner.
class MeasureTrack : public RunObserver {
public:
    static constexpr std::int64_t MeasuredJumpGenerations = 2'000'000;
    // Room kept for the points of a display frame or two (a full-speed
    // run measures some hundred thousand generations a frame), made when
    // the track is; more room, made while the window's thread was late, is
    // given back once its points are taken, so that it never adds up.
    static constexpr std::size_t PointsAFrame = 1 << 18;
    // Every generation measured is handed on folded (MeasureFold), a few
    // dozen folds a frame, for the chart; the first ones from a reset
    // (generation 0) as points too, as many as the measures' export keeps.
    static constexpr std::int64_t ExactPoints = 2'000'000;
    static constexpr std::size_t FoldsAFrame = 1 << 12;
    // Beyond these, generations nobody takes are left out.
    static constexpr std::size_t MaxPendingFolds = 1 << 16;

    MeasureTrack() {
        points_.reserve(PointsAFrame);
        folds_.reserve(FoldsAFrame);
    }

    // Flips `column` of the current row from now on, or ends the
    // difference run; the cycle found stays what it was.
    void SetFlip(std::optional<int> column, const Automaton& automaton);
    // The flip's cells with `column` added, or taken out when it is one of
    // them, flipped from now on; no flip once none is left.
    void AddFlipColumn(int column, const Automaton& automaton);
    // A recipe's flip: made now when the run is at its generation, otherwise
    // when the run reaches it (after a reset, or on the way of a jump). Its
    // random cells are drawn from the seed of the automaton's first row,
    // and again at each reset.
    void SetFlipAt(const FlipAt& flip, const Automaton& automaton);
    std::optional<FlipAt> Flip() const { return flip_; }

    // A reset: the run from its first row, every point forgotten. A flip
    // made at generation 0 flips the first row again; one made later is
    // made again when the run reaches its generation.
    void Reset(const Automaton& automaton);
    // After any other change of the grid than those named here (a resize,
    // the catalogue's run): measured anew from the current row.
    void Restart(const Automaton& automaton);
    // After a step.
    void Stepped(const Automaton& automaton);
    // Before a step: the flipped run and the difference the step is about
    // to overwrite, into `kept`.
    void KeepBeforeStep(const Automaton& automaton, FlippedBeforeStep& kept) const;
    // After a step was undone, with what KeepBeforeStep kept for it: the
    // flipped run as it was, the current generation measured again (its
    // point replaces those from it on), the cycle found kept (or, when the
    // search began after this generation or found nothing yet, sought
    // from it).
    void SteppedBack(const Automaton& automaton, const FlippedBeforeStep& kept);
    // Before a far jump: the flipped run (or the flip still to be made)
    // goes to the engine that makes the jump, and the cycle's search goes
    // on through it, begun at the engine's line when it watches another
    // rule.
    void JumpStarts(LineEngine& engine);
    // How a far jump's generations are followed: each one, none crossed,
    // while the cycle is sought; each one while its points are measured
    // (up to MeasuredJumpGenerations); none after.
    Following Follows(std::int64_t generation) const override;
    // A generation a far jump stepped: the cycle's search sees it, and its
    // point is kept up to MaxPendingPoints not yet taken.
    void Stepped(const LineEngine& engine) override;
    // Room beyond a jump's points for the screenful the grid steps after
    // it, and for a run whose points nobody takes.
    static constexpr std::size_t MaxPendingPoints = MeasuredJumpGenerations + (std::size_t{1} << 20);
    // The open flipped run's deferred outside, as the automaton's open
    // line's (Automaton::OpenLineOutsideOwed, MakeOpenLineOutside).
    std::int64_t FlippedOutsideOwed(bool any) const {
        return flipped_ && (any || flipped_->MakesOutsideAtNextStep()) ? flipped_->OutsideStepsOwed() : 0;
    }
    void MakeFlippedOutside(std::int64_t steps) {
        if (flipped_) flipped_->MakeOutsideSteps(steps);
    }
    // The flipped run's line, once the flip is made; and another for it,
    // the same line's cells far out (FarLine::Extended).
    const BitRing* FlippedLine() const { return flipped_ ? &*flipped_ : nullptr; }
    void ExtendFlippedLine(BitRing line) {
        if (flipped_) flipped_ = std::move(line);
    }
    // After a far jump landed on the automaton's current row: the cycle's
    // search goes on from where the jump left it, the flipped run from the
    // engine's twin.
    void Jumped(const Automaton& automaton, std::optional<BitRing> twin);
    // After cells of the current row were painted (or a stroke undone): the
    // row measured again, the cycle searched from it; the flipped run goes
    // on as it was.
    void Edited(const Automaton& automaton);
    // After the rule was edited without a step: the cycle and the
    // difference found belong to the run under the old rule; both are
    // found again from the next step.
    void RuleEdited();

    // The points measured since the last call, oldest first.
    std::vector<MeasurePoint> TakePoints();
    // As TakePoints, appended to `into`; the track's own buffer keeps its
    // room, so that a run allocates nothing for its points.
    void TakePointsInto(std::vector<MeasurePoint>& into);
    // The folds of the generations measured since the last call (those of
    // the points among them), oldest first, appended to `into`.
    void TakeFoldsInto(std::vector<MeasureFold>& into);
    std::optional<Cycle> FoundCycle() const { return cycle_; }
    // How many steps the current row is before the cycle found: 0 on it,
    // or with none found.
    std::int64_t StepsToCycle() const {
        return cycle_ && lastGeneration_ < cycle_->transient ? cycle_->transient - lastGeneration_ : 0;
    }
    std::optional<int> Difference() const { return difference_; }
    // The current row, packed 64 cells a word: only LiveColor live.
    const std::vector<std::uint64_t>& CurrentRowWords() const { return row_; }
    // Which cells of grid row y differ from the flipped run's, packed 64 a
    // word; null without a flip or beyond the rows the run writes.
    const std::uint64_t* DifferenceRow(int y) const;
    // Whether cell (x, y) of the grid differs from the flipped run's.
    bool Differs(int x, int y) const;

private:
    // No points left, and no more room than a frame's.
    void EmptyPoints();
    // Whether a generation measured now would be kept.
    bool Records() const {
        return (exactLeft_ == 0 || points_.size() < MaxPendingPoints) && folds_.size() < MaxPendingFolds;
    }
    // A generation's measures into the folds, and as a point while points
    // are handed on.
    void Record(const MeasurePoint& point);
    // The current row into row_.
    void PackCurrentRow(const Automaton& automaton);
    // Keeps the current row's difference; a point too when `record`.
    void Measure(const Automaton& automaton, bool record = true);
    void BeginWatch(const Automaton& automaton);
    bool Seeking() const { return !cycle_ && watch_.Watching(); }
    bool FlipPending() const { return flip_.has_value() && !flipped_.has_value(); }
    // The run's current row as a line to step: a ring of the row, or with
    // open edges the automaton's line, its row's cells as they are now
    // (painted ones included).
    BitRing CurrentLine(const Automaton& automaton) const;
    // The flipped run begins at `line`, the flip's cells flipped.
    void StartFlipped(BitRing line);
    // A flip of these cells made now.
    void SetFlipColumns(std::vector<int> columns, const Automaton& automaton);
    // The flip's cells in a run of the automaton's width and first row.
    void ResolveFlipColumns(const Automaton& automaton);
    // The difference rows sized for the grid, every row the same as the
    // run's.
    void ClearDifferenceRows(const Automaton& automaton);
    void KeepDifference(const Automaton& automaton);

    std::optional<FlipAt> flip_;
    std::vector<int> flipColumns_;  // the cells it flips
    std::vector<MeasurePoint> points_;
    std::vector<MeasureFold> folds_;
    std::int64_t exactLeft_ = ExactPoints;  // points still handed on as such
    std::vector<std::uint64_t> row_;
    std::vector<std::uint64_t> previous_;  // the row before the last step
    EntropyTerms terms_;                   // for the row's width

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
