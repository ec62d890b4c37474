// A run stepped on far out keeps the unbounded line's row: the packed line
// takes cells from the memo again and again, by the rules the steps used,
// with cells painted and steps taken back between.
#include "core/far_line.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>

#include "core/first_row.h"

namespace brindle {
namespace {

// The whole line of one cell in a row of `width`, every step looked at.
BitRing OneCell(int width) {
    BitRing ring(width, Edges::Open);
    ring.SetCells(FirstRowCells({FirstRow::Mode::SingleCell, 50, 0, ""}, width));
    return ring;
}

// Every row of the far line's run is the plain whole line's, through its
// extensions, paint, other rules and steps back; the memo's store stays
// the same line's however often it is given cells.
TEST(FarLineTest, StepsOnAsTheWholeLineDoesThroughPaintRulesAndStepsBack) {
    constexpr int Width = 40;
    constexpr std::int64_t Reach = 256, Landing = 40000;  // far enough for the memo to be worth it
    const struct {
        int rule;
        int otherRule;  // from a later generation, and back
    } cases[] = {{90, 150}, {18, 22}, {90, 105}};
    for (const auto& c : cases) {
        SCOPED_TRACE("rule " + std::to_string(c.rule));
        BitRing plain = OneCell(Width);
        auto far = FarLine::Jump(plain, c.rule, 0, Landing, {}, {}, Reach);
        ASSERT_TRUE(far);
        for (std::int64_t k = 0; k < Landing; ++k) plain.Step(c.rule);
        BitRing line = far->Packed(Width);
        ASSERT_EQ(line.Words(), plain.Words());
        std::deque<std::pair<BitRing, BitRing>> kept;  // (line, plain) before each step
        std::int64_t generation = Landing;
        int backs = 0, sinceExtension = -1;
        while (generation < Landing + 5 * Reach) {
            const int rule = generation >= Landing + 700 && generation < Landing + 900 ? c.otherRule : c.rule;
            if (generation % 97 == 0) {  // a cell painted at the row's end, which the outside reads
                const bool live = !plain.Cell(Width - 1);
                plain.SetCell(Width - 1, live);
                line.SetCell(Width - 1, live);
            }
            if (far->Due(line)) {
                auto extended = far->Extended(line, generation);
                ASSERT_TRUE(extended);
                line = std::move(*extended);
                sinceExtension = 0;
            }
            far->Stepping(generation, rule);
            kept.emplace_back(line, plain);
            if (kept.size() > 10) kept.pop_front();
            line.Step(rule);
            plain.Step(rule);
            ++generation;
            ASSERT_EQ(line.Words(), plain.Words()) << "generation " << generation;
            // Ten steps back, to before the memo's last extension, the
            // paint after them another.
            if (sinceExtension >= 0 && ++sinceExtension == 5 && kept.size() == 10 && backs < 4) {
                ++backs;
                line = kept.front().first;
                plain = kept.front().second;
                generation -= static_cast<std::int64_t>(kept.size());
                kept.clear();
                ASSERT_TRUE(far->SteppedBackTo(generation));
                plain.SetCell(3, !plain.Cell(3));
                line.SetCell(3, !line.Cell(3));
            }
        }
        EXPECT_EQ(backs, 4);
    }
}

// Only a line whose pattern repeats is taken far; a step back before the
// memo's last two generations cannot be followed.
TEST(FarLineTest, TakesOnlyRegularLinesAndKnowsHowFarBackItCanGo) {
    BitRing random(4096, Edges::Open);
    random.SetCells(FirstRowCells({FirstRow::Mode::Random, 50, 5, ""}, 4096));
    EXPECT_FALSE(FarLine::Jump(random, 30, 0, 1 << 20));

    auto far = FarLine::Jump(OneCell(40), 90, 0, 1 << 16, {}, {}, 64);
    ASSERT_TRUE(far);
    BitRing line = far->Packed(40);
    std::int64_t generation = 1 << 16;
    for (int extensions = 0; extensions < 2; ++generation) {
        if (far->Due(line)) {
            line = *far->Extended(line, generation);
            ++extensions;
        }
        far->Stepping(generation, 90);
        line.Step(90);
    }
    EXPECT_TRUE(far->SteppedBackTo(far->Generation() - 10)) << "the memo before its last extension";
    EXPECT_FALSE(far->SteppedBackTo(far->Generation() - 100)) << "before the one kept";
}

}  // namespace
}  // namespace brindle
