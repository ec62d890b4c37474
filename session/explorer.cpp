// The explorer's runs and what it shows of them.

#include "session/explorer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/basin_field.h"
#include "resources/dialog_templates.h"
#include "session/command_table.h"
#include "session/field_parsing.h"
#include "session/status_text.h"

namespace brindle {

namespace {
// Launch shows this when the engine reports that it could not start.
constexpr const char* RunNotStartedMessage = "The run could not start: the system has no thread to spare.";
}  // namespace

// Gives StatusLine and ShownFields real values to work from before any report has been made.
Explorer::Explorer(ExplorerDisplay& display, FrameSink& frames) : display_(display), frames_(frames) {
    lastFields_ = session_.Fields();
}

// The run works on session_, so it must have stopped before the members go. FinishRun is left out
// here, as it would call the display.
Explorer::~Explorer() { engine_.Stop(); }

// The run is stopped first because everything after it touches the session directly. The cached
// view sizes are refreshed before NewReport copies them, and the frames exist before Reset draws.
void Explorer::Resize(int areaLeft, int areaTop, int areaWidth, int areaHeight) {
    StopRun();
    session_.Resize(areaLeft, areaTop, areaWidth, areaHeight);
    // The answer is dropped on purpose: the frames are created anew below, and Reset follows.
    session_.picture().TakeRedrawn();
    viewRect_ = session_.view().viewRect;
    cellsWide_ = session_.view().Width();
    cellsHigh_ = session_.view().Height();
    frames_.Create(cellsWide_, cellsHigh_, InitialSurfaceColor);
    lastFields_ = session_.Fields();
    ExplorerReport report = NewReport();
    AddFields(report, lastFields_, true);
    display_.Show(report);
    Reset();
}

// Uses cached view values rather than the session, so Tick can call it during a run. `enabled`
// gets one entry per command in the order of Commands(), and must be read by the same index.
ExplorerReport Explorer::NewReport() const {
    ExplorerReport report;
    report.activity = activity_;
    for (const Command& command : Commands()) report.enabled.push_back(Enabled(command));
    report.viewRect = viewRect_;
    report.cellsWide = cellsWide_;
    report.cellsHigh = cellsHigh_;
    return report;
}

// The session is consulted only when Idle, so activity_ may become Idle only once no run is using
// it. Auto, with endsRun but not duringRun, is enabled while Running or Jumping and disabled while
// Busy or Stopping.
bool Explorer::Enabled(const Command& command) const {
    switch (activity_) {
        case Activity::Idle:
            return !command.available || command.available(session_);
        case Activity::Running:
        case Activity::Jumping:
            return command.duringRun || command.endsRun;
        case Activity::Busy:
        case Activity::Stopping:
            break;
    }
    return command.duringRun;
}

// Asking may itself finish a run that has ended but not yet been noticed, and so update the
// display before returning.
Session& Explorer::IdleSession() {
    if (RunStillActive()) throw std::logic_error("the session is a run's while it runs");
    return session_;
}

// During a run this is the copy from the latest report, which may lag behind the run.
SessionFields Explorer::ShownFields() { return RunStillActive() ? lastFields_ : session_.Fields(); }

// Without a run, the command acts here at once and the result is shown; during one it is posted,
// and AddRunReport or FinishRun shows it later.
void Explorer::Apply(RunEngine::Command command, Shows shows) {
    if (shows != Shows::Pointer) stepBackNote_.clear();
    if (RunStillActive()) {
        engine_.Post(std::move(command));
        if (shows == Shows::Pointer) return;
        // Relies on the order of the Shows enumerators: the most demanding request since the last
        // showing wins.
        pendingShows_ = std::max(pendingShows_, shows);
        // Read after Post, so the count includes this command. If it is 5, a report with 4
        // commands applied does not yet write the fields.
        showAfter_ = engine_.CommandsPosted();
        return;
    }
    command(session_, redrawUpdates_);
    ShowSession(shows);
}

void Explorer::ShowSession(Shows shows) {
    ExplorerReport report = NewReport();
    AddSession(report, shows);
    display_.Show(report);
}

// Reads the session directly, so callers must make sure that no run is active.
void Explorer::AddSession(ExplorerReport& report, Shows shows) {
    if (session_.picture().TakeRedrawn()) frames_.Publish(session_.view().Surface());
    report.progress.push_back(redrawUpdates_.Take());
    if (!session_.pointerReadout().empty()) report.pointerReadout = session_.pointerReadout();
    report.zoom = session_.view().zoom;
    std::vector<MeasureFold> folds;
    session_.TakeFoldsInto(folds);
    AddMeasures(report, session_.TakePoints(), folds, session_.Findings());
    const auto& words = session_.measures().CurrentRowWords();
    const int width = session_.automaton().cellsWide;
    if (width <= MaxBasinWidth && !words.empty()) report.currentRow = ExplorerReport::SmallRow{width, words[0]};
    if (shows == Shows::Controls || shows == Shows::Status)
        AddFields(report, session_.Fields(), shows == Shows::Controls);
}

void Explorer::Refresh() {
    if (!RunStillActive()) ShowSession(Shows::Controls);
}

void Explorer::ShowActivity() { display_.Show(NewReport()); }

// The flag is combined with "or", so a later call for the status alone cannot cancel an earlier
// request to write the controls.
void Explorer::AddFields(ExplorerReport& report, const SessionFields& fields, bool controls) {
    lastFields_ = fields;
    report.fields = fields;
    report.writeControls = report.writeControls || controls;
    report.statusText = StatusLine();
}

// Built from cached values only, so it works during a run; whoever changes one of them must ask
// for the line again.
std::string Explorer::StatusLine() const {
    return StatusText(lastFields_) + RowText(shown_.garden, stepBackNote_) + MeasuresText(shown_, lastFields_.flip);
}

void Explorer::AddMeasures(ExplorerReport& report, std::vector<MeasurePoint> points,
                           const std::vector<MeasureFold>& folds, const RunFindings& findings) {
    // One report can be filled twice, as FinishRun does with the run's points and then the
    // session's. Points that start at generation 0 replace what was gathered before.
    if (!points.empty() && points.front().generation == 0) {  // a reset
        report.points.clear();
        report.folds.clear();
        report.measuresRestart = lastFields_.ringWidth;
    }
    if (report.points.empty())
        report.points = std::move(points);
    else
        report.points.insert(report.points.end(), points.begin(), points.end());
    report.folds.insert(report.folds.end(), folds.begin(), folds.end());
    if (findings == shown_) return;
    shown_ = findings;
    report.statusText = StatusLine();
}

// The fields a run's commands changed are shown once the run has taken
// every command that may change them, so that a control the user has just
// changed never shows the value from before.
void Explorer::AddRunReport(ExplorerReport& report, RunReport run) {
    lastFields_ = run.fields;
    if (!run.pointerReadout.empty()) report.pointerReadout = run.pointerReadout;
    AddMeasures(report, std::move(run.points), run.folds, run.findings);
    // lastFields_ is already current; only the writing to the window waits here.
    if (run.commandsApplied < showAfter_ || pendingShows_ <= Shows::Nothing) return;
    AddFields(report, run.fields, pendingShows_ == Shows::Controls);
    pendingShows_ = Shows::Nothing;
}

// The window's thread learns of a run's end on its frame timer, like
// everything else the run shows, not from a queued call: ThreadSanitizer
// cannot see the lock inside Qt's event queue, so every call queued from a
// worker is reported as a race, and real races would hide among them.
void Explorer::Launch(RunEngine::RunKind kind, Activity activity, std::int64_t target) {
    stepBackNote_.clear();
    if (engine_.Start(session_, kind, target)) {
        activity_ = activity;
        ShowActivity();
        return;
    }
    activity_ = Activity::Idle;
    ShowActivity();
    display_.Message(ExplorerDisplay::Tone::Critical, RunNotStartedMessage);
}

// Started but no longer active means the run has ended and still has to be joined, which FinishRun
// does.
void Explorer::Tick() {
    if (!engine_.Started()) return;
    if (!engine_.Active()) return FinishRun();
    ExplorerReport report = NewReport();
    report.progress.push_back(runUpdates_.Take());
    if (auto run = engine_.TakeReport()) AddRunReport(report, std::move(*run));
    display_.Show(report);
    // Comes after Show, because the move takes the points out of the report.
    engine_.GiveBackPoints(std::move(report.points));
}

void Explorer::FinishRun() {
    // Asked before Join, since StopRun comes here even without a run, and runEnded should be set
    // only if there was one.
    const bool ran = engine_.Started();
    engine_.Join();
    activity_ = Activity::Idle;
    ExplorerReport report = NewReport();
    report.runEnded = ran;
    // Its fields are the session's now; its points are not anywhere else.
    if (auto run = engine_.TakeReport()) AddMeasures(report, std::move(run->points), run->folds, run->findings);
    report.progress.push_back(runUpdates_.Take());
    // The exchange empties the target, so the note is made once. Raising the pending show to
    // Status is what gets it written by AddSession.
    if (const auto target = std::exchange(steppingBackTo_, std::nullopt)) {
        stepBackNote_ = SteppedBackNote(*target, session_.automaton().generation);
        pendingShows_ = std::max(pendingShows_, Shows::Status);
    }
    AddSession(report, std::exchange(pendingShows_, Shows::Nothing));
    // AddSession refreshes this only when it shows fields, so it is done here for the other cases.
    lastFields_ = session_.Fields();
    display_.Show(report);
}

// A command that arrives while a run is active (a mnemonic's click lands
// 100 ms after its key, when a run may have started meanwhile) does what a
// disabled control does: nothing. One that arrives after the run's end but
// before Tick has seen it finishes that run first.
bool Explorer::RunStillActive() {
    if (engine_.Active()) return true;
    if (engine_.Started()) FinishRun();
    return false;
}

void Explorer::StopRun() {
    engine_.Stop();
    FinishRun();
}

bool Explorer::ReadFields() {
    const bool running = RunStillActive();
    const FieldTexts texts = display_.ReadFields();
    ControlReading reading;
    std::optional<std::uint8_t>* const channels[3] = {&reading.red, &reading.green, &reading.blue};
    std::optional<int> failed;
    // Stops at the first bad field. If green is unreadable, `failed` is IdRed + 1, blue is not
    // parsed, and the red already read is still applied below.
    for (int k = 0; k < 3 && !failed; ++k) {
        *channels[k] = ParseColorField(texts.color[k]);
        if (!*channels[k]) failed = IdRed + k;
    }
    std::optional<int> number;
    if (!failed) {
        reading.showMask = texts.showMask;
        // The rule's controls are disabled during a run, so they are not read then.
        if (!running) {
            std::array<std::int32_t, 8> flags{};
            for (int k = 0; k < 8; ++k) flags[k] = texts.ruleBoxes[k] ? 1 : 0;
            reading.ruleFlags = flags;
            number = ParseRuleNumberField(texts.ruleNumber);
            if (number) reading.ruleNumber = static_cast<std::int16_t>(*number);
        }
    }
    // Captures the reading by value, as a run may carry the command out after this function has
    // returned. It goes ahead of the error messages, so the parts read before a bad field still
    // count.
    Apply([reading](Session& s, RunUpdates&) { s.settings().Read(reading); }, Shows::Nothing);
    if (failed) {
        display_.FailField(*failed, ColorMessage);
        return false;
    }
    // The rule number was not read in this case, so its absence is no error.
    if (running) return true;
    if (!number) {
        display_.FailField(IdRuleNumber, IntegerMessage);
        return false;
    }
    if (*number < RuleMin || *number > RuleMax) {
        display_.FailField(IdRuleNumber, RangeMessage(std::to_string(RuleMin), std::to_string(RuleMax)));
        return false;
    }
    return true;
}

}  // namespace brindle
