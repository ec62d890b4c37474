#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "export/file_error.h"
#include "resources/dialog_templates.h"
#include "session/run_engine.h"
#include "session/session.h"
#include "window/command_table.h"
#include "window/focus_keeper.h"
#include "window/measures_panel.h"
#include "window/prompts.h"
#include "window/published_frame.h"
#include "window/rule_atlas.h"
#include "window/run_updates.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;

namespace brindle {

class PictureWidget;

// The main window: the controls, the menus, the picture and the prompts,
// wired to a Session that holds the program's state and a RunEngine that
// runs it.
//
// Threads: every member runs on the window's thread. Between runs the
// window calls the session directly; a run hands it to the engine's worker,
// and the window's commands are then posted to the worker (Apply). What a
// run shows (the picture, the progress, the step read-out, the fields its
// commands changed) is published by the worker and picked up by a frame
// timer, which also sees the run end. The picture's paint takes the
// published frame. Closing the window stops and joins the run before the
// session goes.
class AutomatonDialog : public QDialog {
    Q_OBJECT

public:
    // The status line's rows of text under the controls' area: the rule,
    // the first row, the speed with the edges, and what a run has found
    // (its cycle, the difference), each short enough for the narrowest
    // window.
    static constexpr int StatusLineRows = 5;
    // How long the window's size must stay put before the picture follows.
    static constexpr int SizeSettleMilliseconds = 200;

    explicit AutomatonDialog(Prompts prompts = DesktopPrompts(), QWidget* parent = nullptr);
    ~AutomatonDialog() override;

    // The commands.
    void StartReset();
    void StartStep();
    void ToggleAuto();
    void PickPaintColor();
    void ApplyRuleFlags();
    void ApplyRuleNumber();
    void ZoomIn();
    void ZoomOut();
    void ApplyShowMask();
    void HandleSystemCommand(unsigned id);
    // Writes the catalogue of all 256 rules into "Pics"; ends any run first.
    void GenerateCatalogue();
    // Asks for a file name and saves the picture there as PNG.
    void SavePicture();
    void ShowHelp();

    // Exploring: the rule (wrapping 255 to 0), the first row a reset seeds,
    // the speed and following of a continuous run, the wheel's zoom. Each
    // that changes what a reset grows resets, unless a run is going on,
    // which takes the change at once.
    void SetRule(int rule);
    // The rule `change` makes of the current one, as SetRule.
    void ChangeRule(int (*change)(int rule));
    void ChooseFirstRow(FirstRow::Mode mode);
    void AskPattern();
    void AskDensity();
    void AskSeed();
    // What steps read beyond the row's ends.
    void SetEdges(Edges edges);
    // Steps a second; 0 for full speed.
    void SetSpeed(int stepsPerSecond);
    // -1 one speed faster, +1 one slower.
    void ChangeSpeed(int steps);
    void SetFollow(bool on);
    // delta +1 zooms in, -1 out, around the cell at the window position.
    void ZoomAtPointer(int delta, QPoint at);
    // Opens the rule atlas, or brings it to the front.
    void OpenAtlas();
    // Whether choosing a rule grows it a screenful at once.
    void SetGrowWhenBrowsing(bool on);
    // Opens the measures panel, or brings it to the front.
    void OpenMeasures();
    // A difference run from the first row with the seed column flipped, or
    // none; DifferAt flips the column under the pointer instead.
    void SetDifference(bool on);
    void DifferAt(QPoint at);

    // Undoes the last step or paint stroke.
    void StepBack();
    // Asks for a generation and runs to it.
    void AskGoTo();
    // The picture's recipe to the clipboard, and the clipboard's recipe run.
    void CopyRecipe();
    void PasteRecipe();

    // The data exchange between the session's fields and the controls.
    // ReadControls is false after a validation message.
    bool ReadControls();
    void WriteControls();

    // Enables or disables the command group; with keepAuto the Auto button is
    // left as it is.
    void SetControlsEnabled(bool enable, bool keepAuto);

    // Ends a continuous run as if Auto had been cleared, waits for any run to
    // end and shows its last updates.
    void StopRun();
    bool RunActive() const { return engine_.Active(); }

    QWidget* Control(int id) const;

    Prompts prompts;

    // Seams for tests and benchmarks.
    // The session, which is the window's only while no run is active.
    Session& IdleSession();
    QWidget* Canvas() const { return canvas_; }
    // The picture as the user sees it.
    QWidget* Picture() const;
    QMenuBar* MenuBar() const { return menuBar_; }
    QProgressBar* ProgressBar() const { return progressBar_; }
    RunEngine& Engine() { return engine_; }
    QLabel* StatusLine() const { return statusLine_; }
    RuleAtlas* Atlas() const { return atlas_; }
    MeasuresPanel* Measures() const { return measuresPanel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    class CatalogueSteps;

    // What the window shows once a command has been applied, besides the
    // picture, the progress and the read-outs: nothing more, the status
    // line with the menus' checks, or also every field (WriteControls).
    // Pointer: a command of the pointer's, which changes no field.
    enum class Shows { Pointer, Nothing, Status, Controls };

    // Applies a command to the session: at once between runs, then shows
    // what it changed; during a run it is posted to the run, and shown once
    // the run has taken it.
    void Apply(RunEngine::Command command, Shows shows);
    // The session's fields as last shown: the session's own between runs,
    // the run's latest report during one.
    SessionFields ShownFields();
    void WriteControlsFrom(const SessionFields& fields);
    void ShowStatusFrom(const SessionFields& fields);
    // The fields as last shown, then what the run found.
    void ShowStatusLine();
    // The points to the measures panel, the cycle and the difference to the
    // status line.
    void ShowMeasures(const std::vector<MeasurePoint>& points, const std::optional<Cycle>& cycle,
                      const std::optional<int>& difference);
    // After commands applied on the window's thread: the picture if drawn,
    // the redraw's progress, the read-outs and what `shows` says.
    void ShowSession(Shows shows);

    void BuildControls();
    // The menus and the tooltips, from the command table.
    void BuildMenu();
    void ShowMenuChecks(const SessionFields& fields);
    // Disables the items that do not act during a run, or enables them as
    // far as the session allows.
    void EnableMenus(bool idle);
    void ResetIfIdle();
    // A rule just chosen: a reset that grows it (Session::Browse), unless a
    // run takes it at once.
    void BrowseIfIdle();
    // Whether a run is still active; a run that has ended is finished here
    // (FinishRun) if the frame timer has not yet seen its end.
    bool RunStillActive();
    // The controls' places for the controls' area as it is now: the right
    // column against the right edge, the rule row against the bottom, the
    // picture's frame filling the rest. The picture follows once the size
    // has settled (ApplyPictureSize).
    void LayOutControls();
    // W and H from the frame, the grid and surface sized from them, the
    // caption, and a reset; any run ends first.
    void ApplyPictureSize();
    // "Cellular Automaton - WxH cells".
    void ShowCaption();
    void ConnectCommands();
    void InitializeDialog();
    QRect PictureRect() const;
    // The pointer on the picture, in the window's client coordinates.
    void HandlePointer(QMouseEvent* event);
    // Whether an enabled control that takes the pointer itself lies under
    // at; pointer events there are the control's, not the window's.
    bool ControlAt(QPoint at) const;

    // Starts a run; see commands.cpp for a failed start.
    void Launch(RunEngine::RunKind kind, std::int64_t target = 0);
    // On the window's thread, once a frame during a run: the run's latest
    // progress, read-outs and picture (ShowRunLatest), or FinishRun once the
    // run has ended.
    void ShowRunFrame();
    void ShowRunLatest();
    void ShowReport(const RunReport& report);
    // When a run has ended (seen by the frame timer, or StopRun): the
    // session back, its last updates shown, the group enabled.
    void FinishRun();
    void Zoom(int delta);
    void ShowPointerReadout(const std::string& readout);
    // The stop box for a file that could not be written: the cause and the name.
    void ShowFileError(const FileError& error);
    // Shows a validation message, then focuses and selects the field.
    void FailField(QLineEdit* field, const QString& message);

    Session session_;
    PublishedFrame frame_;
    LatestRunUpdates runUpdates_;
    RunEngine engine_{frame_, runUpdates_};
    QTimer frameTimer_;
    // What the run's commands still have to show once the run has taken them.
    Shows pendingShows_ = Shows::Nothing;
    // The fields are shown from the first report that has taken every
    // command up to this one that may change them; pointer moves, posted
    // meanwhile, do not hold it back.
    std::uint64_t showAfter_ = 0;
    SessionFields lastFields_;

    std::map<int, QWidget*> controls_;
    // Every control with the template row it was made from.
    std::vector<std::pair<QWidget*, const ControlTemplate*>> placed_;
    QTimer sizeSettled_;
    QWidget* canvas_ = nullptr;
    PictureWidget* picture_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* stepReadout_ = nullptr;
    QLabel* zoomReadout_ = nullptr;
    QLabel* coordinatesLabel_ = nullptr;
    QLineEdit* colorFields_[3] = {};
    QLineEdit* ruleNumberField_ = nullptr;
    QCheckBox* showMaskBox_ = nullptr;
    QCheckBox* ruleBoxes_[8] = {};
    QPushButton* autoButton_ = nullptr;
    QLabel* statusLine_ = nullptr;
    // Every menu item with its command.
    std::vector<std::pair<const Command*, QAction*>> menuActions_;
    QPointer<RuleAtlas> atlas_;
    QPointer<MeasuresPanel> measuresPanel_;
    // What the status line shows after the fields' text.
    std::optional<Cycle> shownCycle_;
    std::optional<int> shownDifference_;
    // Until the first run has ended: "&Step" is to get the focus then.
    bool stepFocusPending_ = false;
    // While a run goes to a generation, which Esc stops.
    bool jumping_ = false;
    std::optional<FocusKeeper> focus_;
    // The progress of commands applied on the window's thread (zoom, pan,
    // the mask), shown once each is done.
    LatestRunUpdates redrawUpdates_;

    // The picture as "&Save..." last copied it; kept to copy without allocating.
    OffscreenSurface savedSurface_;
};

}  // namespace brindle
