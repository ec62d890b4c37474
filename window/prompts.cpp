#include "window/prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <vector>

#include "window/about_dialog.h"

namespace brindle {

namespace {

// Messages quote what users and files supply (recipes, names, errors):
// shown as plain text, never as markup, and shortened, so that no value
// can make the box read a file or lay out megabytes.
void ShowPlainMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, ShortenedForDisplay(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    ShowPlainMessage(parent, icon, QApplication::applicationName(), text);
}

std::optional<QColor> ChooseColor(QWidget* parent, QColor initial) {
    QColorDialog chooser(initial, parent);
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    return chooser.selectedColor();
}

// A kind of file a chooser offers: its name filter and its suffix.
struct FileKindOffered {
    QString filter;
    QString suffix;
};

// The save-file chooser offering files of the kinds (the first chosen at
// first) or any file, starting from `name`; a name chosen without a suffix
// gets the chosen kind's, or the first kind's under "All Files".
QString ChooseFileToSave(QWidget* parent, const std::vector<FileKindOffered>& kinds, const QString& name) {
    QFileDialog chooser(parent);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const FileKindOffered& kind : kinds) filters << kind.filter;
    chooser.setNameFilters(filters << "All Files (*.*)");
    chooser.setDefaultSuffix(kinds.front().suffix);
    QObject::connect(&chooser, &QFileDialog::filterSelected, &chooser, [&](const QString& filter) {
        for (const FileKindOffered& kind : kinds)
            if (kind.filter == filter) chooser.setDefaultSuffix(kind.suffix);
    });
    chooser.selectFile(name);
    // Only names in folders that exist are taken; the chooser asks again.
    while (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty()) {
        const QFileInfo chosen(chooser.selectedFiles().first());
        if (chosen.absoluteDir().exists()) return chosen.filePath();
        ShowPlainMessage(&chooser, QMessageBox::Warning, chooser.windowTitle(),
                         QString("%1\nThe folder does not exist. Check the name and try again.")
                             .arg(QDir::toNativeSeparators(chosen.absolutePath())));
    }
    return {};
}

QString ChooseSaveFile(QWidget* parent, bool offerSvg) {
    std::vector<FileKindOffered> kinds{{"Portable Network Graphics Files (*.png)", "png"}};
    if (offerSvg) kinds.push_back({"Scalable Vector Graphics Files (*.svg)", "svg"});
    return ChooseFileToSave(parent, kinds, "Picture");
}

QString ChooseCsvFile(QWidget* parent) {
    return ChooseFileToSave(parent, {{"Comma-Separated Values Files (*.csv)", "csv"}}, "Measures");
}

// Any length is taken: a line edit would otherwise cut a pasted pattern at
// 32,767 characters without a word.
std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label, const QString& initial) {
    QInputDialog asker(parent);
    asker.setWindowTitle(title);
    asker.setLabelText(label);
    asker.setInputMode(QInputDialog::TextInput);
    if (auto* field = asker.findChild<QLineEdit*>()) field->setMaxLength(std::numeric_limits<int>::max());
    asker.setTextValue(initial);
    if (asker.exec() != QDialog::Accepted) return std::nullopt;
    return asker.textValue();
}

void ShowAbout(QWidget* parent) {
    AboutDialog about(parent);
    about.exec();
}

// As wide as the longest line (within limits) and as tall as the text, but
// never taller than most of the screen.
void ShowHelp(QWidget* parent, const QString& text) {
    QDialog box(parent);
    box.setWindowTitle("Keys and mouse");
    auto* layout = new QVBoxLayout(&box);
    auto* page = new QPlainTextEdit(text, &box);
    page->setReadOnly(true);
    page->setFrameShape(QFrame::NoFrame);
    page->setBackgroundVisible(false);
    page->viewport()->setAutoFillBackground(false);
    layout->addWidget(page);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    const QFontMetrics metrics(page->font());
    const int lines = static_cast<int>(text.count('\n')) + 2;
    const QSize room = box.screen()->availableSize() * 8 / 10;
    box.resize(std::min(metrics.averageCharWidth() * 100, room.width()),
               std::min(metrics.lineSpacing() * lines + buttons->sizeHint().height() + 40, room.height()));
    box.exec();
}

}  // namespace

QString ShortenedForDisplay(const QString& text) {
    if (text.size() <= MaxShownCharacters) return text;
    return text.left(MaxShownCharacters) + QString::fromUtf8("\u2026 (%1 characters in all)").arg(text.size());
}

Prompts DesktopPrompts() {
    return {ShowMessage, ChooseColor, ChooseSaveFile, ChooseCsvFile, ShowAbout, ShowHelp, AskText};
}

}  // namespace brindle
