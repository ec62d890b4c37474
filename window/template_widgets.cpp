#include "window/template_widgets.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "window/readout_label.h"

namespace brindle {

namespace {

QPushButton* MakeButton(const ControlTemplate& control, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(control.text), parent);
    button->setDefault(control.kind == ControlKind::DefaultButton);
    button->setAutoDefault(control.kind != ControlKind::PushLikeCheckBox);
    button->setCheckable(control.kind == ControlKind::PushLikeCheckBox);
    return button;
}

QWidget* MakeWidget(const ControlTemplate& control, QWidget* parent) {
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
        case ControlKind::DefaultButton:
        case ControlKind::Button:
        case ControlKind::PushLikeCheckBox:
            return MakeButton(control, parent);
        case ControlKind::Placeholder: {
            auto* placeholder = new QWidget(parent);
            placeholder->hide();
            return placeholder;
        }
        case ControlKind::Label:
            // The read-outs' texts change as the program runs.
            if (control.id != 0) return new ReadoutLabel(text, parent);
            return new QLabel(text, parent);
        case ControlKind::CheckBox:
            return new QCheckBox(text, parent);
        case ControlKind::Edit:
            return new QLineEdit(text, parent);
        case ControlKind::EtchedFrame: {
            auto* frame = new QFrame(parent);
            frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
            // The picture under the frame belongs to the window: pointer
            // events pass through to it.
            frame->setAttribute(Qt::WA_TransparentForMouseEvents);
            return frame;
        }
        case ControlKind::Icon:
            return new QLabel(parent);
    }
    return nullptr;
}

}  // namespace

QFont DialogFont() {
    QFont font;
    font.setPixelSize(11);
    return font;
}

// A text wider than its place is given room to the right, as far as the
// parent's edge: the fonts here run wider than those the dialog units were
// measured with.
void FitText(QWidget* widget, const ControlTemplate& control) {
    if (control.kind != ControlKind::CheckBox && control.kind != ControlKind::Label) return;
    const int room = widget->parentWidget()->width() - widget->x();
    const int wanted = std::min(widget->sizeHint().width(), room);
    if (wanted > widget->width()) widget->resize(wanted, widget->height());
}

QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) {
    QWidget* widget = MakeWidget(control, parent);
    const PixelRect place = ToPixels(control);
    widget->setGeometry(place.x, place.y, place.width, place.height);
    FitText(widget, control);
    if (control.id != 0) widget->setObjectName(QString::number(control.id));
    return widget;
}

}  // namespace brindle
