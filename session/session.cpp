/*
 * Drives one automaton and keeps its undo history, measures, far line, run origin and view in
 * agreement with it. StartRun begins a run by dropping what belonged to the last one;
 * AdvanceKeeping takes single steps, and GoTo joins them to long jumps made on a packed row. Steps
 * and jumps tell origin_ which rule and edges they used, while paint and resizes mark rows it
 * cannot explain. Stepping does not draw: callers take their steps, then redraw the view once and
 * set the progress back to zero.
 */
#include "session/session.h"

#include <algorithm>
#include <utility>

#include "core/available_memory.h"
#include "core/far_step.h"
#include "core/first_row.h"
#include "core/line_engine.h"
#include "core/predecessors.h"
#include "core/rule_facts.h"
#include "export/catalogue.h"

namespace brindle {

int ChangedSpeed(int rate, int steps) {
    const int count = static_cast<int>(Speeds.size());
    // A rate missing from Speeds leaves `at` at count, one past the end: one step down then gives
    // the last entry, and the clamp gives the same for a step up.
    int at = 0;
    while (at < count && Speeds[at] != rate) ++at;
    return Speeds[std::clamp(at + steps, 0, count - 1)];
}

int SessionFields::Rule() const { return RuleFromFlags(ruleFlags); }

Session::Session() {
    // The callback holds this session's address and only raises a flag, which TakeRedrawn reads
    // and clears.
    view_.onRepaintRequested = [this] { redrawn_ = true; };
}

void Session::Resize(int areaLeft, int areaTop, int areaWidth, int areaHeight) {
    view_.CreateView(areaLeft, areaTop, areaWidth, areaHeight);
    history_.Prepare(automaton_);
    origin_.Unexplained(0);  // a grid of another size keeps no run's rows
    view_.ClampOffsets();
    // Worked out after CreateView, as the column depends on the grid's width in cells.
    automaton_.seedColumn = SeedColumnFor(automaton_.cellsWide);
    redrawn_ = true;
}

void Session::SetRingWidth(int cells) {
    // Taken before the width changes: the loop below needs the old column to tell a flip on the
    // seed from one elsewhere.
    const int oldSeed = automaton_.seedColumn;
    view_.SetRingWidth(cells);
    history_.Prepare(automaton_);
    origin_.Unexplained(0);
    view_.ClampOffsets();
    automaton_.seedColumn = SeedColumnFor(automaton_.cellsWide);
    // In a ring cut to 60 cells a flip at column 90 moves to 59, while one on the old seed column
    // goes to the new one.
    if (auto flip = measures_.Flip()) {
        // The seed's column follows the seed; others stay within the ring.
        for (int& column : flip->columns)
            column = column == oldSeed ? automaton_.seedColumn : std::min(column, automaton_.cellsWide - 1);
        measures_.SetFlipAt(*flip, automaton_);
    }
    redrawn_ = true;
}

// With a fixed seed, or a first row that is not random, the generator is left alone, so such
// resets do not shift the numbers drawn later.
void Session::DrawFreshSeed() {
    if (!seedFixed_ && automaton_.firstRow.mode == FirstRow::Mode::Random) automaton_.firstRow.seed = random_();
}

void Session::Reset(ProgressSink& sink) {
    // Must come before StartRun, which takes its own copy of the first row: a seed drawn later
    // would not reach this run or its recipe.
    DrawFreshSeed();
    StartRun(automaton_.firstRow, sink);
    view_.RedrawView(sink);
    sink.SetPosition(0);
}

// Begins a run at generation 0 from `row`. The row is taken by value because callers pass
// automaton_.firstRow or origin_'s own row, and both are overwritten in here.
void Session::StartRun(FirstRow row, ProgressSink& sink) {
    history_.Clear();
    far_.reset();
    farTwin_.reset();
    // The row is lent to automaton_ for the reset, then the previous one is put back. GoTo can so
    // rerun a random row of seed 7 while the user's choice for the next reset stays a pattern.
    const FirstRow next = std::exchange(automaton_.firstRow, row);
    automaton_.ResetGrid(sink);
    measures_.Reset(automaton_);
    automaton_.firstRow = next;
    origin_.Start(std::move(row));
}

// True when there is nothing left to undo but the current row can be computed again from the run's
// first row. Paint on that row makes it false, as does a rule or edges changed since.
bool Session::StepsBackByRecomputing() const {
    const std::int64_t generation = automaton_.generation;
    return history_.Empty() && generation > 0 && origin_.Explains(generation, Rule(), automaton_.EdgesKind());
}

void Session::Advance(ProgressSink& sink) { AdvanceKeeping(sink, true); }

// A stroke held across steps is kept as a stroke of each row it painted.
void Session::AdvanceKeeping(ProgressSink& sink, bool keep) {
    history_.EndStroke(automaton_);
    // Comes before the step, since it may replace the open line with an extended one that the step
    // then works on.
    FollowFarLine();
    if (keep) {
        // Both parts of the slot belong to the same step: the measures get the flipped one, the
        // automaton the row.
        const StepHistory::StepSlot slot = history_.BeforeStep(automaton_);
        measures_.KeepBeforeStep(automaton_, slot.flipped);
        automaton_.ComputeNextGeneration(sink, slot.row);
    } else {
        // Without a slot this step cannot be undone. GoTo steps this way where it clears the
        // history afterwards.
        automaton_.ComputeNextGeneration(sink);
    }
    // Told after the step, because it takes the generation reached: 1 makes this rule and edges
    // the run's own, and later steps are compared with them.
    origin_.Stepped(automaton_.StepRule(), automaton_.EdgesKind(), automaton_.generation);
    measures_.Stepped(automaton_);
    if (follow_) view_.KeepRowInView(automaton_.CurrentRow());
    if (pointer_.painting) history_.BeginStroke(automaton_);
}

void Session::Picture::Redraw(ProgressSink& sink) { session_.view_.RedrawView(sink); }

void Session::Step(ProgressSink& sink) {
    Advance(sink);
    view_.RedrawView(sink);
    sink.SetPosition(0);
}

void Session::Browse(ProgressSink& sink) {
    Reset(sink);
    if (!growWhenBrowsing_) return;
    // Row 0 holds the first generation, so cellsHigh - 1 steps fill the picture without wrapping:
    // 200 rows end at generation 199.
    for (int k = 1; k < automaton_.cellsHigh; ++k) Advance(sink);
    view_.RedrawView(sink);
    sink.SetPosition(0);
}

// Undoes the latest history entry, a step or a stroke. With no entry left it turns to a
// predecessor of the current row; if none is made it returns before the redraw, as nothing has
// changed.
Session::SteppedBack Session::StepBack(ProgressSink& sink) {
    SteppedBack done;
    if (const auto undone = history_.Undo(automaton_)) {
        done.kind = SteppedBack::Kind::Undone;
        if (far_ && !far_->SteppedBackTo(automaton_.generation)) far_.reset();
        // The twin does not outlast far_, and is asked about the generation only while far_ still
        // stands.
        if (farTwin_ && (!far_ || !farTwin_->SteppedBackTo(automaton_.generation))) farTwin_.reset();
        // An entry without a step was a stroke: the generation is the same, so the measures treat
        // it as an edit of the row.
        if (undone->step)
            measures_.SteppedBack(automaton_, *undone->step);
        else
            measures_.Edited(automaton_);
    } else {
        done = StepBackToPredecessor(sink);
        if (done.kind != SteppedBack::Kind::Predecessor) return done;
    }
    if (follow_) view_.KeepRowInView(automaton_.CurrentRow());
    view_.RedrawView(sink);
    sink.SetPosition(0);
    return done;
}

// Starts a new run at a row that one step turns into the current one. Open edges give the default
// result, and a row without a predecessor gives GardenOfEden; both leave the grid untouched.
Session::SteppedBack Session::StepBackToPredecessor(ProgressSink& sink) {
    if (automaton_.EdgesKind() == Edges::Open) return {};
    const int width = automaton_.cellsWide;
    const int current = automaton_.CurrentRow();
    CellRow cells(static_cast<std::size_t>(width));
    std::vector<ColorValue> colours(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        // The search counts any colour but LiveColor as dead, so painted shades are kept apart
        // here to be put back after StartRun has reset the grid.
        colours[static_cast<std::size_t>(x)] = automaton_.Cell(x, current);
        cells[static_cast<std::size_t>(x)] = colours[static_cast<std::size_t>(x)] == LiveColor;
    }
    const auto closest = Predecessors(Rule(), cells, automaton_.EdgesKind()).Closest();
    if (!closest) return {SteppedBack::Kind::GardenOfEden};
    SteppedBack done{SteppedBack::Kind::Predecessor};
    for (int x = 0; x < width; ++x)
        done.cellsChanged += (*closest)[static_cast<std::size_t>(x)] != cells[static_cast<std::size_t>(x)];
    // A run of its own from here, which its recipe draws: the measures,
    // the cycle's search and the difference start again from the
    // predecessor, the first row a reset seeds now.
    automaton_.firstRow.mode = FirstRow::Mode::Pattern;
    automaton_.firstRow.pattern = PatternOfRow(*closest);
    StartRun(automaton_.firstRow, sink);
    // The row stepped back from is shown again after its predecessor, in its own colours. A grid
    // of one row has no second place for it, and writing it would cover the predecessor.
    if (automaton_.cellsHigh > 1)
        for (int x = 0; x < width; ++x)
            automaton_.SetCell(x, automaton_.NextRow(), colours[static_cast<std::size_t>(x)]);
    return done;
}

bool Session::CurrentRowIsGarden() const {
    const auto& words = measures_.CurrentRowWords();
    const int width = automaton_.cellsWide;
    // False also stands for "not known": too few words for the width would have the check read
    // past their end. A row of 100 cells needs two words, as one holds 64.
    if (automaton_.EdgesKind() == Edges::Open || words.size() * 64 < static_cast<std::size_t>(width)) return false;
    return IsGardenOfEden(Rule(), words.data(), width, automaton_.EdgesKind());
}

RunFindings Session::Findings(bool farOut) const {
    RunFindings findings{measures_.FoundCycle(), measures_.StepsToCycle(), measures_.Difference(), CurrentRowIsGarden(),
                         std::nullopt};
    if (automaton_.EdgesKind() != Edges::Open) return findings;
    const BitRing line = automaton_.PackedRow();
    if (far_) {
        // Measuring a far line is left to callers that ask for it with farOut; otherwise wholeLine
        // stays empty.
        if (farOut) findings.wholeLine = FarWholeLine(line);
    } else if (line.StepsLookedAhead() < 0 && !line.DefersOutside()) {
        // The same test lets JumpFar begin a far line: no look-ahead, and no cells outside still
        // deferred.
        findings.wholeLine = WholeLineOf(line);
    }
    return findings;
}

// Goes on from the current generation, or for an earlier target reruns the run from its first row
// under the rule and edges now set. Cells owed outside an open line are made only when going on,
// since a rerun discards that line. A stop during that work leaves the generation as it was.
void Session::GoTo(std::int64_t target, const std::stop_token& stop, ProgressSink& sink) {
    target = std::clamp<std::int64_t>(target, 0, MaxGeneration);
    if (target < automaton_.generation)
        StartRun(origin_.FirstRowOf(), sink);
    else if (!MakeDeferredOutside(true, stop, sink))
        return;
    // Step back undoes the last H-1 steps of a far jump, as after a run:
    // the packed rows land 2(H-1) short of the target, the first H-1 steps
    // after fill the picture with the run's rows, and the last H-1 keep
    // the rows they overwrite.
    const std::int64_t kept = automaton_.cellsHigh - 1;
    // With 100 rows, going from 0 to 1000: kept is 99, the jump lands on 802, 99 steps without
    // undo reach 901, and 99 with undo reach 1000.
    const std::int64_t total = target - automaton_.generation;
    const bool far = total >= automaton_.cellsHigh;
    if (far) {
        const std::int64_t landing = std::max(automaton_.generation, target - 2 * kept);
        // Short runs make no jump: 150 steps on 100 rows would land behind the start, so 51 steps
        // go without undo and 99 with it.
        if (landing > automaton_.generation) {
            const std::int64_t reached = JumpPacked(landing, stop, sink, total);
            // A jump that was stopped or refused still gets its picture and undo steps: with 100
            // rows, one that reached 500 ends at 698. The new target is always below the one asked
            // for.
            if (reached < landing) target = reached + 2 * kept;
        }
    }
    sink.SetRange(0, 2 * automaton_.cellsWide);
    if (far) {
        while (automaton_.generation < target - kept) AdvanceKeeping(sink, false);
        // Where no jump was made, entries from before the steps without undo are still here;
        // undoing into them would skip generations.
        history_.Clear();
    }
    while (automaton_.generation < target) AdvanceKeeping(sink, true);
    view_.RedrawView(sink);
    sink.SetPosition(0);
}

std::uint64_t Session::GoToBytes(Edges edges, int width, std::int64_t from, std::int64_t target, bool difference,
                                 const BitRing* line) {
    const std::uint64_t packed = PackedGoToBytes(edges, width, from, target, difference);
    // The memo's store limit caps the figure only where the memo can take part: open edges, no
    // flipped run, steps to go forward, and a line of which it can do some share. In other cases
    // the packed estimate stands.
    if (edges != Edges::Open || difference || line == nullptr || target <= from ||
        MemoShareOfPackedSteps(*line, target - from) == 0)
        return packed;
    return std::min(packed, MemoLine::StoreBytesFromEnvironment());
}

std::uint64_t Session::PackedGoToBytes(Edges edges, int width, std::int64_t from, std::int64_t target,
                                       bool difference) {
    if (edges != Edges::Open) return 0;
    // An earlier target is run again from generation 0: going from 500 to 200 counts 200 steps,
    // where a plain difference would wrap in the unsigned type.
    const auto steps = static_cast<std::uint64_t>(target >= from ? target - from : target);
    // The notes, the two bands they make (a bit a cell), and the whole
    // line with its step's working room (a bit a cell each).
    const std::uint64_t line = (static_cast<std::uint64_t>(width) + 2 * static_cast<std::uint64_t>(target)) / 4;
    // For width 1000, from 0 to 10000, line is 21000 / 4 = 5250, which gives 10000 + 2500 + 5250 =
    // 17750 bytes, and twice that with a flipped run.
    return (difference ? 2 : 1) * (steps + steps / 4 + line);
}

bool Session::MakeDeferredOutside(bool all, const std::stop_token& stop, ProgressSink& sink) {
    // A part of a deferral takes about a band's words a step: 64 steps of
    // bands of a million cells are some milliseconds.
    constexpr std::int64_t Part = 64;
    constexpr int Thousandths = 1000;
    // Asked anew on each pass, so the loop needs no count of its own, and a call after a stop goes
    // on with whatever is still owed.
    const auto owed = [&] { return automaton_.OpenLineOutsideOwed(all) + measures_.FlippedOutsideOwed(all); };
    const std::int64_t total = owed();
    // Returning here also keeps the progress sum below from dividing by zero.
    if (total == 0) return true;
    sink.SetRange(0, Thousandths);
    for (std::int64_t left = total; left > 0; left = owed()) {
        if (stop.stop_requested()) return false;
        sink.SetPosition(static_cast<std::int32_t>(Thousandths * (total - left) / total));
        if (automaton_.OpenLineOutsideOwed(all) > 0) automaton_.MakeOpenLineOutside(Part);
        if (measures_.FlippedOutsideOwed(all) > 0) measures_.MakeFlippedOutside(Part);
    }
    sink.SetPosition(0);
    return true;
}

// The memo jumps while the line's pattern repeats; the packed line goes on
// where it does not, as far as its memory allows.
// Progress: the share of the memo's work spent, in thousandths.
std::optional<std::int64_t> Session::JumpFar(std::int64_t to, const std::stop_token& stop, ProgressSink& sink) {
    // An empty result passes the jump on to the packed line in JumpPacked. A generation ends it
    // there, even when it is the one the jump began from.
    if (automaton_.EdgesKind() != Edges::Open) return std::nullopt;
    // A line far out with a flipped run beside it: neither way takes both.
    if (far_ && measures_.Flip()) return automaton_.generation;
    if (measures_.Flip()) return std::nullopt;
    const std::int64_t from = automaton_.generation;
    const BitRing line = automaton_.PackedRow();
    std::int64_t reached = from;
    if (far_) {
        const std::int64_t made = far_->GoOn(line, from, Rule(), to - from, stop);
        // The far line could not be carried on, so it is dropped and no progress is reported; GoTo
        // then makes only its closing steps from here.
        if (made < 0) {
            far_.reset();
            return from;
        }
        reached += made;
    } else if (line.StepsLookedAhead() < 0 && !line.DefersOutside()) {
        // The remembered measures belong to an earlier far line, so they are emptied before a new
        // one is made.
        farMeasures_ = {};
        far_ = FarLine::Jump(line, Rule(), from, to - from, stop,
                             [&](double spent) { sink.SetPosition(static_cast<std::int32_t>(1000 * spent)); });
        if (!far_) return std::nullopt;
        reached = to;
    } else {
        return std::nullopt;
    }
    // Reporting the first step is enough, as the whole jump uses one rule and one kind of edges.
    // From generation 0 it reaches 1, which fixes both for the run.
    origin_.Stepped(Rule(), automaton_.EdgesKind(), from + 1);
    history_.Clear();
    automaton_.TakePackedRow(far_->Packed(automaton_.cellsWide), reached);
    measures_.Jumped(automaton_, std::nullopt);
    if (follow_) view_.KeepRowInView(automaton_.CurrentRow());
    return reached;
}

std::optional<WholeLine> Session::FarWholeLine(const BitRing& line) const {
    FarMeasures& known = farMeasures_;
    // The cells and their left end are compared as well as the generation, since a stroke can
    // change the row without a step.
    if (known.generation != automaton_.generation || known.left != line.OutsideLeft() ||
        known.words != line.LineWords()) {
        known = {automaton_.generation, line.OutsideLeft(), line.LineWords(),
                 far_->WholeLineAt(line, automaton_.generation)};
    }
    return known.measures;
}

void Session::FollowFarLine() {
    if (!far_) return;
    const auto& line = automaton_.OpenLine();
    // A far line describes one open line of one width; after a change of edges or width it no
    // longer fits, and neither does its twin.
    if (automaton_.EdgesKind() != Edges::Open || !line || line->Width() != automaton_.cellsWide) {
        far_.reset();
        farTwin_.reset();
        return;
    }
    // Goes before far_ notes this step: the twin may start here as a copy of far_, and it notes
    // the step itself.
    FollowFarTwin();
    if (far_->Due(*line)) {
        auto extended = far_->Extended(automaton_.PackedRow(), automaton_.generation);
        if (!extended) {
            far_.reset();
            return;
        }
        automaton_.RestoreOpenLine(std::move(*extended));
    }
    far_->Stepping(automaton_.generation, automaton_.Rule());
}

// The flipped run differs from the run only as far from its row as the
// steps since the flip reach, within its own look-ahead when it is first
// due: the run's memo, given its cells then, is its whole line.
void Session::FollowFarTwin() {
    const BitRing* twin = measures_.FlippedLine();
    if (twin == nullptr || twin->EdgesKind() != Edges::Open || twin->Width() != automaton_.cellsWide) {
        farTwin_.reset();
        return;
    }
    // far_ is asked because the twin may not exist yet; it is copied only when the flipped line
    // first needs extending.
    if (far_->Due(*twin)) {
        if (!farTwin_) farTwin_ = *far_;
        auto extended = farTwin_->Extended(*twin, automaton_.generation);
        if (extended)
            measures_.ExtendFlippedLine(std::move(*extended));
        else
            farTwin_.reset();
    }
    if (farTwin_) farTwin_->Stepping(automaton_.generation, automaton_.Rule());
}

// Returns the generation reached, which may be short of `to`; GoTo relies on that to draw its
// target in. `total` counts the whole run, so progress leaves room for the steps after the jump:
// landing on 802 of 1000 puts it at 802 thousandths.
std::int64_t Session::JumpPacked(std::int64_t to, const std::stop_token& stop, ProgressSink& sink, std::int64_t total) {
    constexpr int Thousandths = 1000;
    sink.SetRange(0, Thousandths);
    if (const auto reached = JumpFar(to, stop, sink)) return *reached;
    const std::int64_t from = automaton_.generation;
    // When the system gives no figure the jump goes ahead. When the estimate is over the figure,
    // nothing is changed and the starting generation is returned.
    if (const auto available = AvailableMemoryBytes();
        available && PackedGoToBytes(automaton_.EdgesKind(), automaton_.cellsWide, from, to,
                                     measures_.Flip().has_value()) > *available)
        return from;
    LineEngine engine(automaton_.PackedRow(), Rule(), from);
    origin_.Stepped(engine.Rule(), automaton_.EdgesKind(), from + 1);
    measures_.JumpStarts(engine);
    // Only the row is looked at until the jump lands: an open line makes
    // the cells beyond what can reach it when a step after needs them.
    engine.DeferOutside(total);
    engine.StepOn(
        to - from, stop,
        [&](std::int64_t done) { sink.SetPosition(static_cast<std::int32_t>(Thousandths * done / total)); },
        &measures_);
    history_.Clear();
    // Taken from the engine rather than from `to`, because a stop can end the jump early.
    const std::int64_t generation = engine.Generation();
    automaton_.TakePackedRow(engine.Line(), generation);
    measures_.Jumped(automaton_, engine.TakeTwin());
    if (follow_) view_.KeepRowInView(automaton_.CurrentRow());
    return generation;
}

// Absent readings leave their settings alone. The rule and the number field are set apart from
// each other here; ApplyRuleNumber or ApplyRuleFlags then brings them into line, depending on
// which one leads.
void Session::Settings::Read(const ControlReading& reading) {
    if (reading.red) session_.paintColor_.red = *reading.red;
    if (reading.green) session_.paintColor_.green = *reading.green;
    if (reading.blue) session_.paintColor_.blue = *reading.blue;
    if (reading.showMask) session_.view_.showMask = *reading.showMask;
    if (reading.ruleFlags) session_.automaton_.SetRule(RuleFromFlags(*reading.ruleFlags));
    if (reading.ruleNumber) session_.ruleNumberField_ = *reading.ruleNumber;
}

SessionFields Session::Fields() const {
    // The values follow the order in which SessionFields declares its members, so a new field
    // needs its value at the matching place.
    return {paintColor_,
            view_.showMask,
            FlagsOfRule(automaton_.Rule()),
            ruleNumberField_,
            automaton_.firstRow,
            automaton_.EdgesKind(),
            seedFixed_,
            speed_,
            follow_,
            view_.zoom,
            automaton_.cellsWide,
            growWhenBrowsing_,
            measures_.Flip(),
            view_.RingWidthAsked() == 0 ? 0 : automaton_.cellsWide};
}

int Session::Rule() const { return automaton_.Rule(); }

void Session::Settings::SetRule(int rule) {
    session_.ruleNumberField_ = static_cast<std::int16_t>(WrappedRule(rule));
    ApplyRuleNumber();
}

// A number beyond 255 stays in the field: the flags take its low bits.
void Session::Settings::ApplyRuleNumber() {
    // The rules are compared, not the numbers: going from 30 to 286 changes the field but leaves
    // the same low bits, so the measures hear of no edit.
    const int before = session_.Rule();
    session_.automaton_.SetRule(session_.ruleNumberField_);
    if (session_.Rule() != before) session_.measures_.RuleEdited();
}

void Session::Settings::ApplyRuleFlags() {
    // Read may have given the automaton its new rule already, so the number field serves as the
    // record of the old one.
    const int before = session_.ruleNumberField_;
    session_.ruleNumberField_ = static_cast<std::int16_t>(session_.Rule());
    if (session_.Rule() != before) session_.measures_.RuleEdited();
}

int Session::Settings::RandomRule() { return std::uniform_int_distribution<int>(0, 255)(session_.random_); }

void Session::Settings::ChooseFirstRow(FirstRow::Mode mode) { session_.automaton_.firstRow.mode = mode; }

void Session::Settings::SetPattern(std::string pattern) {
    session_.automaton_.firstRow.pattern = std::move(pattern);
    session_.automaton_.firstRow.mode = FirstRow::Mode::Pattern;
}

void Session::Settings::SetDensity(int percent) { session_.automaton_.firstRow.density = percent; }

void Session::Settings::SetSeed(std::optional<std::uint64_t> seed) {
    // Without a seed the old value stays in the first row until DrawFreshSeed replaces it at the
    // next reset of a random row.
    session_.seedFixed_ = seed.has_value();
    if (seed) session_.automaton_.firstRow.seed = *seed;
}

// Negative speeds become 0, which means full speed to the pacer.
void Session::Settings::SetSpeed(int stepsPerSecond) { session_.speed_ = std::max(stepsPerSecond, 0); }

void Session::Settings::SetEdges(Edges edges) { session_.automaton_.SetEdges(edges); }

void Session::SetFlip(std::optional<int> column) {
    measures_.SetFlip(column, automaton_);
    ShowDifference(column.has_value());
}

void Session::ShowDifference(bool on) {
    // Switching off leaves an empty function in the view. The callback holds this session's
    // address, like the one set in the constructor.
    view_.differenceRow =
        on ? [this](int y) { return measures_.DifferenceRow(y); } : std::function<const std::uint64_t*(int)>();
}

void Session::SetFlipAtSeed(bool on) { SetFlip(on ? std::optional(automaton_.seedColumn) : std::nullopt); }

void Session::SetFlipAtPointer(int x, int y, bool adding) {
    const Rect r = view_.viewRect;
    if (!InsideView(r, x, y)) return;
    // With offsetX 10, the view's left at 100 and a zoom of 4, x = 130 is column 10 + 30 / 4 = 17.
    const int column = view_.offsetX + (x - r.left) / view_.zoom;
    if (column >= automaton_.cellsWide) return;
    if (!adding) return SetFlip(column);
    measures_.AddFlipColumn(column, automaton_);
    // The measures are asked what flip stands after the addition, so the display follows their
    // answer.
    ShowDifference(measures_.Flip().has_value());
}

bool Session::Picture::Zoom(int delta, ProgressSink& sink) {
    const int zoom = session_.view_.zoom + delta;
    // Out of range is refused rather than clamped, so at the limit nothing is redrawn and the
    // caller gets false.
    if (zoom < MinZoom || zoom > MaxZoom) return false;
    ShowAt(zoom, session_.view_.offsetX, session_.view_.offsetY, sink);
    return true;
}

void Session::Picture::ShowAt(int zoom, int offsetX, int offsetY, ProgressSink& sink) {
    // Clamped before the narrowing cast, which would turn 256 into 0. The offsets are clamped
    // after the zoom is set, as it decides how many cells fit.
    session_.view_.zoom = static_cast<std::uint8_t>(std::clamp(zoom, MinZoom, MaxZoom));
    session_.view_.offsetX = offsetX;
    session_.view_.offsetY = offsetY;
    session_.view_.ClampOffsets();
    session_.view_.RedrawView(sink);
    sink.SetPosition(0);
}

bool Session::Picture::ZoomAround(int delta, int x, int y, ProgressSink& sink) {
    const Rect r = session_.view_.viewRect;
    if (!InsideView(r, x, y) || !session_.view_.ZoomAround(delta, x - r.left, y - r.top)) return false;
    session_.view_.RedrawView(sink);
    sink.SetPosition(0);
    return true;
}

ColorValue Session::Picture::PaintValue() const {
    return MakeColor(session_.paintColor_.red, session_.paintColor_.green, session_.paintColor_.blue);
}

void Session::Picture::MovePointer(int x, int y) {
    // Read before the pointer is updated, so the move is judged by the state it began in.
    const bool painting = session_.pointer_.painting;
    session_.pointerReadout_ = session_.pointer_.UpdatePointerReadout(session_.view_, x, y, PaintValue());
    if (painting) {
        session_.measures_.Edited(session_.automaton_);
        session_.origin_.Unexplained(session_.automaton_.generation);
    }
}

void Session::Picture::PressLeft(int x, int y) {
    // Ends a stroke left open by an earlier press, then opens the new one before the first cell is
    // painted, so that the history can give the row back unpainted.
    session_.history_.EndStroke(session_.automaton_);
    session_.history_.BeginStroke(session_.automaton_);
    session_.pointer_.StartPainting(session_.view_, x, y, PaintValue());
    session_.measures_.Edited(session_.automaton_);
    session_.origin_.Unexplained(session_.automaton_.generation);
}

void Session::Picture::ReleaseLeft() {
    // AdvanceKeeping reopens a stroke after each step while painting is set, so this must be
    // cleared for strokes to end.
    session_.pointer_.StopPainting();
    session_.history_.EndStroke(session_.automaton_);
}

void Session::Picture::PressRight(int x, int y) { session_.pointer_.StartPan(x, y); }

void Session::Picture::ReleaseRight(int x, int y, ProgressSink& sink) {
    session_.pointer_.FinishPan(session_.view_, x, y, sink);
}

// Takes over the catalogue's run by computing it again on this session's grid, whose width may
// differ: same rule, a single cell, ring edges. The user's first row and edges are set aside
// meanwhile and put back for the next reset.
void Session::TakeCatalogueEnd(const CatalogueStage& stage) {
    NullProgress quiet;
    history_.Clear();
    const FirstRow users = automaton_.firstRow;
    const Edges usersEdges = automaton_.EdgesKind();
    automaton_.SetEdges(Edges::Ring);
    automaton_.SetRule(stage.automaton.Rule());
    ruleNumberField_ = static_cast<std::int16_t>(stage.automaton.Rule());
    automaton_.firstRow = FirstRow{};
    automaton_.ResetGrid(quiet);
    while (automaton_.generation < stage.automaton.generation) automaton_.ComputeNextGeneration(quiet);
    automaton_.firstRow = users;
    automaton_.SetEdges(usersEdges);
    origin_.StartStepped(Rule());
    // The offset moves by the difference between the seed columns: stage offset 20 and seed 50
    // with a seed at 80 here give 50, so the seed stays 30 cells from the view's left.
    view_.zoom = stage.view.zoom;
    // A grown window has its seed further right.
    view_.offsetX = stage.view.offsetX + automaton_.seedColumn - stage.automaton.seedColumn;
    view_.ClampOffsets();
    measures_.Reset(automaton_);
    view_.RedrawView(quiet);
}

Recipe Session::PictureRecipe() const {
    // The rule and edges of the run's steps, once it has any; before, those
    // its first step will use.
    const bool stepped = automaton_.generation > 0 && origin_.Rule() >= 0;
    Recipe recipe;
    recipe.rule = stepped ? origin_.Rule() : Rule();
    recipe.width = automaton_.cellsWide;
    recipe.edges = stepped ? origin_.EdgesKind() : automaton_.EdgesKind();
    recipe.firstRow = origin_.FirstRowOf();
    // At generation 250 with 100 rows, shown is 100 and the picture begins at 151; at generation
    // 30, shown is 31 and it begins at 0.
    const std::int64_t shown = std::min<std::int64_t>(automaton_.generation + 1, automaton_.cellsHigh);
    recipe.generation = automaton_.generation + 1 - shown;
    recipe.generations = shown;
    recipe.zoom = view_.zoom;
    for (const RecipeKey key : AllRecipeKeys) recipe.Give(key);
    // Generation g is on row g mod H: once the history has wrapped, so is
    // the recipe's picture.
    if (automaton_.generation >= automaton_.cellsHigh) recipe.wrap = automaton_.cellsHigh;
    recipe.flip = measures_.Flip();
    return recipe;
}

// Sets what the next reset will use, without starting a run or drawing. A given seed is fixed;
// without one, later resets of a random row draw their own. A recipe without a flip leaves the
// present flip standing.
void Session::TakeRecipe(const Recipe& recipe) {
    settings().SetRule(recipe.rule);
    settings().SetEdges(recipe.edges);
    automaton_.firstRow = recipe.firstRow;
    settings().SetSeed(recipe.SeedGiven() ? std::optional(recipe.firstRow.seed) : std::nullopt);
    if (recipe.flip) {
        measures_.SetFlipAt(*recipe.flip, automaton_);
        ShowDifference(true);
    }
}

bool Session::Picture::TakeRedrawn() { return std::exchange(session_.redrawn_, false); }

void Session::Settings::SetFollow(bool on) { session_.follow_ = on; }

void Session::Settings::SetGrowWhenBrowsing(bool on) { session_.growWhenBrowsing_ = on; }

void Session::Picture::SetShowMask(bool on) { session_.view_.showMask = on; }

void Session::Picture::SetPaintColor(PaintColor color) { session_.paintColor_ = color; }

}  // namespace brindle
