// The commands behind the buttons, and the runs they start.

#include <QLabel>
#include <QPushButton>
#include <utility>

#include "resources/dialog_templates.h"
#include "window/automaton_dialog.h"
#include "window/picture_widget.h"

namespace brindle {

namespace {
constexpr const char* HelpText =
    "Brindle steps an elementary cellular automaton: a ring of cells, each row "
    "of the picture one generation, the newest below the last.\n\n"
    "Step (Enter): one generation.  Auto: step until cleared.  Reset: the "
    "first row again.\n"
    "000 ... 111 or the number field: the rule, 0 to 255.\n"
    "+ and -: magnify from 1 to 40.  Show mask: highlight the rows computed "
    "since the history last wrapped.\n"
    "R, G, B or Color...: the paint colour.  Save...: the picture as PNG.\n\n"
    "Left button on the picture: paint cells of the current generation.\n"
    "Right button: drag to pan a magnified picture.  Wheel: zoom around the "
    "pointer.\n\n"
    "Page Down, Page Up: the next and previous rule.  Rule menu: a random rule, "
    "its mirror, complement or both.\n"
    "First row menu: a single cell, a random row (its density and seed) or a "
    "pattern of 0 and 1.\n"
    "Speed menu: full speed down to 10 steps a second; Ctrl+Up faster, "
    "Ctrl+Down slower.  View menu: follow the run; F2 the rule atlas.\n"
    "File menu: Generate writes the catalogue of all 256 rules into the folder "
    "Pics of the working directory, which must exist.\n"
    "Ctrl+S: save.  Esc or Ctrl+Q: quit.";
constexpr const char* RunNotStartedMessage = "The run could not start: the system has no thread to spare.";
}  // namespace

void AutomatonDialog::ResetRun(RunUpdates& updates) {
    {
        std::lock_guard<FairMutex> guard(stateLock_);
        automaton_.ResetGrid(updates);
        view_.RedrawView(updates);
    }
    updates.SetStepReadout(0);
    updates.SetPosition(0);
}

void AutomatonDialog::StepRun(RunUpdates& updates, const std::atomic<bool>* stillWanted) {
    std::int64_t generation = 0;
    {
        std::lock_guard<FairMutex> guard(stateLock_);
        if (stillWanted != nullptr && !stillWanted->load()) return;
        automaton_.ComputeNextGeneration(updates);
        if (follow_.load()) view_.KeepRowInView(automaton_.CurrentRow());
        view_.RedrawView(updates);
        generation = automaton_.generation;
    }
    updates.SetStepReadout(generation);
    updates.SetPosition(0);
}

// The window's thread learns of a run's end on its frame timer, like
// everything else the run shows, not from a queued call: ThreadSanitizer
// cannot see the lock inside Qt's event queue, so every call queued from a
// worker is reported as a race, and real races would hide among them.
void AutomatonDialog::Launch(std::function<void()> work) {
    const auto body = [this, work = std::move(work)] {
        work();
        WithState([this](Automaton&, View& view) { frame_.PublishStale(view.Surface()); });
    };
    if (runs_.Start(body)) {
        frameTimer_.start();
        return;
    }
    // A run that cannot start gives the controls back, Auto cleared, and
    // says so.
    autoRequested_.store(false);
    autoButton_->setChecked(false);
    SetControlsEnabled(true, false);
    prompts.message(this, QMessageBox::Critical, RunNotStartedMessage);
}

// Once a display frame during a run.
void AutomatonDialog::ShowRunUpdates() {
    if (!runs_.Active()) return FinishRun();
    ShowUpdates();
}

void AutomatonDialog::ShowUpdates() {
    runUpdates_.ShowOn(progressBar_, stepReadout_);
    if (frame_.TakeFresh()) picture_->update();
}

// A redraw on the window's thread reports every column it draws; the bar
// shows where it ended, as one repaint instead of one a column.
void AutomatonDialog::ShowRedrawUpdates() { redrawUpdates_.ShowOn(progressBar_, stepReadout_); }

void AutomatonDialog::FinishRun() {
    runs_.Join();
    frameTimer_.stop();
    ShowUpdates();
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
    if (frameTimer_.isActive()) FinishRun();
    return false;
}

void AutomatonDialog::StartReset() {
    if (RunStillActive()) return;
    DrawFreshSeed();
    ShowStatus();
    SetControlsEnabled(false, false);
    Launch([this] { ResetRun(runUpdates_); });
}

void AutomatonDialog::StartStep() {
    if (RunStillActive()) return;
    ReadControls();
    SetControlsEnabled(false, false);
    Launch([this] { StepRun(runUpdates_); });
}

// The button has already changed its check state.
void AutomatonDialog::ToggleAuto() {
    if (!autoButton_->isChecked()) {
        // The run ends after the step under way and enables the group.
        focus_->Park({autoButton_});
        autoButton_->setEnabled(false);
        autoRequested_.store(false);
        pacer_.Wake();
        return;
    }
    if (RunStillActive()) {
        autoButton_->setChecked(false);
        return;
    }
    SetControlsEnabled(false, true);
    autoRequested_.store(true);
    Launch([this] {
        pacer_.Begin();
        while (pacer_.WaitForStep(autoRequested_)) StepRun(runUpdates_, &autoRequested_);
    });
}

void AutomatonDialog::PickPaintColor() {
    ReadControls();
    const auto chosen = prompts.chooseColor(this, QColor(paintColor.red, paintColor.green, paintColor.blue));
    if (!chosen) return;
    paintColor = {static_cast<std::uint8_t>(chosen->red()), static_cast<std::uint8_t>(chosen->green()),
                  static_cast<std::uint8_t>(chosen->blue())};
    WriteControls();
}

void AutomatonDialog::ApplyRuleFlags() {
    ReadControls();
    WithState([](Automaton& automaton, View&) { automaton.RuleNumberFromFlags(); });
    WriteControls();
}

void AutomatonDialog::ApplyRuleNumber() {
    ReadControls();
    WithState([](Automaton& automaton, View&) { automaton.FlagsFromRuleNumber(); });
    WriteControls();
}

void AutomatonDialog::ShowZoom(int zoom) { zoomReadout_->setText(QString("x%1").arg(zoom)); }

void AutomatonDialog::ZoomIn() { Zoom(+1); }
void AutomatonDialog::ZoomOut() { Zoom(-1); }

// Beyond a limit nothing changes: no read-out, no redraw, no progress.
void AutomatonDialog::Zoom(int delta) {
    int zoom = 0;
    {
        std::lock_guard<FairMutex> guard(stateLock_);
        zoom = view_.zoom + delta;
        if (zoom < MinZoom || zoom > MaxZoom) return;
        view_.zoom = static_cast<std::uint8_t>(zoom);
        view_.ClampOffsets();
    }
    ShowZoom(zoom);
    WithState([this](Automaton&, View& view) { view.RedrawView(redrawUpdates_); });
    redrawUpdates_.SetPosition(0);
    ShowRedrawUpdates();
}

// The progress bar keeps the position of the last column drawn.
void AutomatonDialog::ApplyShowMask() {
    ReadControls();
    WithState([this](Automaton&, View& view) { view.RedrawView(redrawUpdates_); });
    ShowRedrawUpdates();
}

void AutomatonDialog::HandleSystemCommand(unsigned id) {
    if (id == CommandAbout)
        prompts.showAbout(this);
    else if (id == CommandGenerate)
        GenerateCatalogue();
}

void AutomatonDialog::ShowHelp() { prompts.message(this, QMessageBox::Information, HelpText); }

}  // namespace brindle
