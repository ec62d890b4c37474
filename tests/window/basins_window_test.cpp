// View > Basins: the field of the window's rule and edges, its rows shown
// under the pointer, and a click that makes one the window's first row.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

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
};

TEST_F(BasinsWindowTest, ShowsTheFieldOfTheWindowsRuleAndFollowsIt) {
    dialog->Controller().SetRule(110);
    WaitIdle();
    BasinsWindow* basins = Open();
    ASSERT_NE(basins, nullptr);
    EXPECT_EQ(basins->Width(), BasinsWindow::DefaultWidth);
    EXPECT_TRUE(basins->Heading().startsWith("Rule 110 on a ring of 12 cells: 11 basins,"))
        << basins->Heading().toStdString();
    std::uint64_t rows = 0;
    for (const BasinKind& kind : ComputeBasinField(110, 12, Edges::Ring).kinds) rows += kind.basin.size;
    EXPECT_EQ(Rows(basins->Picture()), rows);  // one basin of each kind, every row

    basins->SetWidth(6);
    EXPECT_TRUE(basins->Heading().startsWith("Rule 110 on a ring of 6 cells")) << basins->Heading().toStdString();
    dialog->Controller().Invoke(CommandId::Edges, static_cast<int>(Edges::Dead));
    WaitIdle();
    EXPECT_TRUE(basins->Heading().startsWith("Rule 110 on 6 cells, dead edges")) << basins->Heading().toStdString();
    dialog->Controller().Invoke(CommandId::Edges, static_cast<int>(Edges::Open));
    WaitIdle();
    EXPECT_TRUE(basins->Heading().contains("open edges")) << basins->Heading().toStdString();
    EXPECT_TRUE(basins->Picture().dots.empty());

    // One of a thing is counted as one: rule 14 on 3 cells has one Garden of Eden.
    dialog->Controller().Invoke(CommandId::Edges, static_cast<int>(Edges::Ring));
    dialog->Controller().SetRule(14);
    WaitIdle();
    basins->SetWidth(3);
    EXPECT_EQ(basins->Heading(), "Rule 14 on a ring of 3 cells: 2 basins, 1 Garden of Eden, largest height 1.");
}

// Hovering shows a row; clicking it makes a ring of its width with it as
// the first row, cell for cell, at generation 0.
TEST_F(BasinsWindowTest, AClickedRowBecomesTheFirstRowOfARingThatWide) {
    dialog->Controller().SetRule(54);
    WaitIdle();
    BasinsWindow* basins = Open();
    ASSERT_NE(basins, nullptr);
    basins->SetWidth(9);
    const BasinDot& dot = basins->Picture().dots.back();
    QString cells;
    for (int x = 0; x < 9; ++x) cells += (dot.row >> x) & 1 ? '1' : '0';
    QMouseEvent move(QEvent::MouseMove, QPointF(At(dot)), basins->Canvas()->mapToGlobal(QPointF(At(dot))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(basins->Canvas(), &move);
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

}  // namespace
}  // namespace brindle
