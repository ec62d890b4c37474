#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace brindle {

// Every modal question the window asks, behind replaceable functions so
// that tests can see and answer each one without a real dialog.
struct Prompts {
    // A message box with an OK button; the caption is the application's name.
    std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& text)> message;
    // The colour chooser; nothing when cancelled.
    std::function<std::optional<QColor>(QWidget* parent, QColor initial)> chooseColor;
    // The save-file chooser for a picture, PNG and, when offerSvg, SVG; an
    // empty path when cancelled.
    std::function<QString(QWidget* parent, bool offerSvg)> chooseSaveFile;
    // The save-file chooser for the measures' CSV; an empty path when cancelled.
    std::function<QString(QWidget* parent)> chooseCsvFile;
    std::function<void(QWidget* parent)> showAbout;
    // The help: a text to read, scrolled when it is taller than the screen.
    std::function<void(QWidget* parent, const QString& text)> showHelp;
    // A line of text asked for with a title and a label, starting from
    // `initial`; nothing when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& title, const QString& label,
                                         const QString& initial)>
        askText;
};

// The real dialogs. Their messages are plain text, shortened when long.
Prompts DesktopPrompts();

// Text from outside as a message shows it: whole up to MaxShownCharacters,
// else their first that many and how long it was.
inline constexpr int MaxShownCharacters = 400;
QString ShortenedForDisplay(const QString& text);

}  // namespace brindle
