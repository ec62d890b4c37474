#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session/command_table.h"
#include "session/explorer_display.h"
#include "session/run_engine.h"
#include "session/session.h"

namespace brindle {

struct CatalogueStage;

// What the pointer did over the window, at window position (x, y).
struct PointerInput {
    enum class Kind {
        Move,          // the read-out; paints while the left button is down
        PressLeft,     // paints the current row's cell under it
        ReleaseLeft,   // ends the stroke
        FlipAt,        // Ctrl and a left click: a difference run flipping the column under it
        AddToFlip,     // Ctrl, Shift and a left click: the column under it added to the flip's
        PressRight,    // starts a pan
        ReleaseRight,  // ends the pan there
        ZoomIn,        // a notch of the wheel: a zoom step around the cell under it, between runs
        ZoomOut,
    };
    Kind kind = Kind::Move;
    int x = 0;
    int y = 0;
};

// Every command of the program, with what it shows: it owns the session
// and the worker that runs it (RunEngine), runs a command by its entry of
// the table (Invoke) and the pointer's input (Point), decides alone whether
// a command acts on the session at once (between runs) or is posted to the
// run, which commands are available, and reports what changed to its
// display as plain values, once a display frame at most during a run
// (Tick). The commands of fields and prompts and of files are parts of
// their own (Prompts, Files).
//
// Threads: every member runs on the owner's thread (the window's). A run
// holds the session on its worker meanwhile; what the run shows arrives
// through the frame sink, the run's updates and its reports, which Tick
// passes on. Destroying the explorer stops and joins any run.
class Explorer {
public:
    Explorer(ExplorerDisplay& display, FrameSink& frames);
    Explorer(const Explorer&) = delete;
    Explorer& operator=(const Explorer&) = delete;
    ~Explorer();

    // The picture area's outer rectangle, in window coordinates: any run
    // ends, the session is sized from it, the frame made, and a reset
    // starts.
    void Resize(int areaLeft, int areaTop, int areaWidth, int areaHeight);
    // Once a display frame while a run is active: its latest picture,
    // progress, read-outs and fields, or its end.
    void Tick();
    // Ends a continuous run as if Auto had been cleared, waits for any run
    // to end and shows its last updates.
    void StopRun();

    // Runs a command of the table, if it is available now (Enabled): the
    // window's menu items and controls, and tests, reach the commands'
    // operations through here alone; `on` is a Toggle's new state or Auto's.
    void Invoke(const Command& command, bool on = false);
    // The table's entry for `id` with `argument` (CommandOf).
    void Invoke(CommandId id, int argument = 0, bool on = false);

    // The rule (wrapping 255 to 0), as typing its number would: the atlas's
    // click. A run takes it at once and goes on; otherwise the rule grows
    // anew.
    void SetRule(int rule);
    // A row of the basins' window: the ring that wide, the row its first
    // row, reset; a run is stopped first.
    void TakeBasinRow(int width, const std::vector<std::uint8_t>& row);
    // A ring of `cells` (0 or the picture's width: as wide as the
    // picture), reset; between runs.
    void SetRingWidth(int cells);

    // The pointer's input: the read-out, painting with the left button, a
    // flip with Ctrl, panning with the right, zooming around it.
    void Point(const PointerInput& input);

    // Every field shown anew, as the session holds them; between runs.
    void Refresh();
    // Reads the window's fields into the session; false after a field's
    // message. During a run the rule's fields are not read: they show the
    // run's last report, which may be behind the rule commands posted.
    bool ReadFields();

    Activity activity() const { return activity_; }
    // Whether `command` of the table can act now.
    bool Enabled(const Command& command) const;

    // Seams for tests and benchmarks.
    // The session, which is the explorer's own only while no run is active.
    Session& IdleSession();
    RunEngine& Engine() { return engine_; }
    // Whether a worker holds the session.
    bool Active() const { return engine_.Active(); }

private:
    // The commands of the fields and prompts (explorer_prompts.h) and of
    // the files (explorer_files.h): parts of the explorer, each of one
    // concern, that Invoke runs.
    class Prompts;
    class Files;
    class CatalogueSteps;

    // The commands of runs (Invoke), each run when the table says it is
    // available.
    void Reset();
    void Step();
    // Auto checked (a continuous run) or cleared (the run ends after the
    // step under way).
    void SetAuto(bool on);
    // The rule `change` makes of the current one, by whoever holds the
    // session, so that changes faster than a run takes them add up; none
    // for a random rule.
    void ChangeRule(int (*change)(int rule));
    // Undoes the last step or paint stroke; between runs.
    void StepBack();

    // What is shown once a command has been applied, besides the picture,
    // the progress and the read-outs: nothing more, the status line with
    // the menus' checks, or also every field. Pointer: a command of the
    // pointer's, which changes no field.
    enum class Shows { Pointer, Nothing, Status, Controls };

    // Applies a command to the session: at once between runs, then shows
    // what it changed; during a run it is posted, and shown once the run
    // has taken it.
    void Apply(RunEngine::Command command, Shows shows);
    // A reset (or a rule grown) after a command between runs.
    void ResetIfIdle();
    void BrowseIfIdle();
    // Starts a run of `kind`, shown as `activity`; a run that cannot start
    // gives the controls back and says so.
    void Launch(RunEngine::RunKind kind, Activity activity, std::int64_t target = 0);
    // Whether a run is still active; one that has ended is finished here if
    // Tick has not yet seen its end.
    bool RunStillActive();
    // The session back from an ended run, its last updates shown.
    void FinishRun();
    // The session's fields as last shown: the session's own between runs,
    // the run's latest report during one.
    SessionFields ShownFields();

    // A report with the activity, the commands enabled and the picture's
    // place filled in.
    ExplorerReport NewReport() const;
    // The picture, the redraw's progress, the read-outs and the measures of
    // the session between runs, with what `shows` says.
    void ShowSession(Shows shows);
    void AddSession(ExplorerReport& report, Shows shows);
    void ShowActivity();
    // The fields go into the report; with `controls` every control shows
    // them.
    void AddFields(ExplorerReport& report, const SessionFields& fields, bool controls);
    void AddMeasures(ExplorerReport& report, std::vector<MeasurePoint> points, const std::vector<MeasureFold>& folds,
                     const RunFindings& findings);
    // The run's report: its fields shown once the run has taken every
    // command up to showAfter_.
    void AddRunReport(ExplorerReport& report, RunReport run);
    std::string StatusLine() const;

    ExplorerDisplay& display_;
    FrameSink& frames_;
    Session session_;
    LatestRunUpdates runUpdates_;
    // The progress of commands applied between runs (zoom, pan, the mask).
    LatestRunUpdates redrawUpdates_;
    RunEngine engine_{frames_, runUpdates_};
    Activity activity_ = Activity::Idle;

    // What the run's commands still have to show once the run has taken
    // them, and the last command posted that may change a field (pointer
    // moves, posted meanwhile, do not hold them back).
    Shows pendingShows_ = Shows::Nothing;
    std::uint64_t showAfter_ = 0;
    // What the status line shows: the fields, the cycle, the difference,
    // whether the current row is a Garden of Eden, and what the last step
    // back did when it went past the history (until the next command).
    SessionFields lastFields_;
    RunFindings shown_;
    std::string stepBackNote_;
    // The generation a Step back past the history computes again on the
    // worker, while it does.
    std::optional<std::int64_t> steppingBackTo_;
    // The picture's place, set between runs.
    Rect viewRect_;
    int cellsWide_ = 0;
    int cellsHigh_ = 0;
    // The picture as "&Save..." (Files) last copied it; kept to copy
    // without allocating.
    OffscreenSurface savedSurface_;
};

}  // namespace brindle
