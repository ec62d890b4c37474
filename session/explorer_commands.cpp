// The explorer's commands: Invoke runs each by its id, and the commands of
// runs and of the pointer. Each applies to the session at once or is posted
// to the run, and says what it shows.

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
#include "session/explorer_files.h"
#include "session/explorer_prompts.h"
#include "session/field_parsing.h"
#include "session/status_text.h"

namespace brindle {

// A run that has ended (before Tick saw it) is finished first; a command
// not available now changes nothing and shows the activity again, so that
// a control the user moved (Auto) shows it as it is.
void Explorer::Invoke(const Command& command, bool on) {
    // Called for its effect alone, the answer being dropped: the availability test below then
    // judges the state after the ended run, not before it.
    RunStillActive();
    // This is the gate for the operations below: Reset, Step and StepBack launch or apply without
    // asking again whether they are available.
    if (!Enabled(command)) return ShowActivity();
    // What the number means depends on the id: a first row mode, an edge kind or a speed. The
    // casts below check nothing, so the table must hold a value of the enum concerned.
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
            return Prompts(*this).ApplyRuleFlags();
        case CommandId::RuleNumber:
            return Prompts(*this).ApplyRuleNumber();
        case CommandId::PickColor:
            return Prompts(*this).PickPaintColor();
        case CommandId::ShowMask:
            return Prompts(*this).ApplyShowMask();
        case CommandId::Save:
            return Files(*this).SavePicture();
        case CommandId::Generate:
            return Files(*this).GenerateCatalogue();
        case CommandId::Quit:
            return display_.Close();
        case CommandId::StepBack:
            return StepBack();
        case CommandId::GoTo:
            return Prompts(*this).AskGoTo();
        case CommandId::CopyRecipe:
            return Files(*this).CopyRecipe();
        case CommandId::CopyRow:
            return Files(*this).CopyRow();
        case CommandId::PasteRecipe:
            return Files(*this).PasteRecipe();
        case CommandId::NextRule:
            // Neither this nor the step down keeps within 0 to 255: from 255 it hands on 256, and
            // from 0 the other hands on -1, straight to the settings' SetRule.
            return ChangeRule([](int rule) { return rule + 1; });
        case CommandId::PreviousRule:
            return ChangeRule([](int rule) { return rule - 1; });
        case CommandId::RandomRule:
            // Null stands for a random rule, which is drawn by the session's settings and not made
            // from the current rule.
            return ChangeRule(nullptr);
        case CommandId::Mirror:
            return ChangeRule(MirrorRule);
        case CommandId::Complement:
            return ChangeRule(ComplementRule);
        case CommandId::MirrorAndComplement:
            return ChangeRule(MirrorComplementRule);
        case CommandId::FirstRowMode:
            return Prompts(*this).ChooseFirstRow(static_cast<FirstRow::Mode>(argument));
        case CommandId::Pattern:
            return Prompts(*this).AskPattern();
        case CommandId::Density:
            return Prompts(*this).AskDensity();
        case CommandId::Seed:
            return Prompts(*this).AskSeed();
        case CommandId::Edges:
            return Prompts(*this).SetEdges(static_cast<Edges>(argument));
        case CommandId::RingWidth:
            return Prompts(*this).AskRingWidth();
        case CommandId::Speed:
            return Prompts(*this).SetSpeed(argument);
        case CommandId::Faster:
            return Prompts(*this).ChangeSpeed(-1);
        case CommandId::Slower:
            return Prompts(*this).ChangeSpeed(+1);
        case CommandId::ZoomIn:
            return Prompts(*this).Zoom(+1);
        case CommandId::ZoomOut:
            return Prompts(*this).Zoom(-1);
        case CommandId::Follow:
            return Prompts(*this).SetFollow(on);
        case CommandId::GrowWhenBrowsing:
            return Prompts(*this).SetGrowWhenBrowsing(on);
        case CommandId::Difference:
            return Prompts(*this).SetDifference(on);
        case CommandId::Measures:
            return display_.OpenMeasures();
        case CommandId::Atlas:
            // ShownFields and not the session's own fields, since a run may hold the session; the
            // fields are then those of its latest report.
            return display_.OpenAtlas(ShownFields());
        case CommandId::Basins:
            return display_.OpenBasins(ShownFields());
        case CommandId::Derrida:
            return display_.OpenDerrida(ShownFields());
        case CommandId::Help:
            return display_.ShowHelp(HelpText());
        case CommandId::About:
            return display_.ShowAbout();
    }
}

void Explorer::Invoke(CommandId id, int argument, bool on) { Invoke(CommandOf(id, argument), on); }

void Explorer::Reset() {
    // Set ahead of the launch, so that it is in place by the time the run has something to show.
    pendingShows_ = Shows::Status;  // a random row's fresh seed
    Launch(RunEngine::RunKind::Reset, Activity::Busy);
}

void Explorer::Step() {
    // The result is dropped, so the step goes on even after a field's message, where SetRule and
    // ChangeRule stop.
    ReadFields();
    Launch(RunEngine::RunKind::Step, Activity::Busy);
}

// Checked as it already is, Auto shows it again.
void Explorer::SetAuto(bool on) {
    // Stopping counts as off, so clearing Auto a second time asks for no second stop. A jump
    // counts as on, so clearing Auto ends it as it ends a continuous run.
    if (on == (activity_ == Activity::Running || activity_ == Activity::Jumping)) return ShowActivity();
    if (!on) {
        activity_ = Activity::Stopping;
        ShowActivity();
        // This only asks. The session is not back on return; the run's end is picked up later, by
        // Tick or RunStillActive.
        engine_.RequestStop();
        return;
    }
    Launch(RunEngine::RunKind::Continuous, Activity::Running);
}

void Explorer::SetRule(int rule) {
    // Read first, because Shows::Controls writes every control anew and would overwrite an edit
    // the session had not yet taken.
    if (!ReadFields()) return;
    // The rule is captured by value, as during a run the command is carried out on the worker,
    // perhaps after this call has returned.
    Apply([rule](Session& s, RunUpdates&) { s.settings().SetRule(rule); }, Shows::Controls);
    BrowseIfIdle();
}

void Explorer::ChangeRule(int (*change)(int rule)) {
    if (!ReadFields()) return;
    // The current rule is read inside the command, not before posting it. Two steps up from rule
    // 30, posted before the run takes either, thus give 31 and then 32; read here, both would give
    // 31.
    Apply([change](Session& s,
                   RunUpdates&) { s.settings().SetRule(change ? change(s.Rule()) : s.settings().RandomRule()); },
          Shows::Controls);
    BrowseIfIdle();
}

void Explorer::ResetIfIdle() {
    if (activity_ == Activity::Idle) Reset();
}

void Explorer::BrowseIfIdle() {
    // A run under way takes the posted rule and goes on, so nothing is launched over it.
    if (activity_ != Activity::Idle) return;
    pendingShows_ = Shows::Status;  // a random row's fresh seed
    Launch(RunEngine::RunKind::Browse, Activity::Busy);
}

void Explorer::SetRingWidth(int cells) {
    // This also finishes a run that has ended unseen, so the width is applied at once and the
    // reset after it finds the session free.
    if (RunStillActive()) return;
    Apply([cells](Session& s, RunUpdates&) { s.SetRingWidth(cells); }, Shows::Status);
    Reset();
}

// Past the kept history, the run's own previous generation is computed
// again on the worker, as a jump, when the run explains its current row.
void Explorer::StepBack() {
    if (session_.StepsBackByRecomputing()) {
        // Reading the session directly relies on no run holding it. At generation 500 the jump's
        // target is 499.
        const std::int64_t previous = session_.automaton().generation - 1;
        Launch(RunEngine::RunKind::GoTo, Activity::Jumping, previous);
        // A launch can fail and give the controls back, so the target is noted only when the jump
        // is really under way.
        if (activity_ == Activity::Jumping) steppingBackTo_ = previous;
        return;
    }
    // The command writes stepBackNote_, a member of the owner's thread. That holds because a step
    // back is applied between runs, at once on this thread; posted to a run, it would write from
    // the worker.
    Apply(
        [this](Session& s, RunUpdates& updates) {
            const Session::SteppedBack done = s.StepBack(updates);
            stepBackNote_ = StepBackNote(done);
            if (done.kind == Session::SteppedBack::Kind::Undone || done.kind == Session::SteppedBack::Kind::Predecessor)
                updates.SetStepReadout(s.automaton().generation);
        },
        Shows::Status);
}

void Explorer::TakeBasinRow(int width, const std::vector<std::uint8_t>& row) {
    // Waits for the run to end, so that the row and width go into the session at once and the
    // reset can start.
    StopRun();
    const std::string pattern = PatternOfRow(row);
    Apply(
        [width, pattern](Session& s, RunUpdates&) {
            s.SetRingWidth(width);
            s.settings().SetPattern(pattern);
        },
        Shows::Controls);
    Reset();
}

// Pointer input changes no field; the wheel's zoom is not for a run, during
// which the buttons are disabled.
void Explorer::Point(const PointerInput& input) {
    const int x = input.x, y = input.y;
    switch (input.kind) {
        case PointerInput::Kind::Move:
            return Apply([=](Session& s, RunUpdates&) { s.picture().MovePointer(x, y); }, Shows::Pointer);
        case PointerInput::Kind::PressLeft:
            // A field that fails to read gives its message, but the press still goes on.
            ReadFields();  // the paint colour as the fields hold it now
            return Apply([=](Session& s, RunUpdates&) { s.picture().PressLeft(x, y); }, Shows::Pointer);
        case PointerInput::Kind::ReleaseLeft:
            return Apply([](Session& s, RunUpdates&) { s.picture().ReleaseLeft(); }, Shows::Pointer);
        case PointerInput::Kind::FlipAt:
        case PointerInput::Kind::AddToFlip:
            return Apply(
                [=, adding = input.kind == PointerInput::Kind::AddToFlip](Session& s, RunUpdates& updates) {
                    s.SetFlipAtPointer(x, y, adding);
                    // The redraw follows the flip, so that the picture shows the new columns; the
                    // position then returns to 0 from whatever progress the redraw reported.
                    s.picture().Redraw(updates);
                    updates.SetPosition(0);
                },
                Shows::Status);
        case PointerInput::Kind::PressRight:
            return Apply([=](Session& s, RunUpdates&) { s.picture().PressRight(x, y); }, Shows::Pointer);
        case PointerInput::Kind::ReleaseRight:
            return Apply([=](Session& s, RunUpdates& updates) { s.picture().ReleaseRight(x, y, updates); },
                         Shows::Pointer);
        case PointerInput::Kind::ZoomIn:
        case PointerInput::Kind::ZoomOut:
            // The activity is tested without RunStillActive, so a notch arriving after a run has
            // ended but before the explorer has finished it is dropped too.
            if (activity_ != Activity::Idle) return;
            return Apply([=, delta = input.kind == PointerInput::Kind::ZoomIn ? +1 : -1](
                             Session& s, RunUpdates& updates) { s.picture().ZoomAround(delta, x, y, updates); },
                         Shows::Nothing);
    }
}

}  // namespace brindle
