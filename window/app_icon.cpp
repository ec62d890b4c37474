#include "window/app_icon.h"

namespace brindle {

QIcon AppIcon() {
    QIcon icon;
    icon.addFile(":/icons/brindle-32.xpm", QSize(32, 32));
    icon.addFile(":/icons/brindle-16.xpm", QSize(16, 16));
    return icon;
}

}  // namespace brindle
