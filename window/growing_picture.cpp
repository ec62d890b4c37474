// The window grows: the controls keep their places against the right and
// bottom edges, the picture fills the rest, and once the size has settled
// the automaton is sized from it and starts again.

#include <QLabel>
#include <QProgressBar>

#include "window/automaton_dialog.h"
#include "window/picture_widget.h"

namespace brindle {

void AutomatonDialog::LayOutControls() {
    const int dx = canvas_->width() - HorizontalPixels(MainWidthUnits);
    const int dy = canvas_->height() - VerticalPixels(MainHeightUnits);
    const int pictureRight = PictureArea.x + PictureArea.width;
    const int pictureBottom = PictureArea.y + PictureArea.height;
    for (const auto& [widget, control] : placed_) {
        const PixelRect place = ToPixels(*control);
        if (control->id == IdPicture) {
            widget->setGeometry(place.x, place.y, place.width + dx, place.height + dy);
            continue;
        }
        widget->move(place.x + (place.x >= pictureRight ? dx : 0), place.y + (place.y >= pictureBottom ? dy : 0));
    }
    if (picture_ != nullptr) sizeSettled_.start();
}

// The picture is the explorer's size: known without the session, which a
// run may hold.
void AutomatonDialog::ApplyPictureSize() {
    const QRect area = Control(IdPicture)->geometry();
    if (picture_->size() == area.size() - QSize(5, 5)) return;
    explorer_.Resize(area.x(), area.y(), area.width(), area.height());
}

void AutomatonDialog::ShowPicturePlace(const ExplorerReport& report) {
    const Rect r = report.viewRect;
    const QRect place(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    if (picture_->geometry() == place) return;
    picture_->setGeometry(place);
    setWindowTitle(QString("Cellular Automaton - %1x%2 cells").arg(report.cellsWide).arg(report.cellsHigh));
}

}  // namespace brindle
