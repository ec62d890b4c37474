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

void AutomatonDialog::ApplyPictureSize() {
    const QRect area = Control(IdPicture)->geometry();
    // The picture is the session's size: known without the session, which
    // a run may hold.
    if (picture_->size() == area.size() - QSize(5, 5)) return;
    StopRun();
    session_.Resize(area.x(), area.y(), area.width(), area.height());
    session_.TakeRedrawn();
    frame_.Create(session_.view().Width(), session_.view().Height(), InitialSurfaceColor);
    picture_->setGeometry(PictureRect());
    ShowCaption();
    StartReset();
}

void AutomatonDialog::ShowCaption() {
    setWindowTitle(
        QString("Cellular Automaton - %1x%2 cells").arg(session_.view().Width()).arg(session_.view().Height()));
}

}  // namespace brindle
