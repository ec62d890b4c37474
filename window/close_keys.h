#pragma once

class QWidget;

namespace brindle {

// Esc, Ctrl+W and the platform's own keys for closing a window close
// `window`; a key bound twice would be ambiguous and do nothing, so each
// is bound once.
void CloseOnWindowKeys(QWidget* window);

}  // namespace brindle
