#include "window/picture_widget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "session/explorer.h"
#include "window/device_pixels.h"

namespace brindle {

// The picture itself takes no pointer input: events over it reach the
// controls' area beneath, which this widget watches.
PictureWidget::PictureWidget(QWidget* parent, const PublishedFrame& frame, Explorer& explorer,
                             const QWidget* pictureFrame)
    : QWidget(parent), frame_(frame), explorer_(explorer), pictureFrame_(pictureFrame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    parent->setMouseTracking(true);
    parent->installEventFilter(this);
}

// Drawn in device pixels: the painter's scale is undone, so that what is
// left of its transform moves by whole pixels and the copy is one to one.
void PictureWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QTransform toDevice = painter.deviceTransform();
    const QPointF origin(toDevice.dx(), toDevice.dy());
    const QPointF corner(std::ceil(origin.x() - 1e-6), std::ceil(origin.y() - 1e-6));
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    frame_.Show([&](const QImage& cells) {
        if (ratio == 1) {
            painter.drawImage(corner - origin, cells);
            return;
        }
        ScaleToDevicePixels(cells, ratio, scaled_);
        scaled_.setDevicePixelRatio(1);
        painter.drawImage(corner - origin, scaled_);
    });
}

bool PictureWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent()) return false;
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            HandlePointer(static_cast<const QMouseEvent&>(*event));
            break;
        case QEvent::Wheel: {
            const auto& wheel = static_cast<const QWheelEvent&>(*event);
            const int notches = wheel.angleDelta().y();
            const QPoint at = wheel.position().toPoint();
            using Kind = PointerInput::Kind;
            if (notches != 0) explorer_.Point({notches > 0 ? Kind::ZoomIn : Kind::ZoomOut, at.x(), at.y()});
            break;
        }
        default:
            break;
    }
    return false;
}

bool PictureWidget::ControlAt(QPoint at) const {
    const QWidget* child = parentWidget()->childAt(at);
    return child != nullptr && child->isEnabled() && qobject_cast<const QLabel*>(child) == nullptr &&
           child != pictureFrame_;
}

void PictureWidget::HandlePointer(const QMouseEvent& event) {
    const QPoint at = event.position().toPoint();
    // A held button keeps sending to the window after the pointer has left
    // it; the window sees nothing out there, a release included.
    if (!parentWidget()->rect().contains(at)) return;
    // Controls pass on the buttons they ignore, and a held button keeps
    // sending to the window; neither reaches the window over an enabled
    // control.
    if (ControlAt(at)) return;
    const int x = at.x(), y = at.y();
    const Qt::MouseButton button = event.button();
    const bool press = event.type() == QEvent::MouseButtonPress;
    const bool release = event.type() == QEvent::MouseButtonRelease;
    using Kind = PointerInput::Kind;
    if (event.type() == QEvent::MouseMove)
        explorer_.Point({Kind::Move, x, y});
    else if (press && button == Qt::LeftButton && event.modifiers() == Qt::ControlModifier)
        explorer_.Point({Kind::FlipAt, x, y});
    else if (press && button == Qt::LeftButton && event.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))
        explorer_.Point({Kind::AddToFlip, x, y});
    else if (press && button == Qt::LeftButton)
        explorer_.Point({Kind::PressLeft, x, y});
    else if (release && button == Qt::LeftButton)
        explorer_.Point({Kind::ReleaseLeft, x, y});
    else if (press && button == Qt::RightButton)
        explorer_.Point({Kind::PressRight, x, y});
    else if (release && button == Qt::RightButton)
        explorer_.Point({Kind::ReleaseRight, x, y});
}

}  // namespace brindle
