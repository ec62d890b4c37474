#include "window/app_icon.h"

// The icons live in a static library, whose resources register only when
// asked to; Q_INIT_RESOURCE must be called outside any namespace.
static void RegisterResources() { Q_INIT_RESOURCE(resources); }

namespace brindle {

QIcon AppIcon() {
    RegisterResources();
    QIcon icon;
    icon.addFile(":/icons/brindle-32.xpm", QSize(32, 32));
    icon.addFile(":/icons/brindle-16.xpm", QSize(16, 16));
    return icon;
}

}  // namespace brindle
