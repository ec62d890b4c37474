#include "window/readout_label.h"

#include <QFontMetrics>
#include <QPainter>

namespace brindle {

QFont ReadoutLabel::FittedFont(const QFont& font, const QString& text, int width) {
    QFont fitted = font;
    if (fitted.pixelSize() <= 0) fitted.setPixelSize(QFontMetrics(font).height());
    while (QFontMetrics(fitted).horizontalAdvance(text) > width && fitted.pixelSize() > 1)
        fitted.setPixelSize(fitted.pixelSize() - 1);
    return QFontMetrics(font).horizontalAdvance(text) <= width ? font : fitted;
}

void ReadoutLabel::paintEvent(QPaintEvent* event) {
    const QRect room = contentsRect();
    const QFont fitted = FittedFont(font(), text(), room.width());
    if (fitted == font()) return QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setFont(fitted);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(room, static_cast<int>(alignment()), text());
}

}  // namespace brindle
