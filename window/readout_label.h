#pragma once

#include <QFont>
#include <QLabel>

namespace brindle {

// A read-out whose text may outgrow its place, as a step count of many
// digits does: a text that fits is drawn as any label draws it, a longer
// one in a font just small enough to fit, so that no digit is cut off.
class ReadoutLabel final : public QLabel {
public:
    using QLabel::QLabel;

    // font itself when text fits in width pixels, else the largest smaller
    // size of it in which it fits (one pixel at the least).
    static QFont FittedFont(const QFont& font, const QString& text, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace brindle
