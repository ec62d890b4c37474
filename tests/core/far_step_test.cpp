// Stepped far on open edges, by the memo where it is the better way, the
// run lands on the line the packed steps make: its row and as much of the
// outside as its look-ahead keeps, the twin's too.
#include "core/far_step.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/first_row.h"
#include "core/line_engine.h"
#include "core/line_measures.h"
#include "core/whole_line_run.h"

namespace brindle {
namespace {

BitRing OpenLine(int width, FirstRow::Mode mode, std::int64_t lookAhead) {
    BitRing ring(width, Edges::Open);
    ring.LookAhead(lookAhead);
    ring.SetCells(FirstRowCells({mode, 50, 17, ""}, width));
    return ring;
}

// Past its look-ahead a line's neighbours are no longer looked at.
void ExpectSameRows(const BitRing& a, const BitRing& b) {
    ASSERT_EQ(a.Words(), b.Words());
    if (b.StepsLookedAhead() == 0) return;
    ASSERT_EQ(a.LeftNeighbour(), b.LeftNeighbour());
    ASSERT_EQ(a.RightNeighbour(), b.RightNeighbour());
}

void ExpectSameSteps(BitRing a, BitRing b, int rule, std::int64_t steps) {
    for (std::int64_t k = 0; k <= steps; ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        ExpectSameRows(a, b);
        a.Step(rule);
        b.Step(rule);
    }
}

TEST(FarStepTest, TheMemoLandsWhereThePackedStepsLandForEveryRule) {
    constexpr std::int64_t Far = 5001, After = 70;
    for (int rule = 0; rule < 256; ++rule) {
        for (const auto mode : {FirstRow::Mode::SingleCell, FirstRow::Mode::Random}) {
            SCOPED_TRACE("rule " + std::to_string(rule) + (mode == FirstRow::Mode::Random ? ", random" : ""));
            BitRing memo = OpenLine(100, mode, Far + After), packed = OpenLine(100, mode, Far + After);
            ASSERT_EQ(StepFarByMemo(memo, rule, Far, -1), Far);
            for (std::int64_t k = 0; k < Far; ++k) packed.Step(rule);
            ExpectSameSteps(memo, packed, rule, After);
        }
    }
}

TEST(FarStepTest, TheRunLandsWhereThePackedStepsLand) {
    constexpr std::int64_t Far = 40961, After = 70;
    for (const int rule : {90, 150, 105, 110, 30, 1, 57, 126, 255, 18, 73}) {
        for (const auto mode : {FirstRow::Mode::SingleCell, FirstRow::Mode::Random}) {
            for (const bool flip : {false, true}) {
                SCOPED_TRACE("rule " + std::to_string(rule) + (mode == FirstRow::Mode::Random ? ", random" : "") +
                             (flip ? ", flipped" : ""));
                const int width = mode == FirstRow::Mode::Random ? 200 : 64;
                LineEngine run(OpenLine(width, mode, Far + After), rule);
                LineEngine plain(OpenLine(width, mode, Far + After), rule);
                if (flip) {
                    run.SetFlip({{3, 40}, 20000});
                    plain.SetFlip({{3, 40}, 20000});
                }
                ASSERT_EQ(run.StepOn(Far), Far);
                for (std::int64_t k = 0; k < Far; ++k) plain.Step();
                ASSERT_EQ(run.Generation(), Far);
                for (std::int64_t k = 0; k <= After; ++k) {
                    SCOPED_TRACE("step " + std::to_string(k));
                    ExpectSameRows(run.Line(), plain.Line());
                    ASSERT_EQ(run.Twin() != nullptr, flip);
                    if (flip) ExpectSameRows(*run.Twin(), *plain.Twin());
                    run.Step();
                    plain.Step();
                }
            }
        }
    }
}

// Far enough for the memo's share to take both the line and, after its
// flip, the twin; each lands where the packed steps land.
TEST(FarStepTest, TheTwinIsSteppedFarBesideTheLine) {
    constexpr std::int64_t Far = 120001, After = 20;
    for (const int rule : {90, 150}) {
        SCOPED_TRACE("rule " + std::to_string(rule));
        LineEngine run(OpenLine(64, FirstRow::Mode::SingleCell, Far + After), rule);
        LineEngine plain(OpenLine(64, FirstRow::Mode::SingleCell, Far + After), rule);
        run.SetFlip({{3, 40}, 60000});
        plain.SetFlip({{3, 40}, 60000});
        ASSERT_EQ(run.StepOn(Far), Far);
        for (std::int64_t k = 0; k < Far; ++k) plain.Step();
        for (std::int64_t k = 0; k <= After; ++k) {
            SCOPED_TRACE("step " + std::to_string(k));
            ExpectSameRows(run.Line(), plain.Line());
            ASSERT_NE(run.Twin(), nullptr);
            ExpectSameRows(*run.Twin(), *plain.Twin());
            run.Step();
            plain.Step();
        }
    }
}

// The memo takes a regular pattern far, and leaves an irregular one to the
// packed line untouched.
TEST(FarStepTest, TheMemoTakesRegularPatternsOnly) {
    BitRing one = OpenLine(64, FirstRow::Mode::SingleCell, (std::int64_t{1} << 39) + 100);
    EXPECT_EQ(StepFarByMemo(one, 90, std::int64_t{1} << 39, MemoWorkShare(one, std::int64_t{1} << 39)),
              std::int64_t{1} << 39);
    EXPECT_EQ(WholeLineOf(one).live, 0u);  // its two cells are farther out than it looks
    BitRing random = OpenLine(65536, FirstRow::Mode::Random, 1 << 16);
    const std::vector<std::uint64_t> row = random.Words();
    EXPECT_EQ(StepFarByMemo(random, 30, 1 << 16, MemoWorkShare(random, 1 << 16)), 0);
    EXPECT_EQ(random.Words(), row);
}

// A stop asked for while an open run steps far ends it early, at a
// generation whose line is the packed steps'.
TEST(FarStepTest, AStopEndsAFarOpenRunWhereItsLineIsExact) {
    std::stop_source source;
    LineEngine run(OpenLine(64, FirstRow::Mode::SingleCell, std::int64_t{1} << 40), 30);
    std::int64_t done = -1;
    std::thread stepping([&] { done = run.StepOn((std::int64_t{1} << 40) - 1, source.get_token()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it get under way; either way holds
    source.request_stop();
    stepping.join();
    ASSERT_LT(done, std::int64_t{1} << 40);
    EXPECT_EQ(run.Generation(), done);
    if (done > 100000) GTEST_SKIP() << "stopped too late to hold to the packed line";
    BitRing plain = OpenLine(64, FirstRow::Mode::SingleCell, std::int64_t{1} << 40);
    for (std::int64_t k = 0; k < done; ++k) plain.Step(30);
    ExpectSameRows(run.Line(), plain);
}

// The whole line's measures, stepped far and then a generation at a time,
// by the memo (the regular lines of rules 90 and 18) or by the packed line where the
// memo runs out of its share (rule 30), are the whole packed line's.
TEST(FarStepTest, TheWholeLineRunMeasuresThePackedWholeLine) {
    constexpr std::int64_t Far = 40000;
    for (const auto& [rule, byMemo] : {std::pair(90, true), std::pair(30, false), std::pair(18, true)}) {
        SCOPED_TRACE("rule " + std::to_string(rule));
        BitRing packed = OpenLine(64, FirstRow::Mode::SingleCell, -1);
        WholeLineRun whole(OpenLine(64, FirstRow::Mode::SingleCell, Far + 10), rule);
        ASSERT_EQ(whole.StepOn(Far), Far);
        EXPECT_EQ(whole.ByMemo(), byMemo);
        for (std::int64_t k = 0; k < Far; ++k) packed.Step(rule);
        for (int k = 0; k < 10; ++k) {
            ASSERT_EQ(whole.Measures(), WholeLineOf(packed)) << "step " << k;
            ASSERT_EQ(whole.StepOn(1), 1);
            packed.Step(rule);
        }
    }
}

}  // namespace
}  // namespace brindle
