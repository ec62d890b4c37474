// "&Save..." and "&Generate" in the window, each in a working directory of
// its own.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <map>

#include "core/recipe.h"
#include "export/catalogue.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/window/dialog_fixture.h"

namespace brindle {
namespace {

// Runs each test with a fresh temporary folder as the working directory. The working directory
// matters here because Generate writes to the relative path "Pics", and a successful save moves
// the directory to the saved file's folder, which would otherwise carry over into the next test.
class ExportCommandsTest : public DialogTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        previous = QDir::currentPath();
        // The directory is changed before the base class sets up, so whatever DialogTest starts
        // already runs inside the temporary folder.
        QDir::setCurrent(folder.path());
        DialogTest::SetUp();
    }
    void TearDown() override {
        DialogTest::TearDown();
        // Restored after the base has torn down, in the reverse order of SetUp, and before the
        // folder member is destroyed, since its destructor removes the directory.
        QDir::setCurrent(previous);
    }
    // Lists plain files only, sorted by name; subfolders such as "shots" or "Pics" do not show up,
    // so an empty list does not mean an empty folder.
    QStringList FilesIn(const QString& path) const { return QDir(path).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir folder;
    QString previous;
};

// The picture in a PNG file; width 0 when it cannot be read.
test::PngPicture Picture(const QString& path) {
    // A failed read gives a default picture in place of an empty optional, so callers can compare
    // the width without testing for a result first.
    return test::ReadPng(QFile::encodeName(path).toStdString()).value_or(test::PngPicture{});
}

TEST_F(ExportCommandsTest, SaveWritesTheWholePictureAndMovesToItsFolder) {
    QDir(folder.path()).mkdir("shots");
    // The fixture hands this path to the save command as the user's choice, so it must be set
    // before the click.
    fileToChoose = folder.path() + "/shots/Picture.png";
    Button(IdSave)->click();
    const test::PngPicture saved = Picture(fileToChoose);
    EXPECT_EQ(saved.width, 372u);
    EXPECT_EQ(saved.height, 297u);
    // The single seed cell of the first row sits at column 190 in a window 372 cells wide, and the
    // corner is far from it.
    EXPECT_EQ(saved.Pixel(190, 0), LiveColor);
    EXPECT_EQ(saved.Pixel(0, 0), DeadColor);
    // The working directory is reported with links resolved, so the expected path has to be made
    // canonical as well; the temporary folder may itself lie behind a link.
    EXPECT_EQ(QDir::currentPath(), QDir(folder.path() + "/shots").canonicalPath());
    EXPECT_TRUE(messages.empty());
    // Exactly one file may remain: a leftover beside the picture would show up here.
    EXPECT_EQ(FilesIn(folder.path() + "/shots"), QStringList{"Picture.png"});
}

// A ring narrower than the picture is saved without the blank beside it.
TEST_F(ExportCommandsTest, SaveKeepsToANarrowRing) {
    dialog->Controller().SetRingWidth(24);
    // The new width must have taken effect before the save, or the picture could still be the old,
    // wider one.
    WaitIdle();
    fileToChoose = folder.path() + "/ring.png";
    Button(IdSave)->click();
    const test::PngPicture saved = Picture(fileToChoose);
    EXPECT_EQ(saved.width, 24u);
    EXPECT_EQ(saved.height, 297u);
    EXPECT_EQ(saved.Pixel(SeedColumnFor(24), 0), LiveColor);
}

// The user's file: a link is written through, the mode stays; a file made
// read-only is refused and kept.
TEST_F(ExportCommandsTest, SaveWritesThroughALinkKeepsTheModeAndRefusesReadOnly) {
    const QString target = folder.path() + "/target.png";
    const QString link = folder.path() + "/link.png";
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(target).open(QIODevice::WriteOnly);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    QFile::link(target, link);
    fileToChoose = link;
    Button(IdSave)->click();
    EXPECT_TRUE(messages.empty());
    // Fails if the save put a new file in the link's place instead of writing to its target.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Picture(target).width, 372u);
    // The mask 0x7077 keeps the owner, group and other bits and drops 0x0700, the bits Qt adds for
    // the current user. What is left must be 0x6000, read and write for the owner, with nothing
    // granted to group or others.
    EXPECT_EQ(QFile::permissions(target) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);

    const QString readOnly = folder.path() + "/read-only.png";
    QFile(readOnly).open(QIODevice::WriteOnly);
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    fileToChoose = readOnly;
    Button(IdSave)->click();
    // The list of messages grows through the whole test. It was empty after the first save, so
    // this one entry comes from the refused file.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Access to " + readOnly + " was denied.");
    // The file was created empty, so a size of 0 shows that nothing was written before the
    // refusal.
    EXPECT_EQ(QFileInfo(readOnly).size(), 0);
}

TEST_F(ExportCommandsTest, FailedSaveSaysWhyAndCancelWritesNothing) {
    fileToChoose = folder.path() + "/missing/Picture.png";
    Button(IdSave)->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], fileToChoose + " contains an invalid path.");
    EXPECT_EQ(icons[0], QMessageBox::Critical);

    // An empty path stands for a cancelled file dialog. The count of messages stays at 1 from the
    // failed save above, so cancelling is silent.
    fileToChoose.clear();
    Button(IdSave)->click();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(FilesIn(folder.path()).isEmpty());
}

// The files a folder holds, by name.
std::map<QString, QByteArray> Contents(const QString& path) {
    std::map<QString, QByteArray> contents;
    for (const QString& name : QDir(path).entryList(QDir::Files, QDir::Name)) {
        QFile file(path + "/" + name);
        // A file that cannot be opened still gets an entry, with a marker as its bytes, so it
        // counts towards the number of files but does not match the real content in a comparison.
        contents[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    }
    return contents;
}

TEST_F(ExportCommandsTest, GenerateWritesAllRulesAndLeavesRule255Zoomed) {
    // Generate does not create this folder itself; without it the command stops at its first file.
    QDir(folder.path()).mkdir("Pics");
    // The call returns only when the catalogue is done, so the checks below need no WaitIdle.
    dialog->HandleSystemCommand(CommandGenerate);
    EXPECT_TRUE(messages.empty());
    const QStringList files = FilesIn(folder.path() + "/Pics");
    // Three files for each of the 256 rules, a picture, a zoomed picture and a text, make the 768
    // named in the status line below. Names carry the rule as three digits, so rule 7 is "007".
    EXPECT_EQ(files.size(), static_cast<int>(CatalogueFileCount()));
    EXPECT_TRUE(files.contains("007.zoom.png"));
    EXPECT_TRUE(files.contains("042.txt"));
    const test::PngPicture rule90 = Picture(folder.path() + "/Pics/090.png");
    EXPECT_EQ(rule90.width, 127u);
    // Column 63 is the middle of 127 columns, with 63 on either side, and holds the seed.
    EXPECT_EQ(rule90.Pixel(63, 0), LiveColor);

    EXPECT_EQ(Text(IdRuleNumber), "255");
    // 255 is 11111111 in binary, so all eight boxes are set.
    EXPECT_EQ(RuleBoxes(), "11111111");
    EXPECT_EQ(Text(IdStepReadout), "16");
    EXPECT_EQ(Generation(), 16);
    EXPECT_EQ(dialog->ProgressBar()->value(), 0);
    EXPECT_TRUE(GroupEnabled(true));
    EXPECT_EQ(dialog->StatusLine()->text(), "768 files written to " + QDir(folder.path() + "/Pics").absolutePath());
    Button(IdZoomIn)->click();
    // One click adds one to the zoom, so reading x5 afterwards shows that Generate left the window
    // at x4.
    EXPECT_EQ(Text(IdZoomReadout), "x5");
}

// Whatever the window shows, Generate writes the bytes brindle-catalogue
// writes: after a zoom and a pan, a second time in the same window, and in
// a grown window.
TEST_F(ExportCommandsTest, GenerateWritesTheCommandLinesBytesWhateverTheWindowShows) {
    // The paths are quoted for the shell that std::system starts. Unlike "Pics", the "cli" folder
    // is not made here; the program is expected to create it.
    const QString command = QString("'%1' '%2/cli'").arg(BRINDLE_CATALOGUE_PATH, folder.path());
    ASSERT_EQ(std::system(command.toLocal8Bit().constData()), 0);
    const auto expected = Contents(folder.path() + "/cli");
    ASSERT_EQ(expected.size(), CatalogueFileCount());

    const auto zoomAndPan = [&] {
        for (int k = 0; k < 3; ++k) Button(IdZoomIn)->click();
        // A drag with the right button, 80 pixels to the left and 60 up, moves the view away from
        // where it started.
        QTest::mousePress(dialog->Canvas(), Qt::RightButton, {}, QPoint(200, 150));
        QTest::mouseMove(dialog->Canvas(), QPoint(120, 90));
        QTest::mouseRelease(dialog->Canvas(), Qt::RightButton, {}, QPoint(120, 90));
    };
    const auto grow = [&] {
        const QString before = dialog->windowTitle();
        dialog->resize(dialog->width() + 520, dialog->height() + 200);
        // The title names the size in cells, so a changed title marks the moment the window has
        // taken up its new size. The assertion leaves only this lambda, not the test.
        ASSERT_TRUE(WaitUntil([&] { return dialog->windowTitle() != before; }));
        WaitIdle();
    };
    // The states build on each other in one window, so their order matters: the grown window has
    // already been through two catalogues, and the last state has both the new size and open
    // edges. The second state does nothing because the round before it has just run Generate.
    const std::pair<const char*, std::function<void()>> states[] = {
        {"zoomed and panned", zoomAndPan},
        {"after a first Generate", [] {}},
        {"grown", grow},
        {"with open edges",
         [&] {
             dialog->Controller().Invoke(CommandId::Edges, static_cast<int>(Edges::Open));
             WaitIdle();
         }},
    };
    for (const auto& [name, makeState] : states) {
        SCOPED_TRACE(name);
        makeState();
        // Files of the round before would pass for new ones, so the folder is emptied and made
        // again each time.
        QDir(folder.path() + "/Pics").removeRecursively();
        QDir(folder.path()).mkdir("Pics");
        dialog->HandleSystemCommand(CommandGenerate);
        EXPECT_TRUE(messages.empty());
        const auto written = Contents(folder.path() + "/Pics");
        // The sizes are compared first because at() throws for a name that is absent. The
        // assertion in the loop stops at the first differing file instead of printing hundreds of
        // them.
        ASSERT_EQ(written.size(), expected.size());
        for (const auto& [file, bytes] : expected) ASSERT_EQ(written.at(file), bytes) << file.toStdString();
    }
    // The grown window is left showing the catalogue's columns around its own seed.
    const auto [offsetX, seed] =
        InSession([](const Automaton& a, const View& v) { return std::pair(v.offsetX, a.seedColumn); });
    // At the starting width the seed is at 190 and the view begins at column 174, 16 cells to its
    // left. The same distance must hold in the wider window: with a seed at 446 the offset would
    // be 430.
    EXPECT_EQ(offsetX, 174 + seed - 190);
}

// With Show mask on, the pictures show the dead cells in the mask's colour,
// as the window does; the texts are the same as without it.
TEST_F(ExportCommandsTest, GenerateWithTheMaskMasksThePicturesOnly) {
    const QString command = QString("'%1' '%2/cli'").arg(BRINDLE_CATALOGUE_PATH, folder.path());
    ASSERT_EQ(std::system(command.toLocal8Bit().constData()), 0);
    Button(IdShowMask)->click();
    QDir(folder.path()).mkdir("Pics");
    dialog->HandleSystemCommand(CommandGenerate);
    EXPECT_TRUE(messages.empty());
    const auto written = Contents(folder.path() + "/Pics");
    const auto plain = Contents(folder.path() + "/cli");
    EXPECT_EQ(written.at("030.txt"), plain.at("030.txt"));
    // The corner is a dead cell and takes the mask's colour, while the seed at column 63, checked
    // below, keeps the live colour.
    EXPECT_EQ(Picture(folder.path() + "/Pics/000.png").Pixel(0, 0), MaskColor);
    EXPECT_EQ(Picture(folder.path() + "/Pics/000.zoom.png").Pixel(0, 0), MaskColor);
    EXPECT_EQ(Picture(folder.path() + "/Pics/000.png").Pixel(63, 0), LiveColor);
}

TEST_F(ExportCommandsTest, GenerateWithoutPicsStopsAtTheFirstFile) {
    dialog->HandleSystemCommand(CommandGenerate);
    // One message, not one for each file: the first failure ends the catalogue.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Pics/000.png contains an invalid path.");
    EXPECT_EQ(icons[0], QMessageBox::Critical);
    EXPECT_TRUE(FilesIn(folder.path()).isEmpty());
    EXPECT_EQ(RuleNumber(), 0);
    // Rule 0 has already been grown by its 64 steps when its picture fails to be written, and the
    // window keeps that state.
    EXPECT_EQ(Generation(), 64);
    EXPECT_EQ(Text(IdStepReadout), "64");
}

// The catalogue starts from the ended run: without "Pics" it stops at its
// first file, rule 0 after 64 steps.
TEST_F(ExportCommandsTest, GenerateDuringAutoEndsTheRunFirst) {
    Button(IdAuto)->click();
    // Waiting past generation 3 makes sure the run is really under way when Generate arrives.
    ASSERT_TRUE(WaitUntil([&] { return Generation() > 3; }));
    dialog->HandleSystemCommand(CommandGenerate);
    EXPECT_FALSE(dialog->Controller().Active());
    EXPECT_FALSE(Button(IdAuto)->isChecked());
    EXPECT_EQ(messages.size(), 1u);
    // Lets events still queued from the ended run be delivered; none of them may move the
    // generation on from 64.
    QCoreApplication::processEvents();
    EXPECT_EQ(Generation(), 64);
    EXPECT_EQ(Text(IdStepReadout), "64");
    EXPECT_TRUE(GroupEnabled(true));
}

// "Copy recipe" gives the picture as one line: brindle-render draws the
// same cells from it, and "Paste recipe" grows the same picture again after
// the window has moved on.
TEST_F(ExportCommandsTest, ACopiedRecipeRedrawsThePictureAndPastesBack) {
    dialog->Controller().IdleSession().settings().ChooseFirstRow(FirstRow::Mode::Random);
    dialog->Controller().SetRule(110);  // grows a screenful from a fresh random row
    WaitIdle();
    // A copy, because the window moves on before the comparison at the end.
    const std::vector<ColorValue> grown = dialog->Controller().IdleSession().automaton().Colours();
    QTest::keyClick(dialog.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QString recipe = QApplication::clipboard()->text();
    // The seed's number is drawn anew for each random row, so the text is checked up to it and
    // after it, but not the number itself.
    EXPECT_TRUE(recipe.startsWith("rule=110 width=372 edges=ring start=random density=50 seed="))
        << recipe.toStdString();
    EXPECT_TRUE(recipe.endsWith(" generation=0 generations=297 zoom=1")) << recipe.toStdString();

    const QString drawn = folder.path() + "/drawn.png";
    // The recipe contains spaces and must reach the program as one quoted argument.
    const QString command = QString("'%1' --recipe '%2' '%3'").arg(BRINDLE_RENDER_PATH, recipe, drawn);
    ASSERT_EQ(std::system(command.toLocal8Bit().constData()), 0);
    const auto picture = test::ReadGrayPng(QFile::encodeName(drawn).toStdString());
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 372u);
    ASSERT_EQ(picture->height, 297u);
    const OffscreenSurface& shown = dialog->Controller().IdleSession().view().Surface();
    // Differences are counted, so a wrong picture gives one failure and not up to 110,484, one for
    // each of 372 x 297 cells. Pixels lie row by row: cell (5, 2) is at 2 * 372 + 5 = 749. Gray 0
    // stands for a live cell, any other value for a dead one.
    int differences = 0;
    for (int y = 0; y < 297; ++y)
        for (int x = 0; x < 372; ++x)
            differences +=
                (picture->pixels[static_cast<std::size_t>(y * 372 + x)] == 0) != (shown.Pixel(x, y) == LiveColor);
    EXPECT_EQ(differences, 0);

    // Moves the window away from the copied picture, so that the paste has something to restore.
    QTest::keyClick(dialog.get(), Qt::Key_PageDown);
    WaitIdle();
    Button(IdStep)->click();
    WaitIdle();
    QApplication::clipboard()->setText(recipe);
    QTest::keyClick(dialog.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    WaitIdle();
    // The picture's 297 rows begin at generation 0, so the last one is 296.
    EXPECT_EQ(dialog->Controller().IdleSession().automaton().generation, 296);
    EXPECT_EQ(Text(IdRuleNumber), "110");
    EXPECT_TRUE(dialog->Controller().IdleSession().automaton().Colours() == grown);
}

// A recipe that cannot be taken changes nothing and says why.
TEST_F(ExportCommandsTest, ABadRecipeChangesNothing) {
    // A value out of range, an unknown key and too great a width. The last two begin with a valid
    // rule, so the rule number still being 0 shows that a recipe is not applied in part.
    const struct {
        const char* recipe;
        const char* says;
    } cases[] = {{"rule=300", "'rule'"}, {"rule=30 colour=red", "'colour'"}, {"rule=30 width=5000", "5000 cells"}};
    for (const auto& c : cases) {
        // Cleared for each case, so the single message belongs to this recipe.
        messages.clear();
        QApplication::clipboard()->setText(c.recipe);
        QTest::keyClick(dialog.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        WaitIdle();
        ASSERT_EQ(messages.size(), 1u) << c.recipe;
        EXPECT_TRUE(messages[0].contains(c.says)) << messages[0].toStdString();
        EXPECT_EQ(Text(IdRuleNumber), "0");
        EXPECT_EQ(dialog->Controller().IdleSession().automaton().generation, 0);
    }
}

// The picture's cells as squares: the SVG draws back (rsvg-convert) to the
// pixels of the PNG saved beside it; too large a picture is not offered.
TEST_F(ExportCommandsTest, SaveWritesSvgOfTheCellsWhenThePictureIsSmallEnough) {
    if (std::system("command -v rsvg-convert >/dev/null") != 0) GTEST_SKIP() << "rsvg-convert is missing";
    dialog->Controller().SetRule(90);
    WaitIdle();
    for (int k = 0; k < 2; ++k) Button(IdZoomIn)->click();  // 124 x 99 cells of 3 pixels
    WaitIdle();
    // The ending is in capitals on purpose: the format must be recognised whatever the case.
    fileToChoose = folder.path() + "/cells.SVG";
    Button(IdSave)->click();
    EXPECT_TRUE(svgOffered);
    EXPECT_TRUE(messages.empty());
    // Its recipe, as brindle-render's SVG carries one.
    const std::string recipe = FormatRecipe(dialog->Controller().IdleSession().PictureRecipe());
    EXPECT_NE(test::ReadBytes(QFile::encodeName(fileToChoose).toStdString()).find("<desc>" + recipe + "</desc>"),
              std::string::npos);
    // The same view saved as PNG is the reference for the SVG drawn back below.
    fileToChoose = folder.path() + "/cells.png";
    Button(IdSave)->click();
    const QString drawn = folder.path() + "/drawn.png";
    const QString command = QString("rsvg-convert -o '%1' '%2/cells.SVG'").arg(drawn, folder.path());
    ASSERT_EQ(std::system(command.toLocal8Bit().constData()), 0);
    const auto svg = test::ReadGrayPng(QFile::encodeName(drawn).toStdString());
    const test::PngPicture png = Picture(fileToChoose);
    ASSERT_TRUE(svg);
    ASSERT_EQ(svg->width, 372u);
    ASSERT_EQ(svg->height, 297u);
    // The drawn SVG may hold shades of gray, so anything darker than the middle, below 128, counts
    // as live.
    int differences = 0;
    for (std::uint32_t y = 0; y < 297; ++y)
        for (std::uint32_t x = 0; x < 372; ++x)
            differences +=
                (svg->pixels[y * 372 + x] < 128) != (png.Pixel(static_cast<int>(x), static_cast<int>(y)) == LiveColor);
    EXPECT_EQ(differences, 0);

    for (int k = 0; k < 2; ++k) Button(IdZoomOut)->click();
    WaitIdle();
    Button(IdSave)->click();  // 372 x 297 cells: still offered
    EXPECT_TRUE(svgOffered);

    dialog->resize(dialog->width() + 300, dialog->height());
    // Active is asked first, so the session is read only once the controller is idle. The added
    // 300 pixels make the picture 672 cells wide.
    ASSERT_TRUE(WaitUntil(
        [&] { return !dialog->Controller().Active() && dialog->Controller().IdleSession().view().Width() > 512; }));
    WaitIdle();
    fileToChoose = folder.path() + "/wide.svg";
    Button(IdSave)->click();
    EXPECT_FALSE(svgOffered);
    // Naming an .svg file although the format is not offered gives a message and no file. It is
    // the first message of the test, so the earlier saves went through without one.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(fileToChoose));
}

}  // namespace
}  // namespace brindle
