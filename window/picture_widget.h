#pragma once

#include <QImage>
#include <QWidget>

#include "window/published_frame.h"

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
    // Shows the latest frame: at a device pixel ratio of 1 as it is.
    PictureWidget(QWidget* parent, const PublishedFrame& frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PublishedFrame& frame_;
    QImage scaled_;
};

}  // namespace brindle
