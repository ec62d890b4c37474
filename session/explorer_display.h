#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/measures.h"
#include "session/run_updates.h"
#include "session/session.h"
#include "view/view.h"

namespace brindle {

// What the explorer is doing, as the controls show it.
enum class Activity {
    // Every command acts.
    Idle,
    // A reset, a step or a rule growing: the commands wait for it.
    Busy,
    // A continuous run, which clearing Auto ends.
    Running,
    // A run to a generation, which clearing Auto or Esc ends.
    Jumping,
    // Auto cleared: the run ends after the step under way.
    Stopping,
};

// The window's fields as the user left them, read by the commands that
// take them first.
struct FieldTexts {
    std::array<std::string, 3> color;
    bool showMask = false;
    std::array<bool, 8> ruleBoxes{};
    std::string ruleNumber;
};

// What changed since the last report, as plain values. Absent values have
// not changed.
struct ExplorerReport {
    Activity activity = Activity::Idle;
    // Whether each command of Commands() can act now, in the table's order.
    std::vector<bool> enabled;
    // The fields, when they are shown anew: the status line, the menus'
    // checks and the atlas follow them; with writeControls, every control
    // too.
    std::optional<SessionFields> fields;
    bool writeControls = false;
    // The status line's rows.
    std::optional<std::string> statusText;
    std::optional<std::string> pointerReadout;
    std::optional<int> zoom;
    // What the progress bar and the step read-out were told, in order.
    std::vector<LatestRunUpdates::Reported> progress;
    // The measures of the generations stepped since, oldest first: the
    // points the export keeps, and folds of every generation; after a
    // reset the measures start again, on a ring of measuresRestart cells.
    std::vector<MeasurePoint> points;
    std::vector<MeasureFold> folds;
    std::optional<int> measuresRestart;
    // The picture's rectangle in the window and its size in cells; they
    // change only between runs.
    Rect viewRect;
    int cellsWide = 0;
    int cellsHigh = 0;
    // A run has ended since the last report.
    bool runEnded = false;
    // Between runs, on a ring of at most 32 cells (as wide as a basin field
    // can be): the current row, cell x in bit x, and the ring's width.
    struct SmallRow {
        int width = 0;
        std::uint64_t row = 0;
    };
    std::optional<SmallRow> currentRow;
};

// Where the explorer shows what it does and asks what it needs: the
// window, or a test's stand-in. Called on the explorer's own thread.
class ExplorerDisplay {
public:
    enum class Tone { Information, Warning, Critical };

    virtual ~ExplorerDisplay() = default;

    virtual void Show(const ExplorerReport& report) = 0;

    virtual FieldTexts ReadFields() = 0;
    // A field that could not be read: the message, then the field, by its
    // control's id, focused and selected.
    virtual void FailField(int control, const std::string& message) = 0;

    // A message with an OK button.
    virtual void Message(Tone tone, const std::string& text) = 0;
    // A line of text; none when cancelled.
    virtual std::optional<std::string> AskText(const std::string& title, const std::string& label,
                                               const std::string& initial) = 0;
    virtual std::optional<PaintColor> ChooseColor(PaintColor initial) = 0;
    // Where a picture is saved, as the file system names it (PNG, or SVG
    // when offered); none when cancelled.
    virtual std::optional<std::string> ChooseSaveFile(bool offerSvg) = 0;

    virtual std::string ClipboardText() = 0;
    virtual void SetClipboardText(const std::string& text) = 0;

    // The windows beside the main one, opened or brought to the front.
    virtual void OpenAtlas(const SessionFields& fields) = 0;
    virtual void OpenMeasures() = 0;
    virtual void OpenBasins(const SessionFields& fields) = 0;
    virtual void OpenDerrida(const SessionFields& fields) = 0;
    virtual void ShowHelp(const std::string& text) = 0;
    virtual void ShowAbout() = 0;
    virtual void Close() = 0;
};

}  // namespace brindle
