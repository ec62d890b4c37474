// "&Save..." and "&Generate" in the window, each in a working directory of
// its own.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "export/catalogue.h"
#include "tests/support/png_reader.h"
#include "tests/window/dialog_fixture.h"

namespace brindle {
namespace {

class ExportCommandsTest : public DialogTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        DialogTest::SetUp();
    }
    void TearDown() override {
        DialogTest::TearDown();
        QDir::setCurrent(previous);
    }
    QStringList FilesIn(const QString& path) const { return QDir(path).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir folder;
    QString previous;
};

// The picture in a PNG file; width 0 when it cannot be read.
test::PngPicture Picture(const QString& path) {
    return test::ReadPng(QFile::encodeName(path).toStdString()).value_or(test::PngPicture{});
}

TEST_F(ExportCommandsTest, SaveWritesTheWholePictureAndMovesToItsFolder) {
    QDir(folder.path()).mkdir("shots");
    fileToChoose = folder.path() + "/shots/Picture.png";
    Button(IdSave)->click();
    const test::PngPicture saved = Picture(fileToChoose);
    EXPECT_EQ(saved.width, 372u);
    EXPECT_EQ(saved.height, 297u);
    EXPECT_EQ(saved.Pixel(190, 0), LiveColor);
    EXPECT_EQ(saved.Pixel(0, 0), DeadColor);
    EXPECT_EQ(QDir::currentPath(), QDir(folder.path() + "/shots").canonicalPath());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(FilesIn(folder.path() + "/shots"), QStringList{"Picture.png"});
}

// The user's file: a link is written through, the mode stays; a file made
// read-only is refused and kept.
TEST_F(ExportCommandsTest, SaveWritesThroughALinkKeepsTheModeAndRefusesReadOnly) {
    const QString target = folder.path() + "/target.png";
    const QString link = folder.path() + "/link.png";
    QFile(target).open(QIODevice::WriteOnly);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    QFile::link(target, link);
    fileToChoose = link;
    Button(IdSave)->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Picture(target).width, 372u);
    EXPECT_EQ(QFile::permissions(target) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);

    const QString readOnly = folder.path() + "/read-only.png";
    QFile(readOnly).open(QIODevice::WriteOnly);
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    fileToChoose = readOnly;
    Button(IdSave)->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Access to " + readOnly + " was denied.");
    EXPECT_EQ(QFileInfo(readOnly).size(), 0);
}

TEST_F(ExportCommandsTest, FailedSaveSaysWhyAndCancelWritesNothing) {
    fileToChoose = folder.path() + "/missing/Picture.png";
    Button(IdSave)->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], fileToChoose + " contains an invalid path.");
    EXPECT_EQ(icons[0], QMessageBox::Critical);

    fileToChoose.clear();
    Button(IdSave)->click();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(FilesIn(folder.path()).isEmpty());
}

// One catalogue, checked twice: the window's state after it, and the same
// bytes from brindle-catalogue.
TEST_F(ExportCommandsTest, GenerateWritesAllRulesLeavesRule255ZoomedAndMatchesTheCommandLine) {
    QDir(folder.path()).mkdir("Pics");
    dialog->HandleSystemCommand(CommandGenerate);
    EXPECT_TRUE(messages.empty());
    const QStringList files = FilesIn(folder.path() + "/Pics");
    EXPECT_EQ(files.size(), static_cast<int>(CatalogueFileCount()));
    EXPECT_TRUE(files.contains("007.zoom.png"));
    EXPECT_TRUE(files.contains("042.txt"));
    const test::PngPicture rule90 = Picture(folder.path() + "/Pics/090.png");
    EXPECT_EQ(rule90.width, 127u);
    EXPECT_EQ(rule90.Pixel(63, 0), LiveColor);

    EXPECT_EQ(Text(IdRuleNumber), "255");
    EXPECT_EQ(RuleBoxes(), "11111111");
    EXPECT_EQ(Text(IdStepReadout), "16");
    EXPECT_EQ(Generation(), 16);
    EXPECT_EQ(dialog->ProgressBar()->value(), 0);
    EXPECT_TRUE(GroupEnabled(true));
    Button(IdZoomIn)->click();
    EXPECT_EQ(Text(IdZoomReadout), "x5");

    const QString command = QString("'%1' cli").arg(BRINDLE_CATALOGUE_PATH);
    ASSERT_EQ(std::system(command.toLocal8Bit().constData()), 0);
    EXPECT_EQ(FilesIn(folder.path() + "/cli"), files);
    for (const QString& name : files) {
        QFile window(folder.path() + "/Pics/" + name), cli(folder.path() + "/cli/" + name);
        ASSERT_TRUE(window.open(QIODevice::ReadOnly) && cli.open(QIODevice::ReadOnly));
        ASSERT_EQ(window.readAll(), cli.readAll()) << name.toStdString();
    }
}

TEST_F(ExportCommandsTest, GenerateWithoutPicsStopsAtTheFirstFile) {
    dialog->HandleSystemCommand(CommandGenerate);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Pics/000.png contains an invalid path.");
    EXPECT_EQ(icons[0], QMessageBox::Critical);
    EXPECT_TRUE(FilesIn(folder.path()).isEmpty());
    EXPECT_EQ(RuleNumber(), 0);
    EXPECT_EQ(Generation(), 64);
    EXPECT_EQ(Text(IdStepReadout), "64");
}

// The catalogue starts from the ended run: without "Pics" it stops at its
// first file, rule 0 after 64 steps.
TEST_F(ExportCommandsTest, GenerateDuringAutoEndsTheRunFirst) {
    Button(IdAuto)->click();
    ASSERT_TRUE(WaitUntil([&] { return Generation() > 3; }));
    dialog->HandleSystemCommand(CommandGenerate);
    EXPECT_FALSE(dialog->RunActive());
    EXPECT_FALSE(Button(IdAuto)->isChecked());
    EXPECT_EQ(messages.size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(Generation(), 64);
    EXPECT_EQ(Text(IdStepReadout), "64");
    EXPECT_TRUE(GroupEnabled(true));
}

}  // namespace
}  // namespace brindle
