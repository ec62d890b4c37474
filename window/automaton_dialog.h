#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "resources/dialog_templates.h"
#include "session/explorer.h"
#include "window/basins_window.h"
#include "window/derrida_window.h"
#include "window/focus_keeper.h"
#include "window/measures_panel.h"
#include "window/prompts.h"
#include "window/published_frame.h"
#include "window/rule_atlas.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;

namespace brindle {

struct Command;
class PictureWidget;

// The main window: the controls, the menus, the picture and the prompts,
// mapped to the Explorer, which holds the program's state, runs it and
// reports what changed; the window shows each report and asks what the
// explorer asks. The picture widget takes the pointer.
//
// Threads: every member runs on the window's thread. A frame timer ticks
// the explorer while a run is active. The picture's paint takes the latest
// published frame.
class AutomatonDialog : public QDialog, private ExplorerDisplay {
    Q_OBJECT

public:
    // The status line's rows of text under the controls' area: the rule,
    // the first row, the speed with the edges, what the current row is (a
    // Garden of Eden, what a step back found), and what a run has found
    // (its cycle, the difference), each short enough for the narrowest
    // window.
    static constexpr int StatusLineRows = 6;
    // How long the window's size must stay put before the picture follows.
    static constexpr int SizeSettleMilliseconds = 200;

    explicit AutomatonDialog(Prompts prompts = DesktopPrompts(), QWidget* parent = nullptr);
    ~AutomatonDialog() override;

    // The system menu's commands: the about box and the catalogue.
    void HandleSystemCommand(unsigned id);
    // Enables or disables the command group; with keepAuto the Auto button
    // is left as it is. The focus stays where the user left it.
    void SetControlsEnabled(bool enable, bool keepAuto);

    QWidget* Control(int id) const;

    Prompts prompts;

    // Seams for tests and benchmarks.
    Explorer& Controller() { return explorer_; }
    QWidget* Canvas() const { return canvas_; }
    // The picture as the user sees it.
    QWidget* Picture() const;
    QMenuBar* MenuBar() const { return menuBar_; }
    QProgressBar* ProgressBar() const { return progressBar_; }
    QLabel* StatusLine() const { return statusLine_; }
    RuleAtlas* Atlas() const { return atlas_; }
    DerridaWindow* Derrida() const { return derrida_; }
    BasinsWindow* Basins() const { return basins_; }
    MeasuresPanel* Measures() const { return measuresPanel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    // What the explorer reports and asks.
    void Show(const ExplorerReport& report) override;
    FieldTexts ReadFields() override;
    void FailField(int control, const std::string& message) override;
    void Message(Tone tone, const std::string& text) override;
    std::optional<std::string> AskText(const std::string& title, const std::string& label,
                                       const std::string& initial) override;
    std::optional<PaintColor> ChooseColor(PaintColor initial) override;
    std::optional<std::string> ChooseSaveFile(bool offerSvg) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    void OpenAtlas(const SessionFields& fields) override;
    void OpenMeasures() override;
    void OpenBasins(const SessionFields& fields) override;
    void OpenDerrida(const SessionFields& fields) override;
    void ShowHelp(const std::string& text) override;
    void ShowAbout() override;
    void Close() override;

    void BuildControls();
    void InitializeDialog();
    // The menus and the tooltips, from the command table.
    void BuildMenu();
    void ConnectCommands();
    void WriteControls(const SessionFields& fields);
    // The menus' checks, the atlas and the measures panel as the fields are.
    void ShowFields(const SessionFields& fields);
    // The controls enabled, Auto checked and the frame timer going as the
    // activity is; the menu items as `enabled` says.
    void ShowActivity(Activity activity, const std::vector<bool>& enabled);
    // The picture's place and the caption, once its size has changed.
    void ShowPicturePlace(const ExplorerReport& report);
    // The controls' places for the controls' area as it is now: the right
    // column against the right edge, the rule row against the bottom, the
    // picture's frame filling the rest. The picture follows once the size
    // has settled (ApplyPictureSize).
    void LayOutControls();
    // The explorer sized from the picture's frame; any run ends first.
    void ApplyPictureSize();

    PublishedFrame frame_;
    Explorer explorer_{*this, frame_};
    QTimer frameTimer_;
    // The activity last shown, to act on its changes only.
    Activity shownActivity_ = Activity::Idle;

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
    // Every menu item with its command's place in the table.
    std::vector<std::pair<std::size_t, QAction*>> menuActions_;
    QPointer<RuleAtlas> atlas_;
    QPointer<DerridaWindow> derrida_;
    QPointer<BasinsWindow> basins_;
    QPointer<MeasuresPanel> measuresPanel_;
    // Until the first run has ended: "&Step" is to get the focus then.
    bool stepFocusPending_ = false;
    std::optional<FocusKeeper> focus_;
};

}  // namespace brindle
