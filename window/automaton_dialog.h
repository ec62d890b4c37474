#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "core/automaton.h"
#include "export/file_error.h"
#include "resources/dialog_templates.h"
#include "view/pointer.h"
#include "view/view.h"
#include "window/fair_mutex.h"
#include "window/focus_keeper.h"
#include "window/prompts.h"
#include "window/published_frame.h"
#include "window/rule_atlas.h"
#include "window/run_controller.h"
#include "window/run_pacer.h"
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

// The main window. It owns the whole state: the automaton, the view of it,
// the pointer state and the paint colour, and the background run that steps
// the automaton.
//
// Threads: every public operation runs on the window's thread. A run's work
// happens on a worker thread under stateLock_, the lock around every piece
// of work on the automaton and the view. The worker never waits for the
// window's thread: it reports into latest-value slots (runUpdates_, frame_)
// that a frame timer on the window's thread shows at most once a display
// frame; the same timer sees the run end. The picture's paint takes the
// published frame, never stateLock_. Closing the window stops and joins the
// run before any state goes.
class AutomatonDialog : public QDialog {
    Q_OBJECT

public:
    // The status line's two rows of text under the controls' area.
    static constexpr int StatusLineHeight = 32;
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
    void ChooseFirstRow(FirstRow::Mode mode);
    void AskPattern();
    void AskDensity();
    void AskSeed();
    // Steps a second; 0 for full speed.
    void SetSpeed(int stepsPerSecond);
    // -1 one speed faster, +1 one slower.
    void ChangeSpeed(int steps);
    void SetFollow(bool on);
    // delta +1 zooms in, -1 out, around the cell at the window position.
    void ZoomAtPointer(int delta, QPoint at);
    // Opens the rule atlas, or brings it to the front.
    void OpenAtlas();

    // The data exchange between the fields and the controls. ReadControls
    // is false after a validation message.
    bool ReadControls();
    void WriteControls();

    // Enables or disables the command group; with keepAuto the Auto button is
    // left as it is.
    void SetControlsEnabled(bool enable, bool keepAuto);

    // Ends a continuous run as if Auto had been cleared, waits for any run to
    // end and shows its last updates.
    void StopRun();
    bool RunActive() const { return runs_.Active(); }

    QWidget* Control(int id) const;

    struct PaintColor {
        std::uint8_t red = 0, green = 0, blue = 0;
    };
    PaintColor paintColor;

    Prompts prompts;

    // Seams for tests and benchmarks.
    // Calls f(automaton, view) under the state lock.
    template <class F>
    auto WithState(F&& f) {
        std::lock_guard<FairMutex> guard(stateLock_);
        return f(automaton_, view_);
    }
    QWidget* Canvas() const { return canvas_; }
    // The picture as the user sees it.
    QWidget* Picture() const;
    QMenuBar* MenuBar() const { return menuBar_; }
    QProgressBar* ProgressBar() const { return progressBar_; }
    RunController& Runs() { return runs_; }
    const RunPacer& Pacer() const { return pacer_; }
    QLabel* StatusLine() const { return statusLine_; }
    RuleAtlas* Atlas() const { return atlas_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    class CatalogueSteps;

    // The fields that WriteControls and the status line show; the caller
    // holds the state lock.
    struct FieldSnapshot {
        bool showMask;
        std::array<std::int32_t, 8> ruleFlags;
        std::int16_t ruleNumber;
        FirstRow firstRow;
        int ringWidth;
    };
    FieldSnapshot FieldValues() const;
    void WriteControlsFrom(const FieldSnapshot& fields);

    void BuildControls();
    void BuildMenu();
    // The menus' checks as the first row's mode and the speed are.
    void SyncMenus();
    // The rule the flags make, the one a step uses.
    int CurrentRule();
    void ResetIfIdle();
    // Whether a run is still active; a run that has ended is finished here
    // (FinishRun) if the frame timer has not yet seen its end.
    bool RunStillActive();
    // For a random first row, unless the user fixed the seed.
    void DrawFreshSeed();
    void ShowStatus();
    void ShowStatusFrom(const FieldSnapshot& fields);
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
    // Called by every redraw and painted cell, under the state lock, on
    // the thread that drew.
    void OnRepaintRequested();
    QRect PictureRect() const;
    // The pointer on the picture, in the window's client coordinates.
    void HandlePointer(QMouseEvent* event);
    // Whether an enabled control that takes the pointer itself lies under
    // at; pointer events there are the control's, not the window's.
    bool ControlAt(QPoint at) const;

    // A reset run and a step run, each reporting through updates. A step run
    // given stillWanted skips its step when the flag is clear by the time it
    // holds the lock, so clearing Auto stops a run waiting for the lock.
    void ResetRun(RunUpdates& updates);
    void StepRun(RunUpdates& updates, const std::atomic<bool>* stillWanted = nullptr);
    // Starts work on the run's thread; see commands.cpp for a failed start.
    void Launch(std::function<void()> work);
    // On the window's thread, once a frame during a run: the run's latest
    // progress, read-out and picture (ShowUpdates), or FinishRun once the
    // run has ended.
    void ShowRunUpdates();
    void ShowUpdates();
    void ShowRedrawUpdates();
    // When a run has ended (seen by the frame timer, or StopRun): its last
    // updates, the group enabled.
    void FinishRun();
    void Zoom(int delta);
    // The zoom read-out, "x" and the magnification.
    void ShowZoom(int zoom);
    // The stop box for a file that could not be written: the cause and the name.
    void ShowFileError(const FileError& error);
    // Shows a validation message, then focuses and selects the field.
    void FailField(QLineEdit* field, const QString& message);

    Automaton automaton_;
    View view_{automaton_};
    FairMutex stateLock_;
    const std::thread::id windowThread_ = std::this_thread::get_id();

    Pointer pointer_;

    RunController runs_;
    std::atomic<bool> autoRequested_{false};
    RunPacer pacer_;
    std::atomic<bool> follow_{false};
    LatestRunUpdates runUpdates_;
    PublishedFrame frame_;
    QTimer frameTimer_;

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
    std::array<QAction*, 3> modeActions_{};
    std::vector<QAction*> speedActions_;
    QAction* followAction_ = nullptr;
    QPointer<RuleAtlas> atlas_;
    bool seedFixed_ = false;
    // Until the first run has ended: "&Step" is to get the focus then.
    bool stepFocusPending_ = false;
    std::mt19937 random_{std::random_device{}()};
    std::optional<FocusKeeper> focus_;
    // The progress of redraws on the window's thread (zoom, pan, the mask),
    // shown once each is done (ShowRedrawUpdates).
    LatestRunUpdates redrawUpdates_;

    // The picture as "&Save..." last copied it; kept to copy without allocating.
    OffscreenSurface savedSurface_;
};

}  // namespace brindle
