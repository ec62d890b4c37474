#pragma once

#include <QImage>
#include <QWidget>

#include "window/published_frame.h"

class QMouseEvent;

namespace brindle {

class Explorer;

// The picture on the screen, one cell per logical pixel, and the pointer
// over the window's controls' area. It lies over the picture area's frame,
// so no line of the frame is ever drawn over a cell.
//
// The pointer: it watches its parent (the controls' area, whose
// coordinates are the window's client coordinates, in which the picture
// lives) and hands the explorer every move, press, release and wheel
// notch there, except over an enabled control that takes the pointer
// itself: the read-out, painting with the left button, panning with the
// right, Ctrl and the left button for a difference's column, zooming with
// the wheel.
//
// At any device pixel ratio every cell covers a whole number of device
// pixels, in its own colour only (ScaleToDevicePixels), starting at the
// first whole device pixel of the widget.
//
// Window's thread only.
class PictureWidget : public QWidget {
public:
    // Shows the latest frame: at a device pixel ratio of 1 as it is.
    // `frame`: the picture area's frame among the parent's controls.
    PictureWidget(QWidget* parent, const PublishedFrame& frame, Explorer& explorer, const QWidget* pictureFrame);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HandlePointer(const QMouseEvent& event);
    // Whether an enabled control that takes the pointer itself lies under
    // `at`; pointer events there are the control's.
    bool ControlAt(QPoint at) const;

    const PublishedFrame& frame_;
    Explorer& explorer_;
    const QWidget* pictureFrame_;
    QImage scaled_;
};

}  // namespace brindle
