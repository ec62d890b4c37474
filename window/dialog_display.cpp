// What the window shows of the explorer's reports, and the questions it
// asks for it.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "session/field_parsing.h"
#include "window/automaton_dialog.h"
#include "window/picture_widget.h"

namespace brindle {

namespace {

// Leaves a field whose text is already right alone, caret and selection too.
void SetTextIfChanged(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

std::string FieldText(const QLineEdit* field) { return field->text().left(FieldCharacters).toStdString(); }

// Critical leaves the switch for the last return, so that every path returns an icon.
QMessageBox::Icon IconOf(ExplorerDisplay::Tone tone) {
    switch (tone) {
        case ExplorerDisplay::Tone::Information:
            return QMessageBox::Information;
        case ExplorerDisplay::Tone::Warning:
            return QMessageBox::Warning;
        case ExplorerDisplay::Tone::Critical:
            break;
    }
    return QMessageBox::Critical;
}

}  // namespace

// Applies one report to the window. Its optional parts change only what they carry: a part left
// out leaves its control as it was. The activity comes near the end because the focus step after
// it needs the Step button enabled again.
void AutomatonDialog::Show(const ExplorerReport& report) {
    ShowPicturePlace(report);
    // With no basins' window the row is dropped.
    if (report.currentRow && basins_) basins_->SetCurrentRow(report.currentRow->width, report.currentRow->row);
    if (frame_.TakeFresh()) picture_->update();
    for (const LatestRunUpdates::Reported& progress : report.progress) {
        // The range goes first, because QProgressBar ignores a value outside its present range: at
        // 0 to 100, a position of 150 would be lost.
        if (progress.range) progressBar_->setRange(progress.range->first, progress.range->second);
        if (progress.position) progressBar_->setValue(*progress.position);
        if (progress.stepReadout) stepReadout_->setText(QString::number(*progress.stepReadout));
    }
    if (report.pointerReadout) coordinatesLabel_->setText(QString::fromStdString(*report.pointerReadout));
    if (report.zoom) zoomReadout_->setText(QString("x%1").arg(*report.zoom));
    // Cleared before the append, so that points in the same report land on the emptied panel.
    if (report.measuresRestart) measuresPanel_->Clear(*report.measuresRestart);
    if (!report.points.empty() || !report.folds.empty()) measuresPanel_->Append(report.points, report.folds);
    // A report may carry fields without writeControls; the colour, mask and rule controls then
    // keep what they hold, and only ShowFields runs.
    if (report.fields && report.writeControls) WriteControls(*report.fields);
    if (report.fields) ShowFields(*report.fields);
    if (report.statusText) statusLine_->setText(QString::fromStdString(*report.statusText));
    ShowActivity(report.activity, report.enabled);
    // The pending flag is taken only when the run has ended, so earlier reports leave it set. Step
    // gets the focus only if nothing or the canvas has it; a control the user has moved to keeps
    // it.
    if (report.runEnded && std::exchange(stepFocusPending_, false)) {
        const QWidget* focused = focusWidget();
        if (focused == nullptr || focused == canvas_) Control(IdStep)->setFocus(Qt::OtherFocusReason);
    }
}

// Brings the menus, the Auto button, the frame timer and the command group in line with the
// activity. `enabled` is indexed by the numbers stored in menuActions_ and must be long enough for
// each of them.
void AutomatonDialog::ShowActivity(Activity activity, const std::vector<bool>& enabled) {
    for (const auto& [index, action] : menuActions_) action->setEnabled(enabled[index]);
    const bool autoOn = activity == Activity::Running || activity == Activity::Jumping;
    if (autoButton_->isChecked() != autoOn) autoButton_->setChecked(autoOn);
    // The menus and Auto are set at every report, but what follows is done only on a change, so
    // that a repeated activity neither restarts the timer nor parks the focus again.
    if (activity == shownActivity_) return;
    const Activity was = std::exchange(shownActivity_, activity);
    if (activity == Activity::Idle) {
        frameTimer_.stop();
        SetControlsEnabled(true, false);
        return;
    }
    frameTimer_.start();
    if (activity == Activity::Stopping) {
        // The run ends after the step under way and enables the group.
        focus_->Park({autoButton_});
        autoButton_->setEnabled(false);
    } else if (was == Activity::Idle) {
        // Only the step out of Idle disables the group. Auto stays enabled while it is checked,
        // for Running and Jumping; any other activity that gets here disables it as well. A change
        // between two such activities leaves the group as it is.
        SetControlsEnabled(false, autoOn);
    }
}

// The focus stays with the control that had it, as the user left it.
void AutomatonDialog::SetControlsEnabled(bool enable, bool keepAuto) {
    std::vector<QWidget*> group;
    for (int id : CommandGroup) {
        if (id != IdAuto || !keepAuto) group.push_back(Control(id));
    }
    // Parked before the controls are disabled, since Qt takes the focus from a control as it is
    // disabled, and restored after they are enabled, since a disabled control cannot take it.
    if (!enable) focus_->Park(group);
    for (QWidget* control : group) control->setEnabled(enable);
    if (enable) focus_->Restore();
}

void AutomatonDialog::WriteControls(const SessionFields& fields) {
    SetTextIfChanged(colorFields_[0], QString::number(fields.paintColor.red));
    SetTextIfChanged(colorFields_[1], QString::number(fields.paintColor.green));
    SetTextIfChanged(colorFields_[2], QString::number(fields.paintColor.blue));
    showMaskBox_->setChecked(fields.showMask);
    // A flag is a number, and any value but 0 checks its box.
    for (int k = 0; k < 8; ++k) ruleBoxes_[k]->setChecked(fields.ruleFlags[k] != 0);
    SetTextIfChanged(ruleNumberField_, QString::number(fields.ruleNumber));
}

// Collects the controls as they stand. Nothing is parsed or refused here, so a text that is no
// number is passed on as typed.
FieldTexts AutomatonDialog::ReadFields() {
    FieldTexts texts;
    for (int k = 0; k < 3; ++k) texts.color[k] = FieldText(colorFields_[k]);
    texts.showMask = showMaskBox_->isChecked();
    for (int k = 0; k < 8; ++k) texts.ruleBoxes[k] = ruleBoxes_[k]->isChecked();
    texts.ruleNumber = FieldText(ruleNumberField_);
    return texts;
}

// The id must be that of a line edit, as the cast is not checked. The whole text is selected after
// the message, so that typing replaces it.
void AutomatonDialog::FailField(int control, const std::string& message) {
    Message(Tone::Warning, message);
    auto* field = static_cast<QLineEdit*>(Control(control));
    field->setFocus();
    field->selectAll();
}

void AutomatonDialog::Message(Tone tone, const std::string& text) {
    prompts.message(this, IconOf(tone), QString::fromStdString(text));
}

// No answer gives nullopt, while an empty answer is passed on as an empty string.
std::optional<std::string> AutomatonDialog::AskText(const std::string& title, const std::string& label,
                                                    const std::string& initial) {
    const auto text = prompts.askText(this, QString::fromStdString(title), QString::fromStdString(label),
                                      QString::fromStdString(initial));
    if (!text) return std::nullopt;
    return text->toStdString();
}

std::optional<PaintColor> AutomatonDialog::ChooseColor(PaintColor initial) {
    const auto chosen = prompts.chooseColor(this, QColor(initial.red, initial.green, initial.blue));
    if (!chosen) return std::nullopt;
    // QColor's channels are 0 to 255, so the casts lose nothing.
    return PaintColor{static_cast<std::uint8_t>(chosen->red()), static_cast<std::uint8_t>(chosen->green()),
                      static_cast<std::uint8_t>(chosen->blue())};
}

std::optional<std::string> AutomatonDialog::ChooseSaveFile(bool offerSvg) {
    const QString path = prompts.chooseSaveFile(this, offerSvg);
    if (path.isEmpty()) return std::nullopt;
    // The name is encoded as the file system expects it, which need not be UTF-8.
    return QFile::encodeName(path).toStdString();
}

// The text is UTF-8, and empty when the clipboard holds no text.
std::string AutomatonDialog::ClipboardText() { return QApplication::clipboard()->text().toStdString(); }

void AutomatonDialog::SetClipboardText(const std::string& text) {
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

// The atlas goes when closed, and its thread with it. A closed atlas is
// hidden until its deletion comes round; F2 meanwhile opens a new one.
void AutomatonDialog::OpenAtlas(const SessionFields& fields) {
    if (atlas_ && atlas_->isHidden()) atlas_.clear();
    if (!atlas_) {
        atlas_ = new RuleAtlas(this, [this](int rule) { explorer_.SetRule(rule); });
        atlas_->setAttribute(Qt::WA_DeleteOnClose);
        // Never larger than the screen's room for windows, frames included.
        const QSize room = screen()->availableSize() * 9 / 10;
        // With 1920 by 1040 available the limit is 1728 by 936; a smaller atlas keeps its size.
        atlas_->resize(atlas_->size().boundedTo(room));
    }
    // Set at every opening, so that an atlas already open also takes the present row and rule.
    atlas_->SetFirstRow(fields.firstRow, fields.ringWidth, fields.edges);
    atlas_->SetCurrentRule(fields.Rule());
    atlas_->show();
    atlas_->raise();
    atlas_->activateWindow();
}

// Like the atlas, the basins' window goes when closed.
void AutomatonDialog::OpenBasins(const SessionFields& fields) {
    if (basins_ && basins_->isHidden()) basins_.clear();
    if (!basins_) {
        // A row picked in the window goes to the explorer here; the run's current row comes the
        // other way, through Show.
        basins_ = new BasinsWindow(this, prompts, [this](int width, const std::vector<std::uint8_t>& row) {
            explorer_.TakeBasinRow(width, row);
        });
        basins_->setAttribute(Qt::WA_DeleteOnClose);
        const QSize room = screen()->availableSize() * 9 / 10;
        basins_->resize(basins_->size().boundedTo(room));
    }
    basins_->SetRule(fields.Rule(), fields.edges);
    basins_->show();
    basins_->raise();
    basins_->activateWindow();
}

// The Derrida plot goes when closed too, and follows the rule, the ring's
// width and the edges.
void AutomatonDialog::OpenDerrida(const SessionFields& fields) {
    if (derrida_ && derrida_->isHidden()) derrida_.clear();
    if (!derrida_) {
        derrida_ = new DerridaWindow(this);
        derrida_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // SetRun returns at once when nothing has changed, so opening the plot again only brings it to
    // the front.
    derrida_->SetRun(fields.Rule(), fields.ringWidth, fields.edges);
    derrida_->show();
    derrida_->raise();
    derrida_->activateWindow();
}

// The session measures every generation whether the panel is shown or
// not, and the panel is fed all along: opening it changes nothing the run
// has found.
void AutomatonDialog::OpenMeasures() {
    // Unlike the windows above, the panel is not created here: it must exist before a report
    // brings points, since Show uses it without a test.
    measuresPanel_->show();
    measuresPanel_->raise();
    measuresPanel_->activateWindow();
}

void AutomatonDialog::ShowHelp(const std::string& text) { prompts.showHelp(this, QString::fromStdString(text)); }
void AutomatonDialog::ShowAbout() { prompts.showAbout(this); }
void AutomatonDialog::Close() { reject(); }

// Turns the two system menu ids into explorer commands; any other id does nothing.
void AutomatonDialog::HandleSystemCommand(unsigned id) {
    if (id == CommandAbout)
        explorer_.Invoke(CommandId::About);
    else if (id == CommandGenerate)
        explorer_.Invoke(CommandId::Generate);
}

}  // namespace brindle
