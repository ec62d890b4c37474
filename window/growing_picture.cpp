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
    if (view_.Width() > 0) sizeSettled_.start();
}

void AutomatonDialog::ApplyPictureSize() {
    const QRect area = Control(IdPicture)->geometry();
    const bool same = WithState(
        [&](Automaton&, View& view) { return view.Width() == area.width() - 5 && view.Height() == area.height() - 5; });
    if (same) return;
    StopRun();
    WithState([&](Automaton& automaton, View& view) {
        view.CreateView(area.x(), area.y(), area.width(), area.height());
        view.ClampOffsets();
        automaton.seedColumn = SeedColumnFor(view.Width());
        frame_.Create(view.Width(), view.Height(), InitialSurfaceColor);
    });
    picture_->setGeometry(PictureRect());
    ShowCaption();
    StartReset();
}

void AutomatonDialog::ShowCaption() {
    setWindowTitle(QString("Cellular Automaton - %1x%2 cells").arg(view_.Width()).arg(view_.Height()));
}

}  // namespace brindle
