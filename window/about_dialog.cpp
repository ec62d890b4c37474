/*
 * Builds the about box from a table of control templates, fills in the icon and lets OK close it.
 */
#include "window/about_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "window/app_icon.h"
#include "window/template_widgets.h"

namespace brindle {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Brindle");
    setFont(DialogFont());
    setFixedSize(HorizontalPixels(AboutWidthUnits), VerticalPixels(AboutHeightUnits));
    for (const ControlTemplate& control : AboutTemplate) {
        QWidget* widget = CreateControl(control, this);
        if (control.kind == ControlKind::Icon) {
            // An icon control takes the icon's size, whatever its place says.
            static_cast<QLabel*>(widget)->setPixmap(AppIcon().pixmap(32, 32));
            // Needs the pixmap set first, as the size hint comes from it; a 20 x 40 label with a
            // 32 x 32 hint becomes 32 x 40.
            widget->resize(widget->sizeHint().expandedTo(widget->size()));
        }
        // The cast is unchecked, so the IdOk row must make a push button.
        if (control.id == IdOk)
            connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this, &QDialog::accept);
    }
}

}  // namespace brindle
