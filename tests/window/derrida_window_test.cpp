// View > Derrida plot: the plot of the window's rule, ring width and edges,
// which follows them and the steps asked.

#include <QTest>

#include "core/derrida.h"
#include "tests/window/dialog_fixture.h"

namespace brindle {
namespace {

class DerridaWindowTest : public DialogTest {
protected:
    DerridaWindow* Open() {
        QTest::keyClick(dialog.get(), Qt::Key_F5);
        DerridaWindow* derrida = dialog->Derrida();
        if (derrida != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(derrida));
        }
        return derrida;
    }
    // The plot brindle-measure --derrida draws for the same run.
    static DerridaPairs Pairs(int rule, int width, Edges edges, int steps) {
        DerridaPairs pairs;
        pairs.rule = rule;
        pairs.width = width;
        pairs.edges = edges;
        pairs.steps = steps;
        pairs.samples = DerridaWindow::Samples;
        pairs.seed = DerridaWindow::Seed;
        return pairs;
    }
    static void ExpectPlotOf(const DerridaWindow* derrida, const DerridaPairs& pairs) {
        ASSERT_TRUE(WaitUntil([&] { return derrida->Ready(); }));
        const std::vector<DerridaPoint> expected = DerridaCurve(pairs, DefaultDerridaCells(pairs.width));
        ASSERT_EQ(derrida->Points().size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(derrida->Points()[k].before, expected[k].before) << k;
            EXPECT_EQ(derrida->Points()[k].after, expected[k].after) << k;
        }
        EXPECT_EQ(derrida->Slope(), DerridaCoefficient(pairs).slope);
    }
};

// Rule 90 spreads one flipped cell to exactly two in a step: its slope is
// 2 whatever the rows; the plot follows the rule, the edges and the steps.
TEST_F(DerridaWindowTest, ThePlotIsTheRunsAndFollowsIt) {
    dialog->Controller().SetRule(90);
    WaitIdle();
    DerridaWindow* derrida = Open();
    ASSERT_NE(derrida, nullptr);
    ExpectPlotOf(derrida, Pairs(90, WindowWidth, Edges::Ring, 1));
    EXPECT_EQ(derrida->Slope(), 2.0);
    EXPECT_TRUE(derrida->Heading().startsWith("Rule 90 on a ring of 372 cells, after 1 step: Derrida slope 2.00"))
        << derrida->Heading().toStdString();

    dialog->Controller().SetRule(30);
    WaitIdle();
    dialog->Controller().Invoke(CommandId::Edges, static_cast<int>(Edges::Dead));
    WaitIdle();
    derrida->SetSteps(3);
    ExpectPlotOf(derrida, Pairs(30, WindowWidth, Edges::Dead, 3));
    EXPECT_TRUE(derrida->Heading().startsWith("Rule 30 on 372 cells, dead edges, after 3 steps:"))
        << derrida->Heading().toStdString();
}

}  // namespace
}  // namespace brindle
