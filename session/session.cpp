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
    view.ClampOffsets();
    automaton.seedColumn = SeedColumnFor(view.Width());
    redrawn_ = true;
}

void Session::DrawFreshSeed() {
    if (!seedFixed && automaton.firstRow.mode == FirstRow::Mode::Random) automaton.firstRow.seed = random_();
}

void Session::Reset(ProgressSink& sink) {
    DrawFreshSeed();
    automaton.ResetGrid(sink);
    view.RedrawView(sink);
    sink.SetPosition(0);
}

void Session::Advance(ProgressSink& sink) {
    automaton.ComputeNextGeneration(sink);
    if (follow) view.KeepRowInView(automaton.CurrentRow());
}

void Session::Redraw(ProgressSink& sink) { view.RedrawView(sink); }

void Session::Step(ProgressSink& sink) {
    Advance(sink);
    Redraw(sink);
    sink.SetPosition(0);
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
            automaton.cellsWide};
}

int Session::Rule() const { return RuleFromFlags(automaton.ruleFlags); }

void Session::SetRule(int rule) {
    automaton.ruleNumber = static_cast<std::int16_t>((rule % 256 + 256) % 256);
    automaton.FlagsFromRuleNumber();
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

void Session::MovePointer(int x, int y) { pointerReadout = pointer.UpdatePointerReadout(view, x, y, PaintValue()); }

void Session::PressLeft(int x, int y) { pointer.StartPainting(view, x, y, PaintValue()); }

void Session::ReleaseLeft() { pointer.StopPainting(); }

void Session::PressRight(int x, int y) { pointer.StartPan(x, y); }

void Session::ReleaseRight(int x, int y, ProgressSink& sink) { pointer.FinishPan(view, x, y, sink); }

void Session::TakeCatalogueEnd(const CatalogueStage& stage) {
    NullProgress quiet;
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
    view.RedrawView(quiet);
}

bool Session::TakeRedrawn() { return std::exchange(redrawn_, false); }

}  // namespace brindle
