/*
 * Follows an automaton from generation to generation: it measures the current row, searches for a
 * cycle and, in a difference run, steps a flipped line beside it and stores where the two differ
 * for each grid row. Stepped drives this after an ordinary step and turns to Restart when the step
 * does not fit what was seen before. The results collect as points and folds until the Take
 * methods fetch them. A long jump runs in a LineEngine instead: JumpStarts hands the flipped line
 * over and Jumped takes it back.
 */
#include "session/measure_track.h"

#include <algorithm>
#include <utility>

#include "core/rule_facts.h"

namespace brindle {

namespace {
// Rounds up to whole 64-bit words: 64 cells need one word, 65 need two.
int WordsFor(int width) { return (width + 63) / 64; }
}  // namespace

std::vector<MeasurePoint> MeasureTrack::TakePoints() {
    std::vector<MeasurePoint> taken(points_.begin(), points_.end());
    EmptyPoints();
    return taken;
}

void MeasureTrack::TakePointsInto(std::vector<MeasurePoint>& into) {
    into.insert(into.end(), points_.begin(), points_.end());
    EmptyPoints();
}

void MeasureTrack::TakeFoldsInto(std::vector<MeasureFold>& into) {
    into.insert(into.end(), folds_.begin(), folds_.end());
    folds_.clear();
    if (folds_.capacity() <= FoldsAFrame) return;
    folds_ = {};
    folds_.reserve(FoldsAFrame);
}

// Generation 0 begins a new run: it renews the allowance of exact points and drops folds not yet
// taken. Every point goes into the folds, but only the first ExactPoints of a run are also kept
// singly, generation 0 being one of them.
void MeasureTrack::Record(const MeasurePoint& point) {
    if (point.generation == 0) {
        exactLeft_ = ExactPoints;
        folds_.clear();
    }
    FoldInto(folds_, point);
    if (exactLeft_ > 0) {
        points_.push_back(point);
        --exactLeft_;
    }
}

// Room beyond a frame's (a jump's millions of points, a late window's
// frames) goes back to a frame's.
void MeasureTrack::EmptyPoints() {
    points_.clear();
    if (points_.capacity() <= PointsAFrame) return;
    points_ = {};
    points_.reserve(PointsAFrame);
}

// The automaton keeps its rows packed as the track reads them.
void MeasureTrack::PackCurrentRow(const Automaton& automaton) {
    const std::uint64_t* words = automaton.RowWords(automaton.CurrentRow());
    row_.assign(words, words + automaton.WordsPerRow());
}

// The cells beyond the ends are the edges': for open edges those of the
// unbounded line the automaton steps (dead before its first step).
void MeasureTrack::Measure(const Automaton& automaton, bool record) {
    bool left = false, right = false;
    if (automaton.EdgesKind() == Edges::Open) {
        if (const auto& line = automaton.OpenLine()) {
            left = line->LeftNeighbour();
            right = line->RightNeighbour();
        }
    } else {
        const CellsBeyond beyond =
            CellsBeyondEnds(automaton.EdgesKind(), PackedCell(row_, 0), PackedCell(row_, automaton.cellsWide - 1));
        left = beyond.left;
        right = beyond.right;
    }
    // Done before the recording test, because the difference rows are needed even when no point is
    // recorded, and because the point below carries difference_.
    KeepDifference(automaton);
    // Generation 0 is recorded even while recording is off, unless the caller passed `record` as
    // false.
    if (!record || (automaton.generation != 0 && !Records())) return;
    // The entropy terms depend on the width alone, so they are rebuilt only when it changes.
    if (terms_.Width() != automaton.cellsWide) terms_ = EntropyTerms(automaton.cellsWide);
    const RowMeasures measures = MeasureRow(row_, automaton.cellsWide, left, right, &terms_);
    Record({automaton.generation, measures.live, measures.density, measures.entropy, difference_});
}

// Before the flip's generation the current row is the flipped run's too:
// the difference is 0, as brindle-measure counts it.
void MeasureTrack::KeepDifference(const Automaton& automaton) {
    // With another grid height the row index would not fit the stored rows, so nothing is written
    // until they are sized again.
    if (!flip_ || rows_ != automaton.cellsHigh) return;
    const std::size_t at = static_cast<std::size_t>(automaton.CurrentRow()) * static_cast<std::size_t>(wordsPerRow_);
    if (!flipped_) {
        std::fill_n(differenceRows_.begin() + static_cast<std::ptrdiff_t>(at), wordsPerRow_, 0);
        difference_ = 0;
        return;
    }
    const std::vector<std::uint64_t>& other = flipped_->Words();
    // A set bit marks a cell in which the two runs differ: 1011 against 0011 leaves 1000.
    for (int k = 0; k < wordsPerRow_; ++k)
        differenceRows_[at + static_cast<std::size_t>(k)] =
            row_[static_cast<std::size_t>(k)] ^ other[static_cast<std::size_t>(k)];
    // Counted apart, with the processor's population count.
    difference_ = CountDifferences(row_, other);
}

// Sizes the stored rows to the grid and empties them. A grid 100 cells wide and 50 high takes two
// words a row, 100 words in all.
void MeasureTrack::ClearDifferenceRows(const Automaton& automaton) {
    wordsPerRow_ = WordsFor(automaton.cellsWide);
    rows_ = automaton.cellsHigh;
    differenceRows_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(wordsPerRow_), 0);
}

BitRing MeasureTrack::CurrentLine(const Automaton& automaton) const {
    if (automaton.EdgesKind() != Edges::Open) {
        BitRing ring(automaton.cellsWide, automaton.EdgesKind());
        ring.SetWords(row_);
        return ring;
    }
    const auto& open = automaton.OpenLine();
    // Copying the automaton's open line keeps the cells beyond the grid's ends, so the flipped run
    // starts in the same surroundings and differs only in the flipped cells. Without a line of
    // this width it starts from a fresh one.
    BitRing line = open && open->Width() == automaton.cellsWide ? *open : BitRing(automaton.cellsWide, Edges::Open);
    line.SetRowWords(row_.data());
    return line;
}

void MeasureTrack::StartFlipped(BitRing line) {
    // Each column is toggled, so one listed twice would be flipped back; ResolveFlipColumns
    // removes duplicates beforehand.
    for (const int column : flipColumns_) line.SetCell(column, !line.Cell(column));
    flipped_ = std::move(line);
}

// Random cells are drawn from the seed of the run's first row; columns
// beyond a narrower ring are taken onto its last one.
void MeasureTrack::ResolveFlipColumns(const Automaton& automaton) {
    flipColumns_ = FlipColumns(*flip_, automaton.cellsWide, automaton.firstRow);
    // The order of these steps matters: clamping can create duplicates, and unique removes only
    // neighbouring ones, hence the sort between. In a ring of 100 cells, columns 200, 5 and 150
    // become 99, 5 and 99, then 5 and 99.
    for (int& column : flipColumns_) column = std::clamp(column, 0, automaton.cellsWide - 1);
    std::sort(flipColumns_.begin(), flipColumns_.end());
    flipColumns_.erase(std::unique(flipColumns_.begin(), flipColumns_.end()), flipColumns_.end());
    // Named columns are kept as resolved, so one moved in by a narrow ring stays there when the
    // ring widens. Random cells are not written back, which lets a reset draw them again from its
    // own first row.
    if (flip_->randomCells == 0) flip_->columns = flipColumns_;
}

void MeasureTrack::SetFlip(std::optional<int> column, const Automaton& automaton) {
    flipped_.reset();
    difference_.reset();
    // No column ends the difference run. flipColumns_ keeps its old content, so it may be read
    // only while flip_ is set.
    if (!column) {
        flip_.reset();
        differenceRows_.clear();
        rows_ = 0;
        return;
    }
    SetFlipColumns({*column}, automaton);
}

// Toggles one column of the flip: a column already in it is taken out, another is added, and
// taking out the last one ends the difference run. Any change starts the flipped run anew from the
// current row, so differences grown so far are dropped.
void MeasureTrack::AddFlipColumn(int column, const Automaton& automaton) {
    std::vector<int> columns = flip_ ? flipColumns_ : std::vector<int>{};
    column = std::clamp(column, 0, automaton.cellsWide - 1);
    if (const auto at = std::find(columns.begin(), columns.end(), column); at != columns.end())
        columns.erase(at);
    else
        columns.push_back(column);
    if (columns.empty()) return SetFlip(std::nullopt, automaton);
    flipped_.reset();
    difference_.reset();
    SetFlipColumns(std::move(columns), automaton);
}

void MeasureTrack::SetFlipColumns(std::vector<int> columns, const Automaton& automaton) {
    std::sort(columns.begin(), columns.end());
    // The flip is dated to the current generation. The stored rows must be sized and the current
    // row packed before the flipped line starts, as Measure compares the two and writes into those
    // rows.
    flip_ = FlipAt{std::move(columns), 0, automaton.generation};
    ResolveFlipColumns(automaton);
    ClearDifferenceRows(automaton);
    PackCurrentRow(automaton);
    StartFlipped(CurrentLine(automaton));
    Measure(automaton);
}

void MeasureTrack::SetFlipAt(const FlipAt& flip, const Automaton& automaton) {
    flipped_.reset();
    difference_.reset();
    flip_ = flip;
    ResolveFlipColumns(automaton);
    ClearDifferenceRows(automaton);
    // A flip at a later generation is only noted here; Stepped starts the flipped line once that
    // generation is reached.
    if (flip.generation != automaton.generation) return;
    PackCurrentRow(automaton);
    StartFlipped(CurrentLine(automaton));
    Measure(automaton);
}

void MeasureTrack::Reset(const Automaton& automaton) {
    points_.clear();
    flipped_.reset();
    // Resolved again for the new run, since its first row may carry another seed and its ring
    // another width.
    if (flip_) ResolveFlipColumns(automaton);
    Restart(automaton);
}

void MeasureTrack::Restart(const Automaton& automaton) {
    cycle_.reset();
    watch_.End();
    watchedRule_ = -1;
    difference_.reset();
    width_ = automaton.cellsWide;
    height_ = automaton.cellsHigh;
    if (terms_.Width() != width_) terms_ = EntropyTerms(width_);
    PackCurrentRow(automaton);
    if (flip_) {
        // A flipped line from a grid of another size cannot be compared with the row, so it is
        // dropped along with the stored rows. The next test does the same for other edges.
        if (rows_ != automaton.cellsHigh || wordsPerRow_ != WordsFor(automaton.cellsWide)) {
            ClearDifferenceRows(automaton);
            flipped_.reset();
        }
        if (flipped_ && (flipped_->Width() != automaton.cellsWide || flipped_->EdgesKind() != automaton.EdgesKind()))
            flipped_.reset();
        if (automaton.generation == 0) {
            std::fill(differenceRows_.begin(), differenceRows_.end(), 0);
            flipped_.reset();
            // A flip meant for a later generation stays pending after a reset to 0.
            if (flip_->generation == 0) StartFlipped(CurrentLine(automaton));
        } else if (!flipped_ && flip_->generation <= automaton.generation) {
            // The grid changed under the difference run (a new size, other
            // edges): it flips the current row from here on.
            flip_->generation = automaton.generation;
            StartFlipped(CurrentLine(automaton));
        }
    }
    Measure(automaton);
    lastGeneration_ = automaton.generation;
    BeginWatch(automaton);
}

// For a current row whose cells were changed in place. The difference is taken again against the
// flipped line, which is left as it was, and the cycle search starts over because the earlier rows
// no longer lead to this one.
void MeasureTrack::Edited(const Automaton& automaton) {
    PackCurrentRow(automaton);
    Measure(automaton);
    BeginWatch(automaton);
}

void MeasureTrack::RuleEdited() {
    cycle_.reset();
    watch_.End();
    // A watched rule of -1 differs from the rules 0 to 255, so the next step counts as a change of
    // rule and Stepped begins a new search.
    watchedRule_ = -1;
    difference_.reset();
}

// The search starts from the current row, under the rule the next steps
// use; open edges have none.
void MeasureTrack::BeginWatch(const Automaton& automaton) {
    cycle_.reset();
    watchedEdges_ = automaton.EdgesKind();
    watchedRule_ = automaton.Rule();
    if (automaton.EdgesKind() == Edges::Open)
        watch_.End();
    else
        watch_.Begin(row_, automaton.cellsWide, automaton.EdgesKind(), watchedRule_, automaton.generation);
}

// Saves what a step would destroy: the flipped line, which is stepped in place, and the difference
// row at the grid position the step will write. Has to be called before the step, while NextRow
// still names that position.
void MeasureTrack::KeepBeforeStep(const Automaton& automaton, FlippedBeforeStep& kept) const {
    kept.flipped = flipped_;
    if (!flip_ || rows_ != automaton.cellsHigh) return;
    const auto at = static_cast<std::ptrdiff_t>(automaton.NextRow()) * wordsPerRow_;
    kept.overwrittenDifference.assign(differenceRows_.begin() + at, differenceRows_.begin() + at + wordsPerRow_);
}

void MeasureTrack::SteppedBack(const Automaton& automaton, const FlippedBeforeStep& kept) {
    if (flip_ && rows_ == automaton.cellsHigh &&
        kept.overwrittenDifference.size() == static_cast<std::size_t>(wordsPerRow_)) {
        // After the step back, NextRow is again the row the undone step had written, so the saved
        // differences go back where they came from. The size test above skips a copy that was
        // never filled or has another width.
        const auto at = static_cast<std::ptrdiff_t>(automaton.NextRow()) * wordsPerRow_;
        std::copy(kept.overwrittenDifference.begin(), kept.overwrittenDifference.end(), differenceRows_.begin() + at);
    }
    if (flip_)
        flipped_ = kept.flipped;
    else
        flipped_.reset();
    difference_.reset();
    PackCurrentRow(automaton);
    Measure(automaton);
    lastGeneration_ = automaton.generation;
    // A step back along the run the cycle was found in keeps it: the row
    // is the run's own, some steps before the cycle or on it.
    if (!cycle_ || automaton.generation < watch_.Began()) BeginWatch(automaton);
}

// A step that does not follow the last one seen (the grid resized or
// reset behind the track's back) restarts, as do other edges; another rule
// restarts the cycle's search.
void MeasureTrack::Stepped(const Automaton& automaton) {
    if (automaton.generation != lastGeneration_ + 1 || automaton.EdgesKind() != watchedEdges_ ||
        width_ != automaton.cellsWide || height_ != automaton.cellsHigh ||
        (flipped_ && (flipped_->Width() != automaton.cellsWide || flipped_->EdgesKind() != automaton.EdgesKind())))
        return Restart(automaton);
    lastGeneration_ = automaton.generation;
    // The flipped line has to take the same rule as the step just made, which the automaton's rule
    // for coming steps need not be.
    const int rule = automaton.StepRule();
    if (flipped_) flipped_->Step(rule);
    // The swap keeps the row before the step, needed below when the rule has changed, without
    // copying it; row_ is then overwritten.
    previous_.swap(row_);
    PackCurrentRow(automaton);
    // Comes after the flipped line's own step, so a line started here holds this generation's row
    // and is not stepped twice.
    if (FlipPending() && automaton.generation == flip_->generation) StartFlipped(CurrentLine(automaton));
    Measure(automaton);
    if (automaton.EdgesKind() == Edges::Open) return;
    if (rule != watchedRule_) {
        // The step just made was the new rule's first: the search starts
        // from the row before it.
        cycle_.reset();
        watchedRule_ = rule;
        // If the step to generation 41 was the new rule's first, the search begins with the row of
        // 40, and the See call below then gets the row of 41.
        watch_.Begin(previous_, automaton.cellsWide, automaton.EdgesKind(), rule, automaton.generation - 1);
    }
    if (!cycle_ && watch_.Watching()) cycle_ = watch_.See(row_);
}

void MeasureTrack::JumpStarts(LineEngine& engine) {
    if (flipped_) {
        engine.SetTwin(std::move(*flipped_));
        // Moving from an optional leaves it engaged, so it is reset to show that the engine holds
        // the line now.
        flipped_.reset();
    } else if (FlipPending()) {
        engine.SetFlip({flipColumns_, flip_->generation});
    }
    const BitRing& line = engine.Line();
    // A search already under way for this rule carries on through the jump. Otherwise one begins
    // at the engine's present line and generation.
    if (line.EdgesKind() == Edges::Open || (engine.Rule() == watchedRule_ && watch_.Watching())) return;
    cycle_.reset();
    watchedRule_ = engine.Rule();
    watch_.Begin(line.Words(), line.Width(), line.EdgesKind(), watchedRule_, engine.Generation());
}

RunObserver::Following MeasureTrack::Follows(std::int64_t generation) const {
    // A cycle search has to see each generation. Once it is over, only recording needs steps, and
    // only below MeasuredJumpGenerations.
    if (Seeking()) return Following::Every;
    if (generation < MeasuredJumpGenerations && Records()) return Following::Steps;
    return Following::None;
}

void MeasureTrack::Stepped(const LineEngine& engine) {
    const BitRing& line = engine.Line();
    // Placed before the limit below, so that the search goes on past the generations that are
    // measured.
    if (Seeking()) cycle_ = watch_.See(line.Words());
    if (engine.Generation() >= MeasuredJumpGenerations || !Records()) return;
    std::optional<int> difference;
    if (const BitRing* twin = engine.Twin()) difference = CountDifferences(line.Words(), twin->Words());
    if (terms_.Width() != line.Width()) terms_ = EntropyTerms(line.Width());
    const RowMeasures measures = MeasureRow(line, &terms_);
    Record({engine.Generation(), measures.live, measures.density, measures.entropy, difference});
}

// The rows the grid kept from before the jump are overwritten by the steps
// after it; until then they show no difference.
void MeasureTrack::Jumped(const Automaton& automaton, std::optional<BitRing> twin) {
    // An empty twin leaves no flipped line.
    flipped_ = std::move(twin);
    std::fill(differenceRows_.begin(), differenceRows_.end(), 0);
    width_ = automaton.cellsWide;
    height_ = automaton.cellsHigh;
    PackCurrentRow(automaton);
    // Works out the last row's difference without recording a point for it.
    Measure(automaton, false);
    // Without this the next ordinary step would look out of sequence and cause a restart.
    lastGeneration_ = automaton.generation;
}

// Gives null without a flip or for a row outside the stored ones. The pointer holds only until the
// stored rows are sized again or cleared.
const std::uint64_t* MeasureTrack::DifferenceRow(int y) const {
    if (!flip_ || y < 0 || y >= rows_) return nullptr;
    return differenceRows_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_);
}

bool MeasureTrack::Differs(int x, int y) const {
    const std::uint64_t* row = DifferenceRow(y);
    // The limit is the width in cells, not in words, so the unused bits of the last word are not
    // read as cells.
    return row != nullptr && x >= 0 && x < width_ && PackedCell(row, x);
}

}  // namespace brindle
