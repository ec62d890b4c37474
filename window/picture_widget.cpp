#include "window/picture_widget.h"

#include <QPainter>
#include <cmath>

#include "window/device_pixels.h"

namespace brindle {

PictureWidget::PictureWidget(QWidget* parent, const PublishedFrame& frame) : QWidget(parent), frame_(frame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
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

}  // namespace brindle
