// The explorer's commands: each applies to the session at once or is
// posted to the run, and says what it shows.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <variant>

#include "core/available_memory.h"
#include "core/first_row.h"
#include "core/recipe.h"
#include "core/rule_facts.h"
#include "session/command_table.h"
#include "session/explorer.h"
#include "session/field_parsing.h"
#include "session/status_text.h"

namespace brindle {

namespace {

using Tone = ExplorerDisplay::Tone;

constexpr const char* PatternMessage = "A pattern holds only the digits 0 and 1, at least one of them.";

// Why a Go to that may take `bytes` cannot start, the memory free named;
// none when it fits.
std::optional<std::string> JumpMemoryProblem(std::uint64_t bytes, std::int64_t target) {
    const auto available = AvailableMemoryBytes();
    if (!available || bytes <= *available) return std::nullopt;
    return "Going to generation " + std::to_string(target) + " on open edges needs up to " + BytesText(bytes) +
           " of memory, and " + BytesText(*available) + " are free: go less far, or choose other edges.";
}

std::string PatternWidthMessage(std::string problem) {
    problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
    return problem + ": shorten the pattern, or widen the ring.";
}

}  // namespace

// A run that has ended (before Tick saw it) is finished first; a command
// not available now changes nothing and shows the activity again, so that
// a control the user moved (Auto) shows it as it is.
void Explorer::Invoke(const Command& command, bool on) {
    RunStillActive();
    if (!Enabled(command)) return ShowActivity();
    const int argument = command.argument;
    switch (command.id) {
        case CommandId::None:
            return;
        case CommandId::Step:
            return Step();
        case CommandId::Auto:
            return SetAuto(on);
        case CommandId::Reset:
            return Reset();
        case CommandId::RuleBoxes:
            return ApplyRuleFlags();
        case CommandId::RuleNumber:
            return ApplyRuleNumber();
        case CommandId::PickColor:
            return PickPaintColor();
        case CommandId::ShowMask:
            return ApplyShowMask();
        case CommandId::Save:
            return SavePicture();
        case CommandId::Generate:
            return GenerateCatalogue();
        case CommandId::Quit:
            return Quit();
        case CommandId::StepBack:
            return StepBack();
        case CommandId::GoTo:
            return AskGoTo();
        case CommandId::CopyRecipe:
            return CopyRecipe();
        case CommandId::PasteRecipe:
            return PasteRecipe();
        case CommandId::NextRule:
            return ChangeRule([](int rule) { return rule + 1; });
        case CommandId::PreviousRule:
            return ChangeRule([](int rule) { return rule - 1; });
        case CommandId::RandomRule:
            return ChangeRule(nullptr);
        case CommandId::Mirror:
            return ChangeRule(MirrorRule);
        case CommandId::Complement:
            return ChangeRule(ComplementRule);
        case CommandId::MirrorAndComplement:
            return ChangeRule(MirrorComplementRule);
        case CommandId::FirstRowMode:
            return ChooseFirstRow(static_cast<FirstRow::Mode>(argument));
        case CommandId::Pattern:
            return AskPattern();
        case CommandId::Density:
            return AskDensity();
        case CommandId::Seed:
            return AskSeed();
        case CommandId::Edges:
            return SetEdges(static_cast<Edges>(argument));
        case CommandId::RingWidth:
            return AskRingWidth();
        case CommandId::Speed:
            return SetSpeed(argument);
        case CommandId::Faster:
            return ChangeSpeed(-1);
        case CommandId::Slower:
            return ChangeSpeed(+1);
        case CommandId::ZoomIn:
            return Zoom(+1);
        case CommandId::ZoomOut:
            return Zoom(-1);
        case CommandId::Follow:
            return SetFollow(on);
        case CommandId::GrowWhenBrowsing:
            return SetGrowWhenBrowsing(on);
        case CommandId::Difference:
            return SetDifference(on);
        case CommandId::Measures:
            return OpenMeasures();
        case CommandId::Atlas:
            return OpenAtlas();
        case CommandId::Basins:
            return OpenBasins();
        case CommandId::Help:
            return ShowHelp();
        case CommandId::About:
            return ShowAbout();
    }
}

void Explorer::Invoke(CommandId id, int argument, bool on) { Invoke(CommandOf(id, argument), on); }

void Explorer::Reset() {
    pendingShows_ = Shows::Status;  // a random row's fresh seed
    Launch(RunEngine::RunKind::Reset, Activity::Busy);
}

void Explorer::Step() {
    ReadFields();
    Launch(RunEngine::RunKind::Step, Activity::Busy);
}

// Checked as it already is, Auto shows it again.
void Explorer::SetAuto(bool on) {
    if (on == (activity_ == Activity::Running || activity_ == Activity::Jumping)) return ShowActivity();
    if (!on) {
        activity_ = Activity::Stopping;
        ShowActivity();
        engine_.RequestStop();
        return;
    }
    Launch(RunEngine::RunKind::Continuous, Activity::Running);
}

void Explorer::PickPaintColor() {
    ReadFields();
    const auto chosen = display_.ChooseColor(session_.Fields().paintColor);
    if (!chosen) return;
    Apply([color = *chosen](Session& s, RunUpdates&) { s.SetPaintColor(color); }, Shows::Controls);
}

void Explorer::ApplyRuleFlags() {
    ReadFields();
    Apply([](Session& s, RunUpdates&) { s.ApplyRuleFlags(); }, Shows::Controls);
}

void Explorer::ApplyRuleNumber() {
    ReadFields();
    Apply([](Session& s, RunUpdates&) { s.ApplyRuleNumber(); }, Shows::Controls);
}

// Beyond a limit nothing changes: no read-out, no redraw, no progress.
void Explorer::Zoom(int delta) {
    Apply([delta](Session& s, RunUpdates& updates) { s.Zoom(delta, updates); }, Shows::Nothing);
}

// The progress bar keeps the position of the last column drawn.
void Explorer::ApplyShowMask() {
    ReadFields();
    Apply([](Session& s, RunUpdates& updates) { s.Redraw(updates); }, Shows::Nothing);
}

void Explorer::SetRule(int rule) {
    if (!ReadFields()) return;
    Apply([rule](Session& s, RunUpdates&) { s.SetRule(rule); }, Shows::Controls);
    BrowseIfIdle();
}

void Explorer::ChangeRule(int (*change)(int rule)) {
    if (!ReadFields()) return;
    Apply([change](Session& s, RunUpdates&) { s.SetRule(change ? change(s.Rule()) : s.RandomRule()); },
          Shows::Controls);
    BrowseIfIdle();
}

void Explorer::ResetIfIdle() {
    if (activity_ == Activity::Idle) Reset();
}

void Explorer::BrowseIfIdle() {
    if (activity_ != Activity::Idle) return;
    pendingShows_ = Shows::Status;  // a random row's fresh seed
    Launch(RunEngine::RunKind::Browse, Activity::Busy);
}

void Explorer::ChooseFirstRow(FirstRow::Mode mode) {
    Apply([mode](Session& s, RunUpdates&) { s.ChooseFirstRow(mode); }, Shows::Status);
    ResetIfIdle();
}

// A pattern that is not one changes nothing, the checked mode included.
void Explorer::AskPattern() {
    const SessionFields fields = ShownFields();
    const auto text =
        display_.AskText("Pattern", "The first row's cells, 0 for dead and 1 for live:", fields.firstRow.pattern);
    const auto pattern = text ? ParsePattern(*text) : std::nullopt;
    if (text && !pattern) display_.Message(Tone::Warning, PatternMessage);
    if (!pattern) {
        ExplorerReport report = NewReport();
        AddFields(report, ShownFields(), false);
        return display_.Show(report);
    }
    const FirstRow asked{FirstRow::Mode::Pattern, fields.firstRow.density, fields.firstRow.seed, *pattern};
    if (const auto problem = PatternWidthProblem(asked, fields.ringWidth))
        return display_.Message(Tone::Warning, PatternWidthMessage(*problem));
    Apply([pattern = *pattern](Session& s, RunUpdates&) { s.SetPattern(pattern); }, Shows::Status);
    ResetIfIdle();
}

void Explorer::AskDensity() {
    const SessionFields fields = ShownFields();
    const auto text =
        display_.AskText("Density", "Live cells in a random row, in percent:", std::to_string(fields.firstRow.density));
    if (!text) return;
    const auto density = ParseCountField(*text, FirstRow::MinDensity, FirstRow::MaxDensity);
    if (!density) {
        display_.Message(Tone::Warning,
                         RangeMessage(std::to_string(FirstRow::MinDensity), std::to_string(FirstRow::MaxDensity)));
        return;
    }
    Apply([density = *density](Session& s, RunUpdates&) { s.SetDensity(density); }, Shows::Status);
    if (fields.firstRow.mode == FirstRow::Mode::Random) ResetIfIdle();
}

// An empty seed lets every reset draw a fresh one.
void Explorer::AskSeed() {
    const SessionFields fields = ShownFields();
    const auto text = display_.AskText("Seed", "The seed of random rows; empty for a fresh seed at every reset:",
                                       std::to_string(fields.firstRow.seed));
    if (!text) return;
    const auto seed = ParseSeed(*text);
    if (!seed && !Trimmed(*text).empty()) {
        display_.Message(Tone::Warning, RangeMessage("0", std::to_string(UINT64_MAX)));
        return;
    }
    Apply([seed](Session& s, RunUpdates&) { s.SetSeed(seed); }, Shows::Status);
    if (fields.firstRow.mode == FirstRow::Mode::Random) ResetIfIdle();
}

void Explorer::SetEdges(Edges edges) {
    Apply([edges](Session& s, RunUpdates&) { s.SetEdges(edges); }, Shows::Status);
    ResetIfIdle();
}

// A width out of range is asked for again, as typed.
void Explorer::AskRingWidth() {
    const int most = session_.view().Width();
    const int asked = session_.view().RingWidthAsked();
    std::string typed = asked == 0 ? "" : std::to_string(asked);
    for (;;) {
        const auto text = display_.AskText(
            "Ring width",
            "Cells in the ring, 1 to " + std::to_string(most) + "; empty for as wide as the picture:", typed);
        if (!text) return;
        const bool followPicture = Trimmed(*text).empty();
        const std::optional<int> cells = followPicture ? std::optional(0) : ParseCountField(*text, 1, most);
        if (!cells) {
            display_.Message(Tone::Warning, RangeMessage("1", std::to_string(most)));
        } else if (const auto problem =
                       PatternWidthProblem(session_.automaton().firstRow, followPicture ? most : *cells)) {
            display_.Message(Tone::Warning, PatternWidthMessage(*problem));
        } else {
            return SetRingWidth(*cells);
        }
        typed = *text;
    }
}

void Explorer::SetRingWidth(int cells) {
    if (RunStillActive()) return;
    Apply([cells](Session& s, RunUpdates&) { s.SetRingWidth(cells); }, Shows::Status);
    Reset();
}

void Explorer::SetSpeed(int stepsPerSecond) {
    Apply([stepsPerSecond](Session& s, RunUpdates&) { s.SetSpeed(stepsPerSecond); }, Shows::Status);
}

void Explorer::ChangeSpeed(int steps) {
    Apply([steps](Session& s, RunUpdates&) { s.SetSpeed(ChangedSpeed(s.speed(), steps)); }, Shows::Status);
}

void Explorer::SetFollow(bool on) {
    Apply([on](Session& s, RunUpdates&) { s.SetFollow(on); }, Shows::Status);
}

void Explorer::SetGrowWhenBrowsing(bool on) {
    Apply([on](Session& s, RunUpdates&) { s.SetGrowWhenBrowsing(on); }, Shows::Status);
}

void Explorer::SetDifference(bool on) {
    Apply(
        [on](Session& s, RunUpdates& updates) {
            s.SetFlipAtSeed(on);
            s.Redraw(updates);
            updates.SetPosition(0);
        },
        Shows::Status);
}

void Explorer::DifferAt(int x, int y) {
    Apply(
        [x, y](Session& s, RunUpdates& updates) {
            s.SetFlipAtPointer(x, y);
            s.Redraw(updates);
            updates.SetPosition(0);
        },
        Shows::Status);
}

// Past the kept history, the run's own previous generation is computed
// again on the worker, as a jump, when the run explains its current row.
void Explorer::StepBack() {
    if (session_.StepsBackByRecomputing()) {
        const std::int64_t previous = session_.automaton().generation - 1;
        Launch(RunEngine::RunKind::GoTo, Activity::Jumping, previous);
        if (activity_ == Activity::Jumping) steppingBackTo_ = previous;
        return;
    }
    Apply(
        [this](Session& s, RunUpdates& updates) {
            const Session::SteppedBack done = s.StepBack(updates);
            stepBackNote_ = StepBackNote(done);
            if (done.kind == Session::SteppedBack::Kind::Undone || done.kind == Session::SteppedBack::Kind::Predecessor)
                updates.SetStepReadout(s.automaton().generation);
        },
        Shows::Status);
}

// A refused entry is asked for again, as typed.
void Explorer::AskGoTo() {
    const std::int64_t current = session_.automaton().generation;
    std::string typed = std::to_string(current);
    std::optional<std::int64_t> generation;
    while (!generation) {
        const auto text = display_.AskText(
            "Go to generation",
            "The generation to go to, 0 to " + std::to_string(Session::MaxGeneration) + ", or +N and -N from here:",
            typed);
        if (!text) return;
        generation = ParseGoToGeneration(*text, current, Session::MaxGeneration);
        typed = *text;
        if (!generation) {
            display_.Message(Tone::Warning, RangeMessage("0", std::to_string(Session::MaxGeneration)));
            continue;
        }
        const Automaton& a = session_.automaton();
        const std::uint64_t bytes =
            Session::GoToBytes(a.edges, a.cellsWide, current, *generation, session_.measures().Flip().has_value());
        if (const auto problem = JumpMemoryProblem(bytes, *generation)) {
            display_.Message(Tone::Warning, *problem);
            generation.reset();
        }
    }
    ReadFields();
    Launch(RunEngine::RunKind::GoTo, Activity::Jumping, *generation);
}

void Explorer::CopyRecipe() { display_.SetClipboardText(FormatRecipe(session_.PictureRecipe())); }

// A recipe takes the run it describes and goes to the last generation of
// its picture: generation + generations - 1 when it gives both, else its
// generation. One that cannot be taken changes nothing and says why.
void Explorer::PasteRecipe() {
    const auto parsed = ParseRecipe(display_.ClipboardText());
    if (const auto* error = std::get_if<RecipeError>(&parsed)) return display_.Message(Tone::Warning, error->message);
    const Recipe& recipe = std::get<Recipe>(parsed);
    const int most = session_.view().Width();
    if (recipe.Gives(RecipeKey::Width) && recipe.width > most) {
        return display_.Message(Tone::Warning, "The recipe's ring is " + std::to_string(recipe.width) +
                                                   " cells wide, this window's picture " + std::to_string(most) +
                                                   ": widen the window, or change the recipe's width.");
    }
    const int width = recipe.Gives(RecipeKey::Width) ? recipe.width : session_.automaton().cellsWide;
    if (const auto problem = PatternWidthProblem(recipe.firstRow, width))
        return display_.Message(Tone::Warning, "The recipe's row does not fit: " + *problem + ".");
    std::int64_t target = recipe.generation;
    if (recipe.Gives(RecipeKey::Generations)) target += recipe.generations - 1;
    target = std::min(target, Session::MaxGeneration);
    const std::uint64_t bytes = Session::GoToBytes(recipe.edges, width, 0, target, recipe.flip.has_value());
    if (const auto problem = JumpMemoryProblem(bytes, target)) return display_.Message(Tone::Warning, *problem);
    // The recipe's width becomes the ring's; one as wide as the picture
    // follows it again.
    const bool otherWidth = recipe.Gives(RecipeKey::Width) && recipe.width != session_.automaton().cellsWide;
    Apply(
        [recipe, otherWidth](Session& s, RunUpdates&) {
            if (otherWidth) s.SetRingWidth(recipe.width);
            s.TakeRecipe(recipe);
        },
        Shows::Controls);
    pendingShows_ = Shows::Status;  // a fresh seed
    Launch(RunEngine::RunKind::Replay, Activity::Jumping, target);
}

void Explorer::OpenAtlas() { display_.OpenAtlas(ShownFields()); }
void Explorer::OpenMeasures() { display_.OpenMeasures(); }
void Explorer::OpenBasins() { display_.OpenBasins(ShownFields()); }

void Explorer::TakeBasinRow(int width, const std::vector<std::uint8_t>& row) {
    StopRun();
    const std::string pattern = PatternOfRow(row);
    Apply(
        [width, pattern](Session& s, RunUpdates&) {
            s.SetRingWidth(width);
            s.SetPattern(pattern);
        },
        Shows::Controls);
    Reset();
}
void Explorer::ShowHelp() { display_.ShowHelp(HelpText()); }
void Explorer::ShowAbout() { display_.ShowAbout(); }
void Explorer::Quit() { display_.Close(); }

void Explorer::MovePointer(int x, int y) {
    Apply([=](Session& s, RunUpdates&) { s.MovePointer(x, y); }, Shows::Pointer);
}

void Explorer::PressLeft(int x, int y) {
    ReadFields();  // the paint colour as the fields hold it now
    Apply([=](Session& s, RunUpdates&) { s.PressLeft(x, y); }, Shows::Pointer);
}

void Explorer::ReleaseLeft() {
    Apply([](Session& s, RunUpdates&) { s.ReleaseLeft(); }, Shows::Pointer);
}

void Explorer::PressRight(int x, int y) {
    Apply([=](Session& s, RunUpdates&) { s.PressRight(x, y); }, Shows::Pointer);
}

void Explorer::ReleaseRight(int x, int y) {
    Apply([=](Session& s, RunUpdates& updates) { s.ReleaseRight(x, y, updates); }, Shows::Pointer);
}

// Like "+" and "-", but around the cell under the pointer; not during a
// run, while the buttons are disabled.
void Explorer::ZoomAt(int delta, int x, int y) {
    if (activity_ != Activity::Idle) return;
    Apply([=](Session& s, RunUpdates& updates) { s.ZoomAround(delta, x, y, updates); }, Shows::Nothing);
}

}  // namespace brindle
