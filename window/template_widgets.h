#pragma once

#include <QFont>

#include "resources/dialog_templates.h"

class QWidget;

namespace brindle {

// Makes the widget that a template row describes, in its place on parent.
// Push buttons of a dialog take Enter only while they have the focus, except
// the default button.
QWidget* CreateControl(const ControlTemplate& control, QWidget* parent);

// The font the dialog units were measured for: about 6 pixels for an
// average character and 13 for a line.
QFont DialogFont();

}  // namespace brindle
