// View > Basins: the field of the window's rule and edges, its rows shown
// under the pointer, and a click that makes one the window's first row.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/attractor_jumps.h"
#include "core/basin_field.h"
#include "core/state_space.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/window/dialog_fixture.h"

namespace brindle {
namespace {

class BasinsWindowTest : public DialogTest {
protected:
    BasinsWindow* Open() {
        QTest::keyClick(dialog.get(), Qt::Key_F4);
        BasinsWindow* basins = dialog->Basins();
        if (basins != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(basins));
        }
        return basins;
    }
    static QPoint At(const BasinDot& dot) {
        return {static_cast<int>(std::lround(dot.x)), static_cast<int>(std::lround(dot.y))};
    }
    static std::uint64_t Rows(const BasinPicture& picture) { return picture.dots.size(); }
    // The field computed on the window's thread of its own, and taken.
    static void Computed(BasinsWindow* basins) {
        ASSERT_TRUE(WaitUntil([&] { return basins->Ready(); }));
    }
    // The window opened on rule's field `width` cells wide, computed.
    BasinsWindow* OpenOn(int rule, int width) {
        dialog->Controller().SetRule(rule);
        WaitIdle();
        BasinsWindow* basins = Open();
        if (basins == nullptr) {
            ADD_FAILURE() << "no basins window";
            return nullptr;
        }
        basins->SetWidth(width);
        Computed(basins);
        return basins;
    }
    static void Hover(BasinsWindow* basins, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), basins->Canvas()->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(basins->Canvas(), &move);
    }
};

TEST_F(BasinsWindowTest, ShowsTheFieldOfTheWindowsRuleAndFollowsIt) {
    dialog->Controller().SetRule(110);
    WaitIdle();
    BasinsWindow* basins = Open();
    ASSERT_NE(basins, nullptr);
    Computed(basins);
    EXPECT_EQ(basins->Width(), BasinsWindow::DefaultWidth);
    EXPECT_TRUE(basins->Heading().startsWith("Rule 110 on a ring of 12 cells: 11 basins,"))
        << basins->Heading().toStdString();
    std::uint64_t rows = 0;
    for (const BasinKind& kind : ComputeBasinField(110, 12, Edges::Ring).kinds) rows += kind.basin.size;
    EXPECT_EQ(Rows(basins->Picture()), rows);  // one basin of each kind, every row

    basins->SetWidth(6);
    Computed(basins);
    EXPECT_TRUE(basins->Heading().startsWith("Rule 110 on a ring of 6 cells")) << basins->Heading().toStdString();
    dialog->Controller().Invoke(CommandId::Edges, static_cast<int>(Edges::Dead));
    WaitIdle();
    Computed(basins);
    EXPECT_TRUE(basins->Heading().startsWith("Rule 110 on 6 cells, dead edges")) << basins->Heading().toStdString();
    dialog->Controller().Invoke(CommandId::Edges, static_cast<int>(Edges::Open));
    WaitIdle();
    Computed(basins);
    EXPECT_TRUE(basins->Heading().contains("open edges")) << basins->Heading().toStdString();
    EXPECT_TRUE(basins->Picture().dots.empty());

    // One of a thing is counted as one: rule 14 on 3 cells has one Garden of Eden.
    dialog->Controller().Invoke(CommandId::Edges, static_cast<int>(Edges::Ring));
    dialog->Controller().SetRule(14);
    WaitIdle();
    basins->SetWidth(3);
    Computed(basins);
    EXPECT_EQ(basins->Heading(), "Rule 14 on a ring of 3 cells: 2 basins, 1 Garden of Eden, largest height 1.");
}

// Hovering shows a row; clicking it makes a ring of its width with it as
// the first row, cell for cell, at generation 0.
TEST_F(BasinsWindowTest, AClickedRowBecomesTheFirstRowOfARingThatWide) {
    BasinsWindow* basins = OpenOn(54, 9);
    ASSERT_NE(basins, nullptr);
    const BasinDot& dot = basins->Picture().dots.back();
    QString cells;
    for (int x = 0; x < 9; ++x) cells += (dot.row >> x) & 1 ? '1' : '0';
    Hover(basins, At(dot));
    EXPECT_TRUE(basins->Hovered().startsWith("Row " + cells + ":")) << basins->Hovered().toStdString();
    QTest::mouseClick(basins->Canvas(), Qt::LeftButton, {}, At(dot));
    WaitIdle();
    EXPECT_EQ(Generation(), 0);
    const QString first = InSession([](const Automaton& a, const View&) {
        QString row;
        for (int x = 0; x < a.cellsWide; ++x) row += a.Cell(x, 0) == LiveColor ? '1' : '0';
        return row;
    });
    EXPECT_EQ(first, cells);
    EXPECT_TRUE(dialog->StatusLine()->text().contains("Width: 9 cells."));
}

// A wide field is computed on the window's own thread: the window answers
// meanwhile, and a new rule given before it ends takes its place, so that
// the field shown is the last one asked for.
TEST_F(BasinsWindowTest, AFieldIsComputedApartAndTheLastOneAskedForIsShown) {
    dialog->Controller().SetRule(30);
    WaitIdle();
    BasinsWindow* basins = Open();
    ASSERT_NE(basins, nullptr);
    Computed(basins);
    basins->SetWidth(BasinsWindow::MaxWidth);
    EXPECT_FALSE(basins->Ready());
    EXPECT_TRUE(basins->Heading().contains("computing the field")) << basins->Heading().toStdString();
    EXPECT_TRUE(basins->Picture().dots.empty());
    dialog->Controller().SetRule(110);
    WaitIdle();
    Computed(basins);
    EXPECT_TRUE(basins->Heading().startsWith("Rule 110 on a ring of 20 cells:")) << basins->Heading().toStdString();
    EXPECT_FALSE(basins->Picture().dots.empty());
}

// Hovering a row draws its path: each row the step of the one before,
// down its tree to the first row on its attractor. Zoomed, the same dot
// lies under the zoomed point.
TEST_F(BasinsWindowTest, TheHoveredRowsPathRunsToItsAttractorAtAnyZoom) {
    BasinsWindow* basins = OpenOn(30, 10);
    ASSERT_NE(basins, nullptr);
    const auto& dots = basins->Picture().dots;
    const auto highest = std::max_element(dots.begin(), dots.end(),
                                          [](const BasinDot& a, const BasinDot& b) { return a.height < b.height; });
    ASSERT_GT(highest->height, 1u);
    const RowStep step(30, 10, Edges::Ring);
    for (const double zoom : {1.0, 2.0, 0.5}) {
        SCOPED_TRACE(zoom);
        while (basins->Zoom() < zoom) basins->ZoomBy(+1);
        while (basins->Zoom() > zoom) basins->ZoomBy(-1);
        ASSERT_DOUBLE_EQ(basins->Zoom(), zoom);
        Hover(basins, QPoint(static_cast<int>(std::lround(highest->x * zoom)),
                             static_cast<int>(std::lround(highest->y * zoom))));
        const std::vector<std::uint64_t> path = basins->HoveredPath();
        ASSERT_EQ(path.size(), highest->height + 1u);
        EXPECT_EQ(path.front(), highest->row);
        for (std::size_t k = 1; k < path.size(); ++k) EXPECT_EQ(path[k], step(path[k - 1])) << k;
        const auto last =
            std::find_if(dots.begin(), dots.end(), [&](const BasinDot& d) { return d.row == path.back(); });
        ASSERT_NE(last, dots.end());
        EXPECT_EQ(last->height, 0u);
    }
    basins->ZoomBy(+100);
    EXPECT_EQ(basins->Zoom(), BasinsWindow::MaxZoom);
    basins->ZoomBy(-100);
    EXPECT_EQ(basins->Zoom(), BasinsWindow::MinZoom);
    basins->FitToWindow();
    EXPECT_LE(basins->Canvas()->width(), basins->Canvas()->parentWidget()->width());
}

// With the window's ring as wide as the field, its current row is marked
// with its path: on the ring, the rotation of it that the picture draws,
// one step after another to the attractor.
TEST_F(BasinsWindowTest, TheWindowsCurrentRowIsMarkedOnAFieldAsWide) {
    dialog->Controller().SetRule(30);
    WaitIdle();
    dialog->Controller().SetRingWidth(10);
    WaitIdle();
    BasinsWindow* basins = Open();
    ASSERT_NE(basins, nullptr);
    basins->SetWidth(10);
    Computed(basins);
    dialog->Controller().Invoke(CommandId::Step);
    WaitIdle();
    const std::uint64_t row = InSession([](const Automaton& a, const View&) {
        std::uint64_t bits = 0;
        for (int x = 0; x < a.cellsWide; ++x) bits |= std::uint64_t{a.Cell(x, a.CurrentRow()) == LiveColor} << x;
        return bits;
    });
    ASSERT_TRUE(WaitUntil([&] { return !basins->MarkedPath().empty(); }));
    const std::vector<std::uint64_t> path = basins->MarkedPath();
    bool rotation = false;
    for (int k = 0; k < 10; ++k) rotation |= path.front() == (((row >> k) | (row << (10 - k))) & 1023);
    EXPECT_TRUE(rotation) << path.front() << " for " << row;
    const RowStep step(30, 10, Edges::Ring);
    for (std::size_t k = 1; k < path.size(); ++k) EXPECT_EQ(path[k], step(path[k - 1])) << k;
    basins->SetWidth(9);
    Computed(basins);
    EXPECT_TRUE(basins->MarkedPath().empty());
}

// "Jumps" shows where each kind's attractor goes when one cell is
// flipped: the shares brindle.jump_graph gives, each row adding up to 1.
TEST_F(BasinsWindowTest, JumpsShowWhereTheAttractorsGoWhenACellIsFlipped) {
    BasinsWindow* basins = OpenOn(110, 9);
    ASSERT_NE(basins, nullptr);
    AttractorJumps expected(110, 9, Edges::Ring);
    const std::size_t kinds = expected.Field().kinds.size();
    const auto& jumps = basins->Jumps();
    ASSERT_EQ(jumps.size(), kinds);
    for (std::size_t a = 0; a < kinds; ++a) {
        std::vector<double> shares(kinds, 0.0);
        for (const Jump& jump : expected.From(a))
            shares[jump.to] = static_cast<double>(jump.flips) / static_cast<double>(expected.FlipsOf(a));
        EXPECT_EQ(jumps[a], shares) << a;
        double sum = 0;
        for (const double share : jumps[a]) sum += share;
        EXPECT_NEAR(sum, 1.0, 1e-12) << a;
    }
    EXPECT_FALSE(basins->JumpsShown());
    basins->ShowJumps(true);
    EXPECT_TRUE(basins->JumpsShown());
    basins->ShowJumps(false);
    EXPECT_FALSE(basins->JumpsShown());
}

// Hovering a row gives its kind of basin's statistics, the figures
// brindle-basins --stats gives: here rule 54's every kind on 9 cells.
TEST_F(BasinsWindowTest, AHoveredRowTellsItsKindsStatistics) {
    BasinsWindow* basins = OpenOn(54, 9);
    ASSERT_NE(basins, nullptr);
    const BasinStats stats = ComputeBasinStats(54, 9, Edges::Ring);
    std::vector<bool> seen(stats.field.kinds.size());
    for (const BasinDot& dot : basins->Picture().dots) {
        if (dot.height != 0) continue;
        Hover(basins, At(dot));
        for (std::size_t k = 0; k < stats.field.kinds.size(); ++k) {
            const BasinKind& kind = stats.field.kinds[k];
            const QString expected = QString("of period %1, %2 rows").arg(kind.basin.period).arg(kind.basin.size);
            const QString trees = QString("%1 of the cycle's rows with a tree, the largest %2 rows")
                                      .arg(stats.shapes[k].trees)
                                      .arg(stats.shapes[k].largestTree);
            if (basins->Hovered().contains(expected) && basins->Hovered().contains(trees)) seen[k] = true;
        }
        EXPECT_TRUE(basins->Hovered().contains("Its kind:")) << basins->Hovered().toStdString();
    }
    for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_TRUE(seen[k]) << k;
}

// Saved, the picture is the one brindle-basins draws: SVG by its name,
// PNG otherwise, at the picture's size; a file that cannot be written says
// why and leaves nothing.
TEST_F(BasinsWindowTest, ThePictureSavesAsSvgOrPng) {
    BasinsWindow* basins = OpenOn(110, 8);
    ASSERT_NE(basins, nullptr);
    test::TempFolder folder;
    const std::string svg = folder.Path() + "/rule110.SVG", png = folder.Path() + "/rule110.png";
    EXPECT_EQ(basins->SaveTo(QString::fromStdString(svg)), "");
    EXPECT_EQ(basins->SaveTo(QString::fromStdString(png)), "");
    std::string text;
    {
        std::ifstream in(svg);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("Basins of rule 110, 8 cells, edges ring"), std::string::npos);
    const auto image = test::ReadPng(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, static_cast<std::uint32_t>(basins->Picture().width));
    EXPECT_EQ(image->height, static_cast<std::uint32_t>(basins->Picture().height));
    const std::string blocked = folder.Path() + "/no-such-folder/x.png";
    EXPECT_FALSE(basins->SaveTo(QString::fromStdString(blocked)).isEmpty());
    EXPECT_FALSE(std::filesystem::exists(blocked));

    // Ctrl+S asks with the main window's chooser for pictures, SVG offered,
    // and says why in its message box when the file cannot be written.
    const std::string chosen = folder.Path() + "/chosen.svg";
    fileToChoose = QString::fromStdString(chosen);
    QTest::keyClick(basins, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(svgOffered);
    EXPECT_TRUE(std::filesystem::exists(chosen));
    EXPECT_TRUE(messages.empty());
    fileToChoose = QString::fromStdString(blocked);
    QTest::keyClick(basins, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("x.png")) << messages[0].toStdString();
}

}  // namespace
}  // namespace brindle
