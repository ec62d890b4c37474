#include "window/automaton_dialog.h"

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

// The run ends before the panel it feeds goes.
AutomatonDialog::~AutomatonDialog() {
    engine_.Stop();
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

void AutomatonDialog::ConnectCommands() {
    const auto onClick = [this](int id, void (AutomatonDialog::*command)()) {
        connect(static_cast<QAbstractButton*>(Control(id)), &QAbstractButton::clicked, this, command);
    };
    onClick(IdStep, &AutomatonDialog::StartStep);
    onClick(IdReset, &AutomatonDialog::StartReset);
    onClick(IdAuto, &AutomatonDialog::ToggleAuto);
    onClick(IdColor, &AutomatonDialog::PickPaintColor);
    onClick(IdZoomIn, &AutomatonDialog::ZoomIn);
    onClick(IdZoomOut, &AutomatonDialog::ZoomOut);
    onClick(IdShowMask, &AutomatonDialog::ApplyShowMask);
    onClick(IdSave, &AutomatonDialog::SavePicture);
    for (int k = 0; k < 8; ++k) onClick(IdRule000 + k, &AutomatonDialog::ApplyRuleFlags);
    // Only edits by the user: a text written by WriteControls sends nothing.
    connect(ruleNumberField_, &QLineEdit::textEdited, this, &AutomatonDialog::ApplyRuleNumber);
}

void AutomatonDialog::InitializeDialog() {
    BuildMenu();
    WriteControls();
    setWindowIcon(AppIcon());

    session_.Resize(PictureArea.x, PictureArea.y, PictureArea.width, PictureArea.height);
    session_.TakeRedrawn();
    lastFields_ = session_.Fields();
    frame_.Create(session_.view().Width(), session_.view().Height(), InitialSurfaceColor);
    ShowCaption();
    picture_ = new PictureWidget(canvas_, frame_);
    picture_->setGeometry(PictureRect());
    picture_->show();

    const PixelRect place = ToPixels(FindControl(IdProgressPlace));
    progressBar_ = new QProgressBar(canvas_);
    progressBar_->setObjectName(QString::number(IdProgressBar));
    progressBar_->setGeometry(place.x, place.y, place.width, place.height);
    progressBar_->setTextVisible(false);
    progressBar_->show();
    placed_.push_back({progressBar_, &FindControl(IdProgressPlace)});

    frameTimer_.setInterval(16);
    connect(&frameTimer_, &QTimer::timeout, this, &AutomatonDialog::ShowRunFrame);

    // Until the first reset ends the command group is disabled, and a
    // window shown meanwhile would give the focus to the first control that
    // takes it ("Show mask", where Space toggles the mask). The focus waits
    // on the canvas, which acts on no key, and FinishRun gives it to "&Step".
    canvas_->setFocus(Qt::OtherFocusReason);
    stepFocusPending_ = true;
    StartReset();
}

QWidget* AutomatonDialog::Picture() const { return picture_; }

QWidget* AutomatonDialog::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

// The focus stays with the control that had it, as the user left it.
void AutomatonDialog::SetControlsEnabled(bool enable, bool keepAuto) {
    std::vector<QWidget*> group;
    for (int id : CommandGroup) {
        if (id != IdAuto || !keepAuto) group.push_back(Control(id));
    }
    if (!enable) focus_->Park(group);
    for (QWidget* control : group) control->setEnabled(enable);
    EnableMenus(enable);
    if (enable) focus_->Restore();
}

Session& AutomatonDialog::IdleSession() {
    if (RunStillActive()) throw std::logic_error("the session is a run's while it runs");
    return session_;
}

// Changed only between runs, by the window's thread.
QRect AutomatonDialog::PictureRect() const {
    const Rect r = session_.view().viewRect;
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

bool AutomatonDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas_) {
        switch (event->type()) {
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
                HandlePointer(static_cast<QMouseEvent*>(event));
                break;
            case QEvent::Resize:
                LayOutControls();
                break;
            case QEvent::Wheel: {
                const auto* wheel = static_cast<QWheelEvent*>(event);
                const int notches = wheel->angleDelta().y();
                if (notches != 0) ZoomAtPointer(notches > 0 ? +1 : -1, wheel->position().toPoint());
                break;
            }
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool AutomatonDialog::ControlAt(QPoint at) const {
    const QWidget* child = canvas_->childAt(at);
    return child != nullptr && child->isEnabled() && qobject_cast<const QLabel*>(child) == nullptr &&
           child != Control(IdPicture);
}

void AutomatonDialog::HandlePointer(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A held button keeps sending to the window after the pointer has left
    // it; the window sees nothing out there, a release included.
    if (!canvas_->rect().contains(at)) return;
    // Controls pass on the buttons they ignore, and a held button keeps
    // sending to the window; neither reaches the window over an enabled
    // control.
    if (ControlAt(at)) return;
    const int x = at.x(), y = at.y();
    const Qt::MouseButton button = event->button();
    if (event->type() == QEvent::MouseMove) {
        Apply([=](Session& s, RunUpdates&) { s.MovePointer(x, y); }, Shows::Pointer);
    } else if (event->type() == QEvent::MouseButtonPress && button == Qt::LeftButton &&
               event->modifiers() == Qt::ControlModifier) {
        DifferAt(at);
    } else if (event->type() == QEvent::MouseButtonPress && button == Qt::LeftButton) {
        ReadControls();  // the paint colour as the fields hold it now
        Apply([=](Session& s, RunUpdates&) { s.PressLeft(x, y); }, Shows::Pointer);
    } else if (event->type() == QEvent::MouseButtonRelease && button == Qt::LeftButton) {
        Apply([](Session& s, RunUpdates&) { s.ReleaseLeft(); }, Shows::Pointer);
    } else if (event->type() == QEvent::MouseButtonPress && button == Qt::RightButton) {
        Apply([=](Session& s, RunUpdates&) { s.PressRight(x, y); }, Shows::Pointer);
    } else if (event->type() == QEvent::MouseButtonRelease && button == Qt::RightButton) {
        Apply([=](Session& s, RunUpdates& updates) { s.ReleaseRight(x, y, updates); }, Shows::Pointer);
    }
}

// Esc and the close box end here: the run stops before the state goes.
void AutomatonDialog::done(int result) {
    StopRun();
    QDialog::done(result);
}

void AutomatonDialog::StopRun() {
    engine_.Stop();
    if (autoButton_->isChecked()) autoButton_->setChecked(false);
    FinishRun();
}

}  // namespace brindle
