#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace brindle {

// The picture on the screen, one cell per logical pixel. It lies over the
// picture area's frame, so no line of the frame is ever drawn over a cell,
// and takes no pointer input: events over it reach the window beneath.
//
// At any device pixel ratio every cell covers a whole number of device
// pixels, in its own colour only (ScaleToDevicePixels), starting at the
// first whole device pixel of the widget.
//
// Window's thread only.
class PictureWidget : public QWidget {
public:
    // fill(cells) puts the picture to show into cells, a W x H RGB32 image.
    PictureWidget(QWidget* parent, std::function<void(QImage& cells)> fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QImage&)> fill_;
    QImage cells_;
    QImage scaled_;
};

}  // namespace brindle
