// The commands behind the buttons, and the runs they start.

#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "resources/dialog_templates.h"
#include "window/automaton_dialog.h"
#include "window/command_table.h"
#include "window/picture_widget.h"

namespace brindle {

namespace {
constexpr const char* RunNotStartedMessage = "The run could not start: the system has no thread to spare.";
}  // namespace

void AutomatonDialog::Apply(RunEngine::Command command, Shows shows) {
    if (RunStillActive()) {
        engine_.Post(std::move(command));
        if (shows == Shows::Pointer) return;
        pendingShows_ = std::max(pendingShows_, shows);
        showAfter_ = engine_.CommandsPosted();
        return;
    }
    command(session_, redrawUpdates_);
    ShowSession(shows);
}

SessionFields AutomatonDialog::ShownFields() { return RunStillActive() ? lastFields_ : session_.Fields(); }

void AutomatonDialog::ShowSession(Shows shows) {
    if (session_.TakeRedrawn()) frame_.Publish(session_.view().Surface());
    if (frame_.TakeFresh()) picture_->update();
    ShowRunUpdates(redrawUpdates_, progressBar_, stepReadout_);
    ShowPointerReadout(session_.pointerReadout());
    zoomReadout_->setText(QString("x%1").arg(session_.view().zoom));
    EnableMenus(true);
    ShowMeasures(session_.TakePoints(), session_.measures().FoundCycle(), session_.measures().Difference());
    if (shows == Shows::Controls) WriteControlsFrom(session_.Fields());
    if (shows == Shows::Status) ShowStatusFrom(session_.Fields());
}

void AutomatonDialog::ShowPointerReadout(const std::string& readout) {
    if (!readout.empty()) coordinatesLabel_->setText(QString::fromStdString(readout));
}

// The window's thread learns of a run's end on its frame timer, like
// everything else the run shows, not from a queued call: ThreadSanitizer
// cannot see the lock inside Qt's event queue, so every call queued from a
// worker is reported as a race, and real races would hide among them.
void AutomatonDialog::Launch(RunEngine::RunKind kind, std::int64_t target) {
    if (engine_.Start(session_, kind, target)) {
        frameTimer_.start();
        return;
    }
    // A run that cannot start gives the controls back, Auto cleared, and
    // says so.
    autoButton_->setChecked(false);
    jumping_ = false;
    SetControlsEnabled(true, false);
    prompts.message(this, QMessageBox::Critical, RunNotStartedMessage);
}

// Once a display frame during a run.
void AutomatonDialog::ShowRunFrame() {
    if (!engine_.Active()) return FinishRun();
    ShowRunLatest();
}

void AutomatonDialog::ShowRunLatest() {
    ShowRunUpdates(runUpdates_, progressBar_, stepReadout_);
    if (const auto report = engine_.TakeReport()) ShowReport(*report);
    if (frame_.TakeFresh()) picture_->update();
}

// The fields a run's commands changed are shown once the run has taken
// every command that may change them, so that a control the user has just
// changed never shows the value from before.
void AutomatonDialog::ShowReport(const RunReport& report) {
    lastFields_ = report.fields;
    ShowPointerReadout(report.pointerReadout);
    ShowMeasures(report.points, report.cycle, report.difference);
    if (report.commandsApplied < showAfter_) return;
    if (pendingShows_ == Shows::Controls) WriteControlsFrom(report.fields);
    if (pendingShows_ == Shows::Status) ShowStatusFrom(report.fields);
    pendingShows_ = Shows::Nothing;
}

void AutomatonDialog::FinishRun() {
    engine_.Join();
    frameTimer_.stop();
    // Its fields are the session's now; its points are not anywhere else.
    if (const auto report = engine_.TakeReport()) ShowMeasures(report->points, report->cycle, report->difference);
    ShowRunUpdates(runUpdates_, progressBar_, stepReadout_);
    ShowSession(std::exchange(pendingShows_, Shows::Nothing));
    lastFields_ = session_.Fields();
    // A jump ends by itself with Auto still checked.
    if (std::exchange(jumping_, false)) autoButton_->setChecked(false);
    SetControlsEnabled(true, false);
    if (std::exchange(stepFocusPending_, false)) {
        const QWidget* focused = focusWidget();
        if (focused == nullptr || focused == canvas_) Control(IdStep)->setFocus(Qt::OtherFocusReason);
    }
}

// A command that arrives while a run is active (a mnemonic's click lands
// 100 ms after its key, when a run may have started meanwhile) does what a
// disabled control does: nothing. One that arrives after the run's end but
// before the frame timer has seen it finishes that run first.
bool AutomatonDialog::RunStillActive() {
    if (RunActive()) return true;
    if (engine_.Started()) FinishRun();
    return false;
}

void AutomatonDialog::StartReset() {
    if (RunStillActive()) return;
    pendingShows_ = Shows::Status;  // a random row's fresh seed
    SetControlsEnabled(false, false);
    Launch(RunEngine::RunKind::Reset);
}

void AutomatonDialog::StartStep() {
    if (RunStillActive()) return;
    ReadControls();
    SetControlsEnabled(false, false);
    Launch(RunEngine::RunKind::Step);
}

// The button has already changed its check state.
void AutomatonDialog::ToggleAuto() {
    if (!autoButton_->isChecked()) {
        // The run ends after the step under way and enables the group.
        focus_->Park({autoButton_});
        autoButton_->setEnabled(false);
        engine_.RequestStop();
        return;
    }
    if (RunStillActive()) {
        autoButton_->setChecked(false);
        return;
    }
    SetControlsEnabled(false, true);
    Launch(RunEngine::RunKind::Continuous);
}

// Between runs only: the button is in the command group.
void AutomatonDialog::PickPaintColor() {
    if (RunStillActive()) return;
    ReadControls();
    const PaintColor current = session_.Fields().paintColor;
    const auto chosen = prompts.chooseColor(this, QColor(current.red, current.green, current.blue));
    if (!chosen) return;
    const PaintColor color{static_cast<std::uint8_t>(chosen->red()), static_cast<std::uint8_t>(chosen->green()),
                           static_cast<std::uint8_t>(chosen->blue())};
    Apply([color](Session& s, RunUpdates&) { s.SetPaintColor(color); }, Shows::Controls);
}

void AutomatonDialog::ApplyRuleFlags() {
    ReadControls();
    Apply([](Session& s, RunUpdates&) { s.ApplyRuleFlags(); }, Shows::Controls);
}

void AutomatonDialog::ApplyRuleNumber() {
    ReadControls();
    Apply([](Session& s, RunUpdates&) { s.ApplyRuleNumber(); }, Shows::Controls);
}

void AutomatonDialog::ZoomIn() { Zoom(+1); }
void AutomatonDialog::ZoomOut() { Zoom(-1); }

// Beyond a limit nothing changes: no read-out, no redraw, no progress.
void AutomatonDialog::Zoom(int delta) {
    Apply([delta](Session& s, RunUpdates& updates) { s.Zoom(delta, updates); }, Shows::Nothing);
}

// The progress bar keeps the position of the last column drawn.
void AutomatonDialog::ApplyShowMask() {
    ReadControls();
    Apply([](Session& s, RunUpdates& updates) { s.Redraw(updates); }, Shows::Nothing);
}

void AutomatonDialog::HandleSystemCommand(unsigned id) {
    if (id == CommandAbout)
        prompts.showAbout(this);
    else if (id == CommandGenerate)
        GenerateCatalogue();
}

void AutomatonDialog::ShowHelp() { prompts.showHelp(this, QString::fromStdString(HelpText())); }

}  // namespace brindle
