#include "session/session.h"

#include <algorithm>
#include <utility>

#include "core/rule_facts.h"
#include "export/catalogue.h"

namespace brindle {

int ChangedSpeed(int rate, int steps) {
    const int count = static_cast<int>(Speeds.size());
    int at = 0;
    while (at < count && Speeds[at] != rate) ++at;
    return Speeds[std::clamp(at + steps, 0, count - 1)];
}

int SessionFields::Rule() const { return RuleFromFlags(ruleFlags); }

Session::Session() {
    view.onRepaintRequested = [this] { redrawn_ = true; };
}

void Session::Resize(int areaLeft, int areaTop, int areaWidth, int areaHeight) {
    view.CreateView(areaLeft, areaTop, areaWidth, areaHeight);
    history_.Prepare(automaton);
    view.ClampOffsets();
    automaton.seedColumn = SeedColumnFor(view.Width());
    redrawn_ = true;
}

void Session::DrawFreshSeed() {
    if (!seedFixed && automaton.firstRow.mode == FirstRow::Mode::Random) automaton.firstRow.seed = random_();
}

void Session::Reset(ProgressSink& sink) {
    DrawFreshSeed();
    history_.Clear();
    automaton.ResetGrid(sink);
    measures.Reset(automaton);
    view.RedrawView(sink);
    sink.SetPosition(0);
}

// A stroke held across steps is kept as a stroke of each row it painted.
void Session::Advance(ProgressSink& sink) {
    history_.EndStroke(automaton);
    const StepHistory::StepSlot slot = history_.BeforeStep(automaton);
    measures.KeepBeforeStep(automaton, slot.flipped);
    automaton.ComputeNextGeneration(sink, slot.cells);
    measures.Stepped(automaton);
    if (follow) view.KeepRowInView(automaton.CurrentRow());
    if (pointer.painting) history_.BeginStroke(automaton);
}

void Session::Redraw(ProgressSink& sink) { view.RedrawView(sink); }

void Session::Step(ProgressSink& sink) {
    Advance(sink);
    Redraw(sink);
    sink.SetPosition(0);
}

void Session::Browse(ProgressSink& sink) {
    Reset(sink);
    if (!growWhenBrowsing) return;
    for (int k = 1; k < automaton.cellsHigh; ++k) Advance(sink);
    Redraw(sink);
    sink.SetPosition(0);
}

bool Session::StepBack(ProgressSink& sink) {
    const auto undone = history_.Undo(automaton);
    if (!undone) return false;
    if (undone->step)
        measures.SteppedBack(automaton, *undone->step);
    else
        measures.Edited(automaton);
    if (follow) view.KeepRowInView(automaton.CurrentRow());
    Redraw(sink);
    sink.SetPosition(0);
    return true;
}

void Session::GoTo(std::int64_t target, const std::stop_token& stop, ProgressSink& sink) {
    target = std::clamp<std::int64_t>(target, 0, MaxGeneration);
    if (target < automaton.generation) {
        history_.Clear();
        automaton.ResetGrid(sink);
        measures.Reset(automaton);
    }
    const std::int64_t total = target - automaton.generation;
    const std::int64_t rows = automaton.cellsHigh;
    if (total >= rows) {
        const std::int64_t reached = JumpPacked(target - (rows - 1), stop, sink, total);
        if (reached < target - (rows - 1)) target = reached + rows - 1;
    }
    sink.SetRange(0, 2 * automaton.cellsWide);
    while (automaton.generation < target) Advance(sink);
    if (total >= rows) history_.Clear();
    Redraw(sink);
    sink.SetPosition(0);
}

std::int64_t Session::JumpPacked(std::int64_t to, const std::stop_token& stop, ProgressSink& sink, std::int64_t total) {
    // Stops and progress are looked at every so many steps: a step of a
    // packed row takes a few nanoseconds.
    constexpr std::int64_t Batch = 4096;
    constexpr int Thousandths = 1000;
    sink.SetRange(0, Thousandths);
    BitRing line = automaton.PackedRow();
    const int rule = Rule();
    const std::int64_t from = automaton.generation;
    measures.JumpStarts(line, rule, from);
    std::int64_t generation = from;
    while (generation < to && !stop.stop_requested()) {
        const std::int64_t end = std::min(to, generation + Batch);
        if (measures.FollowsEachStep(generation)) {
            for (; generation < end; ++generation) {
                line.Step(rule);
                measures.SteppedPacked(line, rule, generation + 1);
            }
        } else {
            for (; generation < end; ++generation) line.Step(rule);
        }
        sink.SetPosition(static_cast<std::int32_t>(Thousandths * (generation - from) / total));
    }
    history_.Clear();
    automaton.TakePackedRow(line, generation);
    measures.Jumped(automaton);
    if (follow) view.KeepRowInView(automaton.CurrentRow());
    return generation;
}

void Session::Read(const ControlReading& reading) {
    if (reading.red) paintColor.red = *reading.red;
    if (reading.green) paintColor.green = *reading.green;
    if (reading.blue) paintColor.blue = *reading.blue;
    if (reading.showMask) view.showMask = *reading.showMask;
    if (reading.ruleFlags) automaton.ruleFlags = *reading.ruleFlags;
    if (reading.ruleNumber) automaton.ruleNumber = *reading.ruleNumber;
}

SessionFields Session::Fields() const {
    return {paintColor,
            view.showMask,
            automaton.ruleFlags,
            automaton.ruleNumber,
            automaton.firstRow,
            automaton.edges,
            seedFixed,
            speed,
            follow,
            view.zoom,
            automaton.cellsWide,
            growWhenBrowsing,
            measures.Flip()};
}

int Session::Rule() const { return RuleFromFlags(automaton.ruleFlags); }

void Session::SetRule(int rule) {
    const int before = Rule();
    automaton.ruleNumber = static_cast<std::int16_t>((rule % 256 + 256) % 256);
    automaton.FlagsFromRuleNumber();
    if (Rule() != before) measures.RuleEdited();
}

// A number beyond 255 stays in the field: the flags take its low bits.
void Session::ApplyRuleNumber() {
    const int before = Rule();
    automaton.FlagsFromRuleNumber();
    if (Rule() != before) measures.RuleEdited();
}

void Session::ApplyRuleFlags() {
    const int before = automaton.ruleNumber;
    automaton.RuleNumberFromFlags();
    if (Rule() != before) measures.RuleEdited();
}

int Session::RandomRule() { return std::uniform_int_distribution<int>(0, 255)(random_); }

void Session::ChooseFirstRow(FirstRow::Mode mode) { automaton.firstRow.mode = mode; }

void Session::SetPattern(std::string pattern) {
    automaton.firstRow.pattern = std::move(pattern);
    automaton.firstRow.mode = FirstRow::Mode::Pattern;
}

void Session::SetDensity(int percent) { automaton.firstRow.density = percent; }

void Session::SetSeed(std::optional<std::uint64_t> seed) {
    seedFixed = seed.has_value();
    if (seed) automaton.firstRow.seed = *seed;
}

void Session::SetSpeed(int stepsPerSecond) { speed = std::max(stepsPerSecond, 0); }

void Session::SetEdges(Edges edges) { automaton.SetEdges(edges); }

void Session::SetFlip(std::optional<int> column) {
    measures.SetFlip(column, automaton);
    view.differenceRow =
        column ? [this](int y) { return measures.DifferenceRow(y); } : std::function<const std::uint64_t*(int)>();
}

bool Session::Zoom(int delta, ProgressSink& sink) {
    const int zoom = view.zoom + delta;
    if (zoom < MinZoom || zoom > MaxZoom) return false;
    view.zoom = static_cast<std::uint8_t>(zoom);
    view.ClampOffsets();
    view.RedrawView(sink);
    sink.SetPosition(0);
    return true;
}

bool Session::ZoomAround(int delta, int x, int y, ProgressSink& sink) {
    const Rect r = view.viewRect;
    if (!InsideView(r, x, y) || !view.ZoomAround(delta, x - r.left, y - r.top)) return false;
    view.RedrawView(sink);
    sink.SetPosition(0);
    return true;
}

ColorValue Session::PaintValue() const { return MakeColor(paintColor.red, paintColor.green, paintColor.blue); }

void Session::MovePointer(int x, int y) {
    const bool painting = pointer.painting;
    pointerReadout = pointer.UpdatePointerReadout(view, x, y, PaintValue());
    if (painting) measures.Edited(automaton);
}

void Session::PressLeft(int x, int y) {
    history_.EndStroke(automaton);
    history_.BeginStroke(automaton);
    pointer.StartPainting(view, x, y, PaintValue());
    measures.Edited(automaton);
}

void Session::ReleaseLeft() {
    pointer.StopPainting();
    history_.EndStroke(automaton);
}

void Session::PressRight(int x, int y) { pointer.StartPan(x, y); }

void Session::ReleaseRight(int x, int y, ProgressSink& sink) { pointer.FinishPan(view, x, y, sink); }

void Session::TakeCatalogueEnd(const CatalogueStage& stage) {
    NullProgress quiet;
    history_.Clear();
    const FirstRow users = automaton.firstRow;
    const Edges usersEdges = automaton.edges;
    automaton.SetEdges(Edges::Ring);
    automaton.ruleFlags = stage.automaton.ruleFlags;
    automaton.ruleNumber = stage.automaton.ruleNumber;
    automaton.firstRow = FirstRow{};
    automaton.ResetGrid(quiet);
    while (automaton.generation < stage.automaton.generation) automaton.ComputeNextGeneration(quiet);
    automaton.firstRow = users;
    automaton.SetEdges(usersEdges);
    view.zoom = stage.view.zoom;
    // A grown window has its seed further right.
    view.offsetX = stage.view.offsetX + automaton.seedColumn - stage.automaton.seedColumn;
    view.ClampOffsets();
    measures.Reset(automaton);
    view.RedrawView(quiet);
}

Recipe Session::PictureRecipe() const {
    Recipe recipe;
    recipe.rule = Rule();
    recipe.width = automaton.cellsWide;
    recipe.edges = automaton.edges;
    recipe.firstRow = automaton.firstRow;
    const std::int64_t shown = std::min<std::int64_t>(automaton.generation + 1, automaton.cellsHigh);
    recipe.generation = automaton.generation + 1 - shown;
    recipe.generations = shown;
    recipe.zoom = view.zoom;
    for (const RecipeKey key : AllRecipeKeys) recipe.Give(key);
    // Generation g is on row g mod H: once the history has wrapped, so is
    // the recipe's picture.
    if (automaton.generation >= automaton.cellsHigh) recipe.wrap = automaton.cellsHigh;
    recipe.flip = measures.Flip();
    return recipe;
}

void Session::TakeRecipe(const Recipe& recipe) {
    SetRule(recipe.rule);
    SetEdges(recipe.edges);
    automaton.firstRow = recipe.firstRow;
    SetSeed(recipe.SeedGiven() ? std::optional(recipe.firstRow.seed) : std::nullopt);
    if (recipe.flip) {
        measures.SetFlipAt(*recipe.flip, automaton);
        view.differenceRow = [this](int y) { return measures.DifferenceRow(y); };
    }
}

bool Session::TakeRedrawn() { return std::exchange(redrawn_, false); }

}  // namespace brindle
