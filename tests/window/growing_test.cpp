// A window that grows, and the atlas of all rules.
#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QTest>

#include "tests/window/dialog_fixture.h"
#include "window/rule_atlas.h"

namespace brindle {
namespace {

// Resizes the real window and reads the outcome from the session, so the tests see both the layout
// of the controls and the cells behind it.
class GrowingTest : public DialogTest {
protected:
    // Resizes the window and waits for the picture to follow.
    void ResizeTo(int width, int height) {
        dialog->resize(width, height);
        const QString before = dialog->windowTitle();
        // The title holds the number of cells and changes only when the picture has followed,
        // after the size has settled. The wait gives up after five settling times without failing;
        // the callers' own checks then show that the size did not change.
        WaitUntil([&] { return dialog->windowTitle() != before; }, AutomatonDialog::SizeSettleMilliseconds * 5);
        WaitIdle();
    }
    QSize Cells() {
        return InSession([](const Automaton& a, const View&) { return QSize(a.cellsWide, a.cellsHigh); });
    }
    int SeedColumn() {
        // Finds the leftmost live cell of the top row, or -1 when there is none. That is the seed
        // only while the first row holds a single cell.
        return InSession([](const Automaton& a, const View& v) {
            for (int x = 0; x < v.Width(); ++x)
                if (a.Cell(x, 0) == LiveColor) return x;
            return -1;
        });
    }
};

TEST_F(GrowingTest, ThePictureFollowsTheWindowAndTheControlsKeepTheirEdges) {
    const QSize start = dialog->size();
    const QPoint step = dialog->Control(IdStep)->pos();
    const QPoint ruleBox = dialog->Control(IdRule000)->pos();
    // Takes the window off generation 0, so that finding 0 again after the resize proves
    // something.
    Button(IdStep)->click();
    WaitIdle();

    ResizeTo(start.width() + 500, start.height() + 300);
    EXPECT_EQ(Cells(), QSize(372 + 500, 297 + 300));
    EXPECT_EQ(dialog->windowTitle(), "Cellular Automaton - 872x597 cells");
    // The Step button keeps its distance from the right edge and the rule boxes theirs from the
    // bottom, so each moves along one axis only.
    EXPECT_EQ(dialog->Control(IdStep)->pos(), step + QPoint(500, 0));
    EXPECT_EQ(dialog->Control(IdRule000)->pos(), ruleBox + QPoint(0, 300));
    // The picture control is 5 pixels larger than the cells both ways, 377 x 302 for 372 x 297,
    // and that margin stays the same as it grows.
    EXPECT_EQ(dialog->Control(IdPicture)->size(), QSize(377 + 500, 302 + 300));
    EXPECT_EQ(dialog->ProgressBar()->pos(), dialog->Control(IdProgressPlace)->pos());
    EXPECT_EQ(Generation(), 0);  // a reset
    // A widened window puts the seed at half its width, 436 here.
    EXPECT_EQ(SeedColumn(), 872 / 2);
    // The last pixel of 872 x 597: the surface must reach the new corner.
    EXPECT_EQ(SurfacePixel(871, 596), DeadColor);

    Button(IdZoomIn)->click();
    Button(IdStep)->click();
    WaitIdle();
    // Under rule 0 no cell lives on, so the cell below the seed must be dead after one step in the
    // grown and zoomed window.
    EXPECT_EQ(InSession([](const Automaton& a, const View&) { return a.Cell(436, 1); }), DeadColor);

    ResizeTo(start.width(), start.height());
    EXPECT_EQ(dialog->windowTitle(), "Cellular Automaton - 372x297 cells");
    // At the starting width the seed goes back to 190, which is not half of 372; that would be
    // 186.
    EXPECT_EQ(SeedColumn(), 190);
}

TEST_F(GrowingTest, TheWindowNeverGetsSmallerThanAtStartUp) {
    const QSize start = dialog->size();
    dialog->resize(200, 100);
    // Qt holds a resize to the minimum size at once, so there is nothing to wait for.
    EXPECT_EQ(dialog->size(), start);
    EXPECT_EQ(dialog->minimumSize(), start);
}

TEST_F(GrowingTest, ResizingEndsARun) {
    Button(IdAuto)->click();
    // The run must be well past its start, so that generation 0 afterwards can only come from the
    // reset.
    ASSERT_TRUE(WaitUntil([&] { return Generation() > 3; }));
    ResizeTo(dialog->width() + 100, dialog->height());
    EXPECT_FALSE(Button(IdAuto)->isChecked());
    EXPECT_EQ(Generation(), 0);
    EXPECT_TRUE(GroupEnabled(true));
}

class AtlasTest : public DialogTest {
protected:
    // Opens the atlas with its key and waits until its thumbnails are done. It returns a value, so
    // it cannot use the ASSERT macros; on failure it may return null, and each caller has to
    // assert the pointer before using it.
    RuleAtlas* Open() {
        QTest::keyClick(dialog.get(), Qt::Key_F2);
        RuleAtlas* atlas = dialog->Atlas();
        EXPECT_NE(atlas, nullptr);
        if (atlas != nullptr) {
            EXPECT_TRUE(WaitUntil([&] { return atlas->Ready(); }));
        }
        return atlas;
    }
};

TEST_F(AtlasTest, AllRulesInOrderLabelledAndGrownFromTheFirstRow) {
    RuleAtlas* atlas = Open();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->windowTitle(), "Rule atlas");
    ASSERT_EQ(atlas->Rules().size(), 256u);
    for (int k = 0; k < 256; ++k) EXPECT_EQ(atlas->Rules()[k], k);
    // Sixteen thumbnails to a row: 0 and 15 share a top edge, and 16 starts below them.
    EXPECT_EQ(atlas->ThumbnailRect(0).topLeft().y(), atlas->ThumbnailRect(15).topLeft().y());
    EXPECT_GT(atlas->ThumbnailRect(16).top(), atlas->ThumbnailRect(15).bottom());
    EXPECT_LT(atlas->ThumbnailRect(255).left(), atlas->width());
    EXPECT_EQ(RuleAtlas::Label(30, false), "30");
    // In the class view a second line names the other rules of the class, here the mirror, the
    // complement and both together.
    EXPECT_EQ(RuleAtlas::Label(30, true), "30\n86 135 149");
    // Lambda is the share of the eight neighbourhoods that give a live cell: 110 is 01101110 in
    // binary, five ones, and 5 / 8 = 0.625.
    EXPECT_EQ(RuleAtlas::Facts(110), "Rule 110: mirror 124, complement 137, both 193; class of 110; lambda 0.625");
    EXPECT_EQ(atlas->RuleAt(atlas->ThumbnailRect(90).center()), 90);

    // The seed at the middle of rule 0's thumbnail, on its first row.
    const QImage shown = atlas->grab().toImage();
    const QRect zero = atlas->ThumbnailRect(0);
    const int s = atlas->CellPixels();
    // The thumbnail's width in cells; a column is turned back into pixels by multiplying by the
    // cell size.
    const int cells = zero.width() / s;
    EXPECT_EQ(shown.pixelColor(zero.x() + (cells / 2) * s, zero.y()), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(zero.x() + (cells / 2 + 1) * s, zero.y()), QColor(Qt::white));
}

TEST_F(AtlasTest, AClickChoosesTheRuleAndResets) {
    RuleAtlas* atlas = Open();
    ASSERT_NE(atlas, nullptr);
    // Moves the window on first, so that the click has a state to reset.
    Button(IdStep)->click();
    WaitIdle();
    QTest::mouseClick(atlas, Qt::LeftButton, {}, atlas->ThumbnailRect(110).center());
    WaitIdle();
    EXPECT_EQ(Text(IdRuleNumber), "110");
    EXPECT_EQ(RuleNumber(), 110);
    // The top row is generation 0, so a picture of 297 rows ends at 296.
    EXPECT_EQ(Generation(), dialog->Controller().IdleSession().automaton().cellsHigh - 1);  // grown a screenful
}

TEST_F(AtlasTest, TheClassSwitchShowsThe88Representatives) {
    RuleAtlas* atlas = Open();
    ASSERT_NE(atlas, nullptr);
    atlas->ShowClassesOnly(true);
    // Switching the view starts the thumbnails over, so readiness has to be awaited again.
    ASSERT_TRUE(WaitUntil([&] { return atlas->Ready(); }));
    EXPECT_EQ(atlas->Rules().size(), 88u);
    EXPECT_EQ(atlas->Rules().front(), 0);
    EXPECT_TRUE(std::is_sorted(atlas->Rules().begin(), atlas->Rules().end()));
    // ThumbnailRect takes a position in the current list, not a rule number. The two agree only
    // while all rules are shown in number order; here position 87 is the last of 88 and holds a
    // larger rule.
    EXPECT_EQ(atlas->RuleAt(atlas->ThumbnailRect(87).center()), atlas->Rules().back());
}

// Closing and opening the atlas again during a run, its thread with it.
TEST_F(AtlasTest, OpensAndClosesDuringARun) {
    Button(IdAuto)->click();
    for (int round = 0; round < 3; ++round) {
        dialog->Controller().Invoke(CommandId::Atlas);
        RuleAtlas* atlas = dialog->Atlas();
        ASSERT_NE(atlas, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return atlas->Ready(); }));
        atlas->close();
        // Closing does not delete the atlas at once. The next round waits for the pointer to be
        // cleared, so that it opens a new atlas and does not meet the old one.
        ASSERT_TRUE(WaitUntil([&] { return dialog->Atlas() == nullptr; }));
    }
    // The second click on Auto ends the run, which has gone on through all three rounds.
    Button(IdAuto)->click();
    WaitIdle();
}

TEST_F(AtlasTest, FollowsTheFirstRow) {
    RuleAtlas* atlas = Open();
    ASSERT_NE(atlas, nullptr);
    // Answers the text prompt in the user's place, so no dialog opens and blocks the test.
    dialog->prompts.askText = [](QWidget*, const QString&, const QString&, const QString&) {
        return std::optional<QString>("111");
    };
    dialog->Controller().Invoke(CommandId::Pattern);
    WaitIdle();
    ASSERT_TRUE(WaitUntil([&] { return atlas->Ready(); }));
    const QImage shown = atlas->grab().toImage();
    const QRect zero = atlas->ThumbnailRect(0);
    const int s = atlas->CellPixels();
    const int middle = (zero.width() / s) / 2;
    // The pattern's three live cells lie around the middle, so the cell to its left is black; with
    // the single seed it would be white.
    EXPECT_EQ(shown.pixelColor(zero.x() + (middle - 1) * s, zero.y()), QColor(Qt::black));
}

// Each thumbnail starts from the window's own first row, cut around the
// seed: a random row's thumbnail shows the cells the window shows there.
TEST_F(AtlasTest, ThumbnailsStartFromTheWindowsFirstRowCutAroundTheSeed) {
    dialog->prompts.askText = [](QWidget*, const QString&, const QString&, const QString&) {
        return std::optional<QString>("42");
    };
    // A fixed seed makes the random row the same on every run.
    dialog->Controller().Invoke(CommandId::Seed);
    dialog->Controller().Invoke(CommandId::FirstRowMode, static_cast<int>(FirstRow::Mode::Random));
    WaitIdle();
    RuleAtlas* atlas = Open();
    ASSERT_NE(atlas, nullptr);
    const QImage shown = atlas->grab().toImage();
    const QRect zero = atlas->ThumbnailRect(0);
    const int s = atlas->CellPixels();
    const int cells = zero.width() / s;
    int live = 0;
    for (int x = 0; x < cells; ++x) {
        // Thumbnail column x shows window column 190 - cells / 2 + x, which puts the window's seed
        // column at the thumbnail's middle. Were it 50 cells wide, it would show columns 165 to
        // 214.
        const bool windowLive =
            InSession([&](const Automaton& a, const View&) { return a.Cell(190 - cells / 2 + x, 0); }) == LiveColor;
        EXPECT_EQ(shown.pixelColor(zero.x() + x * s, zero.y()), windowLive ? QColor(Qt::black) : QColor(Qt::white))
            << x;
        live += windowLive;
    }
    // Guards against an empty comparison: a dead row and a blank thumbnail would agree in every
    // column.
    EXPECT_GT(live, 0);
}

// The atlas marks the window's rule, closes with Esc and Ctrl+W, opens again
// with F2 even while the closed one still waits for its deletion, and
// never opens larger than the screen.
TEST_F(AtlasTest, MarksTheRuleClosesWithItsKeysAndFitsTheScreen) {
    Field(IdRuleNumber)->setText("30");
    dialog->Controller().Invoke(CommandId::RuleNumber);
    RuleAtlas* atlas = Open();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->CurrentRule(), 30);
    const QImage shown = atlas->grab().toImage();
    // Samples the pixel just left of a thumbnail at half its height, where the mark around the
    // current rule is drawn.
    const auto frameLeftOf = [&](int rule) {
        return shown.pixelColor(atlas->ThumbnailRect(rule).left() - 1, atlas->ThumbnailRect(rule).center().y());
    };
    EXPECT_EQ(frameLeftOf(30), QColor(0x20, 0x60, 0xE0));
    EXPECT_NE(frameLeftOf(31), QColor(0x20, 0x60, 0xE0));
    // Among the classes, rule 86 is marked by its class, 30.
    Field(IdRuleNumber)->setText("86");
    dialog->Controller().Invoke(CommandId::RuleNumber);
    atlas->ShowClassesOnly(true);
    const QImage classes = atlas->grab().toImage();
    // The rectangle is asked for by position, so rule 30 has to be looked up in the list of
    // classes first.
    const int at =
        static_cast<int>(std::find(atlas->Rules().begin(), atlas->Rules().end(), 30) - atlas->Rules().begin());
    EXPECT_EQ(classes.pixelColor(atlas->ThumbnailRect(at).left() - 1, atlas->ThumbnailRect(at).center().y()),
              QColor(0x20, 0x60, 0xE0));
    atlas->ShowClassesOnly(false);
    const QSize room = atlas->screen()->availableSize();
    // The frame geometry includes the title bar and borders, so the whole window has to fit and
    // not just its contents.
    EXPECT_LE(atlas->frameGeometry().width(), room.width());
    EXPECT_LE(atlas->frameGeometry().height(), room.height());

    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)}) {
        atlas->activateWindow();
        // Shortcuts reach only the active window, so the key must wait until the atlas has become
        // it.
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == atlas; }));
        QTest::keySequence(atlas, keys);
        EXPECT_TRUE(atlas->isHidden()) << keys.toString().toStdString();
        dialog->Controller().Invoke(CommandId::Atlas);  // F2's command, before the closed atlas is deleted
        // Carries out the deferred deletion now. The old pointer is invalid after this, so the
        // atlas is fetched again below; it must be the newly opened one, and the deletion of the
        // old one must not have cleared it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        atlas = dialog->Atlas();
        ASSERT_NE(atlas, nullptr);
        EXPECT_TRUE(atlas->isVisible());
    }
}

// Every label, the 88 classes' two lines included, fits its tile: at the
// atlas's size on a screen with room for it, and in the smaller atlas of
// a small or scaled screen.
TEST_F(AtlasTest, EveryLabelFitsItsTile) {
    RuleAtlas* atlas = Open();
    ASSERT_NE(atlas, nullptr);
    const QFontMetrics metrics(RuleAtlas::LabelFont());
    // Both sizes are tried in both views, because a narrow tile and the long second line of a
    // class label are the hard cases.
    for (const auto& [size, classes] : {std::pair{QSize(960, 720), false}, std::pair{QSize(960, 720), true},
                                        std::pair{QSize(640, 480), false}, std::pair{QSize(640, 480), true}}) {
        atlas->resize(size);
        atlas->ShowClassesOnly(classes);
        for (std::size_t k = 0; k < atlas->Rules().size(); ++k) {
            // The thumbnail's width is the room a label has; each line is measured by itself,
            // since the class labels have two.
            const int room = atlas->ThumbnailRect(static_cast<int>(k)).width();
            for (const QString& line : RuleAtlas::Label(atlas->Rules()[k], classes).split('\n'))
                EXPECT_LE(metrics.horizontalAdvance(line), room) << line.toStdString() << " at " << size.width();
        }
    }
}

// Each order puts the thumbnails in its figure's ascending order, ties by
// number, the rules without a period last; by number they are 0 to 255.
TEST_F(AtlasTest, SortingOrdersTheThumbnailsByTheirFigures) {
    RuleAtlas* atlas = Open();
    ASSERT_NE(atlas, nullptr);
    const auto& figures = atlas->Figures();
    // Gives the figure an order sorts by, looked up by rule number and not by position. All
    // branches must return double for the lambda's type to be deduced, hence the casts.
    const auto figure = [&](AtlasOrder order, int rule) {
        const RuleFigures& f = figures[static_cast<std::size_t>(rule)];
        switch (order) {
            case AtlasOrder::Density:
                return f.density;
            case AtlasOrder::Entropy:
                return f.entropy;
            case AtlasOrder::Damage:
                return static_cast<double>(f.damage);
            case AtlasOrder::Period:
                // A rule without a cycle gets a value above any real period, which makes it last
                // in ascending order.
                return f.cycle ? static_cast<double>(f.cycle->period) : 1e300;
            case AtlasOrder::CellEntropy:
                return f.cellEntropy;
            case AtlasOrder::MutualInformation:
                return f.mutualInformation;
            case AtlasOrder::DerridaSlope:
                return f.derridaSlope;
            case AtlasOrder::Number:
                break;
        }
        return static_cast<double>(rule);
    };
    for (const AtlasOrder order : AllAtlasOrders) {
        SCOPED_TRACE(AtlasOrderName(order));
        atlas->SortBy(order);
        const std::vector<int>& rules = atlas->Rules();
        ASSERT_EQ(rules.size(), 256u);
        for (std::size_t k = 1; k < rules.size(); ++k) {
            const double a = figure(order, rules[k - 1]), b = figure(order, rules[k]);
            // Neighbours must rise strictly, by figure or, for equal figures, by number. Checking
            // each pair is enough to prove the whole order and rules out a rule listed twice.
            EXPECT_TRUE(a < b || (a == b && rules[k - 1] < rules[k])) << rules[k - 1] << " before " << rules[k];
        }
        EXPECT_TRUE(WaitUntil([&] { return atlas->Ready(); }));
    }
    // From the single cell: rule 0 is dead at once, rule 204 keeps the cell.
    EXPECT_EQ(figures[0].density, 0.0);
    // One live cell among FigureCells; both sides do the same division, so exact equality holds.
    EXPECT_EQ(figures[204].density, 1.0 / FigureCells);
    // Rule 204 copies every cell, so the row repeats from the start with period 1, and a
    // difference in one cell neither spreads nor dies out. The parentheses keep the macro from
    // splitting the braces at their comma.
    EXPECT_EQ(figures[204].cycle, (Cycle{0, 1}));
    EXPECT_EQ(figures[204].damage, 1);
    atlas->ShowClassesOnly(true);
    // The class view still has its 88 rules after the list has been sorted in every order.
    EXPECT_EQ(atlas->Rules().size(), 88u);
}

}  // namespace
}  // namespace brindle
