#include "window/automaton_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <stdexcept>

#include "resources/strings.h"
#include "session/command_table.h"
#include "window/app_icon.h"
#include "window/picture_widget.h"
#include "window/template_widgets.h"

namespace brindle {

AutomatonDialog::AutomatonDialog(Prompts prompts, QWidget* parent) : QDialog(parent), prompts(std::move(prompts)) {
    setWindowTitle("Cellular Automaton");
    setFont(DialogFont());
    setStyleSheet("QCheckBox { spacing: 3px; }");
    BuildControls();
    ConnectCommands();
    InitializeDialog();
}

// The run ends before the panel its reports feed goes.
AutomatonDialog::~AutomatonDialog() {
    explorer_.StopRun();
    delete measuresPanel_;
}

void AutomatonDialog::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    menuBar_ = new QMenuBar(this);
    layout->setMenuBar(menuBar_);

    // The area the controls are laid out on; its coordinates are the
    // window's client coordinates, in which the picture and the pointer live.
    canvas_ = new QWidget(this);
    canvas_->setMinimumSize(HorizontalPixels(MainWidthUnits), VerticalPixels(MainHeightUnits));
    canvas_->setMouseTracking(true);
    canvas_->installEventFilter(this);
    layout->addWidget(canvas_);
    focus_.emplace(canvas_);

    // The status line, under the controls' area.
    statusLine_ = new QLabel(this);
    statusLine_->setTextFormat(Qt::PlainText);  // it shows names and patterns from outside
    statusLine_->setContentsMargins(HorizontalPixels(7), 0, 0, 0);
    statusLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    statusLine_->setFixedHeight(QFontMetrics(statusLine_->font()).lineSpacing() * StatusLineRows + 4);
    statusLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);  // never widens the window
    layout->addWidget(statusLine_);
    // Kept, hidden, from the start, so that it holds the whole run when
    // shown; closing it hides it.
    measuresPanel_ = new MeasuresPanel(this, prompts);

    for (const ControlTemplate& control : MainTemplate) {
        QWidget* widget = CreateControl(control, canvas_);
        if (control.id != 0) controls_[control.id] = widget;
        placed_.push_back({widget, &control});
    }
    sizeSettled_.setSingleShot(true);
    sizeSettled_.setInterval(SizeSettleMilliseconds);
    connect(&sizeSettled_, &QTimer::timeout, this, &AutomatonDialog::ApplyPictureSize);
    stepReadout_ = static_cast<QLabel*>(Control(IdStepReadout));
    // Nothing lies right of the step count: it has the room to the edge,
    // for the long counts of long runs.
    stepReadout_->resize(HorizontalPixels(MainWidthUnits) - stepReadout_->x(), stepReadout_->height());
    zoomReadout_ = static_cast<QLabel*>(Control(IdZoomReadout));
    coordinatesLabel_ = static_cast<QLabel*>(Control(IdCoordinates));
    colorFields_[0] = static_cast<QLineEdit*>(Control(IdRed));
    colorFields_[1] = static_cast<QLineEdit*>(Control(IdGreen));
    colorFields_[2] = static_cast<QLineEdit*>(Control(IdBlue));
    ruleNumberField_ = static_cast<QLineEdit*>(Control(IdRuleNumber));
    showMaskBox_ = static_cast<QCheckBox*>(Control(IdShowMask));
    for (int k = 0; k < 8; ++k) ruleBoxes_[k] = static_cast<QCheckBox*>(Control(IdRule000 + k));
    autoButton_ = static_cast<QPushButton*>(Control(IdAuto));
}

// Each control runs its command of the table, as its menu item does.
void AutomatonDialog::ConnectCommands() {
    for (const Command& command : Commands()) {
        if (command.control == 0 || command.id == CommandId::None) continue;
        for (int k = 0; k < command.controls; ++k) {
            QWidget* control = Control(command.control + k);
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                // A checkable button (Auto) has already changed its state.
                connect(button, &QAbstractButton::clicked, this,
                        [this, &command, button] { explorer_.Invoke(command, button->isChecked()); });
            } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
                // Only edits by the user: a text written by WriteControls sends nothing.
                connect(field, &QLineEdit::textEdited, this, [this, &command] { explorer_.Invoke(command); });
            }
        }
    }
}

void AutomatonDialog::InitializeDialog() {
    BuildMenu();
    setWindowIcon(AppIcon());

    picture_ = new PictureWidget(canvas_, frame_, explorer_, Control(IdPicture));
    const PixelRect place = ToPixels(FindControl(IdProgressPlace));
    progressBar_ = new QProgressBar(canvas_);
    progressBar_->setObjectName(QString::number(IdProgressBar));
    progressBar_->setGeometry(place.x, place.y, place.width, place.height);
    progressBar_->setTextVisible(false);
    progressBar_->show();
    placed_.push_back({progressBar_, &FindControl(IdProgressPlace)});

    frameTimer_.setInterval(16);
    connect(&frameTimer_, &QTimer::timeout, this, [this] { explorer_.Tick(); });

    // Until the first reset ends the command group is disabled, and a
    // window shown meanwhile would give the focus to the first control that
    // takes it ("Show mask", where Space toggles the mask). The focus waits
    // on the canvas, which acts on no key, and the first run's end gives it
    // to "&Step".
    canvas_->setFocus(Qt::OtherFocusReason);
    stepFocusPending_ = true;
    explorer_.Resize(PictureArea.x, PictureArea.y, PictureArea.width, PictureArea.height);
    picture_->show();
}

QWidget* AutomatonDialog::Picture() const { return picture_; }

QWidget* AutomatonDialog::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

bool AutomatonDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas_ && event->type() == QEvent::Resize) LayOutControls();
    return QDialog::eventFilter(watched, event);
}

// Esc and the close box end here: the run stops before the state goes.
void AutomatonDialog::done(int result) {
    explorer_.StopRun();
    QDialog::done(result);
}

// Esc stops a jump, or a step still at work (the first after a jump on
// open edges makes the cells the jump left out); otherwise it closes the
// window, as in any dialog.
void AutomatonDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (explorer_.activity() == Activity::Jumping && autoButton_->isChecked()) {
            autoButton_->click();
            return;
        }
        if (explorer_.activity() == Activity::Busy) {
            explorer_.StopRun();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

}  // namespace brindle
