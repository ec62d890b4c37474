#include "window/readout_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <optional>

namespace brindle {

namespace {

// The pixels text covers from its origin: its advance, or further where a
// glyph's ink reaches beyond it, as small sizes' hinted digits do.
int DrawnWidth(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1);
}

QFont WithPixelSize(const QFont& font, int pixels) {
    QFont sized = font;
    sized.setPixelSize(pixels);
    return sized;
}

// The largest size of font from its own down to `least` pixels at which
// text fits in width, or none.
std::optional<QFont> LargestFitting(const QFont& font, const QString& text, int width, int least) {
    if (DrawnWidth(font, text) <= width) return font;
    const int own = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    for (int pixels = own - 1; pixels >= least; --pixels)
        if (DrawnWidth(WithPixelSize(font, pixels), text) <= width) return WithPixelSize(font, pixels);
    return std::nullopt;
}

// digits as d.ddd×10ⁿ with `mantissa` digits after the point (at least
// one shown when mantissa is 0: "1×10¹²").
QString PowerOfTenForm(const QString& digits, int mantissa) {
    static const QString Superscripts = QString::fromUtf8("⁰¹²³⁴⁵⁶⁷⁸⁹");
    QString exponent;
    for (const QChar digit : QString::number(digits.size() - 1)) exponent += Superscripts[digit.digitValue()];
    QString shown = digits.left(1);
    if (mantissa > 0) shown += "." + digits.mid(1, mantissa);
    return shown + QString::fromUtf8("×10") + exponent;
}

bool AllDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

}  // namespace

ReadoutLabel::Fitted ReadoutLabel::Fit(const QFont& font, const QString& text, int width) {
    const int own = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    const int least = std::max(1, own * 3 / 4);
    if (const auto fitted = LargestFitting(font, text, width, least)) return {*fitted, text};
    if (AllDigits(text) && text.size() > 1) {
        for (int mantissa = static_cast<int>(text.size()) - 2; mantissa >= 0; --mantissa) {
            const QString shortened = PowerOfTenForm(text, mantissa);
            if (const auto fitted = LargestFitting(font, shortened, width, least)) return {*fitted, shortened};
        }
    }
    // Not a count, or a room too narrow for any form of it.
    return {LargestFitting(font, text, width, 1).value_or(WithPixelSize(font, 1)), text};
}

void ReadoutLabel::paintEvent(QPaintEvent* event) {
    const QRect room = contentsRect();
    const Fitted fitted = Fit(font(), text(), room.width());
    setToolTip(fitted.text == text() ? QString() : text());
    if (fitted.font == font() && fitted.text == text()) return QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setFont(fitted.font);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(room, static_cast<int>(alignment()), fitted.text);
}

}  // namespace brindle
