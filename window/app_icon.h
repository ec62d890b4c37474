#pragma once

#include <QIcon>

namespace brindle {

// Icon 128: a rule-90 triangle, 32 x 32 and 16 x 16 pixels of 16 colours.
QIcon AppIcon();

}  // namespace brindle
