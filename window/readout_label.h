#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace brindle {

// A read-out whose text may outgrow its place, as a step count of many
// digits does: a text that fits is drawn as any label draws it, a longer
// one in a font just small enough to fit, down to three quarters of the
// label's own size; a count that is still too long is drawn as a mantissa
// and a power of ten ("1.0995×10¹²"), the whole count in its tooltip, so
// that no digit is cut off and none is too small to read.
class ReadoutLabel final : public QLabel {
public:
    using QLabel::QLabel;

    struct Fitted {
        QFont font;
        QString text;
    };
    // What is drawn of text in width pixels with the label's font.
    static Fitted Fit(const QFont& font, const QString& text, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace brindle
