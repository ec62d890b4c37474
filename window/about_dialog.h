#pragma once

#include <QDialog>

namespace brindle {

// "About Brindle": the icon, the version and OK.
class AboutDialog : public QDialog {
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace brindle
