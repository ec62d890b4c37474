// The memoising line steps as the packed open line steps, for every rule,
// and far beyond it as the closed forms of some rules say.
#include "core/memo_line.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <thread>

#include "core/bit_ring.h"
#include "core/first_row.h"
#include "core/line_measures.h"

namespace brindle {
namespace {

BitRing OpenRow(const std::vector<std::uint8_t>& cells) {
    BitRing ring(static_cast<int>(cells.size()), Edges::Open);
    ring.SetCells(cells);
    return ring;
}

std::vector<std::uint8_t> SingleCell() { return {0, 0, 1, 0, 0}; }
std::vector<std::uint8_t> RandomRow() { return FirstRowCells({FirstRow::Mode::Random, 50, 11, ""}, 100); }

// Every cell the packed line keeps, its background and its whole-line
// measures, as the memo has them.
void ExpectSameLine(const BitRing& packed, const MemoLine& memo) {
    ASSERT_EQ(memo.Background(), packed.Background());
    ASSERT_EQ(memo.Measures(), WholeLineOf(packed));
    const std::int64_t count = packed.OutsideLeft() + packed.Width() + packed.OutsideRight();
    std::vector<std::uint64_t> cells(static_cast<std::size_t>((count + 63) / 64) + 1, 0);
    memo.Cells(-packed.OutsideLeft(), count, cells.data());
    for (std::int64_t x = 0; x < count; ++x)
        ASSERT_EQ(PackedCell(cells, static_cast<int>(x)), PackedCell(packed.LineWords(), static_cast<int>(x)))
            << "cell " << x - packed.OutsideLeft();
    ASSERT_EQ(memo.Cell(-packed.OutsideLeft() - 1), packed.Background());
    ASSERT_EQ(memo.Cell(packed.Width() + packed.OutsideRight()), packed.Background());
}

TEST(MemoLineTest, StepsAsThePackedOpenLineForEveryRule) {
    const std::int64_t checks[] = {1, 2, 3, 63, 64, 65, 1000, 4097};
    for (int rule = 0; rule < 256; ++rule) {
        for (const auto& start : {SingleCell(), RandomRow()}) {
            SCOPED_TRACE("rule " + std::to_string(rule) + ", width " + std::to_string(start.size()));
            BitRing packed = OpenRow(start);
            MemoLine memo(rule);
            memo.SetLine(packed);
            std::int64_t generation = 0;
            for (const std::int64_t check : checks) {
                const std::int64_t owed = check - generation;
                for (; generation < check; ++generation) packed.Step(rule);
                SCOPED_TRACE("generation " + std::to_string(check));
                ASSERT_EQ(memo.Advance(owed), owed);
                ExpectSameLine(packed, memo);
            }
            MemoLine once(rule);
            once.SetLine(OpenRow(start));
            ASSERT_EQ(once.Advance(generation), generation);
            ExpectSameLine(packed, once);
        }
    }
}

// A071053: the product, over the runs of 1s in n's binary digits, of the
// Jacobsthal number (2^(L+2) - (-1)^L) / 3 of the run's length L.
std::uint64_t Rule150Count(std::uint64_t n) {
    unsigned __int128 count = 1;
    while (n != 0) {
        n >>= std::countr_zero(n);
        const int run = std::countr_one(n);
        n = run == 64 ? 0 : n >> run;
        const unsigned __int128 power = static_cast<unsigned __int128>(1) << (run + 2);
        count *= (run % 2 == 0 ? power - 1 : power + 1) / 3;
    }
    return static_cast<std::uint64_t>(count);
}

WholeLine FarOneCell(int rule, std::int64_t generation) {
    MemoLine memo(rule);
    const std::uint64_t one = 1;
    memo.SetLine(&one, 1, 0, false);
    EXPECT_EQ(memo.Advance(generation), generation);
    return memo.Measures();
}

// Rules 90, 18 and 60 (Lucas): 2^popcount(n). Rule 126: one more than
// rule 90's, doubled, less one where both sides touch (n + 1 a power of
// two). Rule 22: rule 90's, and half as many again at odd n.
std::uint64_t ClosedForm(int rule, std::uint64_t n) {
    const std::uint64_t lucas = std::uint64_t{1} << std::popcount(n);
    switch (rule) {
        case 150:
        case 105:
            return Rule150Count(n);
        case 126:
            return 2 * lucas - (std::has_single_bit(n + 1) ? 1 : 0);
        case 22:
            return n % 2 == 0 ? lucas : lucas / 2 * 3;
        default:
            return lucas;
    }
}

constexpr int ClosedRules[] = {90, 18, 60, 150, 105, 126, 22};

// The closed forms hold where the packed line reaches, rule 105's cells
// unlike its background counting as rule 150's live ones; one cell of
// rule 90 spreads a column a step each way, of rule 60 only right.
TEST(MemoLineTest, ClosedFormsHoldOnThePackedLine) {
    for (const int rule : ClosedRules) {
        BitRing line = OpenRow({1});
        for (std::uint64_t n = 1; n <= 600; ++n) {
            line.Step(rule);
            ASSERT_EQ(WholeLineOf(line).live, ClosedForm(rule, n)) << "rule " << rule << ", generation " << n;
            if (rule == 90 || rule == 60) {
                ASSERT_EQ(WholeLineOf(line),
                          (WholeLine{ClosedForm(rule, n), rule == 60 ? 0 : -std::int64_t(n), std::int64_t(n)}))
                    << "rule " << rule << ", generation " << n;
            }
        }
    }
}

TEST(MemoLineTest, OneCellFarOnFollowsTheClosedForms) {
    for (const std::int64_t n : {std::int64_t{1} << 40, (std::int64_t{1} << 40) - 1, (std::int64_t{1} << 62) - 1,
                                 std::int64_t{1} << 62, std::int64_t{0x2b5a5a5a5a5a5a5}}) {
        SCOPED_TRACE("generation " + std::to_string(n));
        const auto u = static_cast<std::uint64_t>(n);
        EXPECT_EQ(FarOneCell(90, n), (WholeLine{std::uint64_t{1} << std::popcount(u), -n, n}));
        EXPECT_EQ(FarOneCell(60, n), (WholeLine{std::uint64_t{1} << std::popcount(u), 0, n}));
        for (const int rule : ClosedRules) EXPECT_EQ(FarOneCell(rule, n).live, ClosedForm(rule, u)) << "rule " << rule;
    }
}

// A store of a few thousand nodes is collected again and again, and the
// line stays exact.
TEST(MemoLineTest, ACollectedStoreStaysExact) {
    for (const int rule : {30, 110, 45}) {
        SCOPED_TRACE("rule " + std::to_string(rule));
        BitRing packed = OpenRow(FirstRowCells({FirstRow::Mode::Random, 50, 5, ""}, 400));
        MemoLine memo(rule, 1100 * MemoLine::BytesPerNode());
        memo.SetLine(packed);
        for (int k = 0; k < 1500; ++k) packed.Step(rule);
        ASSERT_EQ(memo.Advance(1000), 1000);
        ASSERT_EQ(memo.Advance(500), 500);
        EXPECT_GT(memo.Collections(), 0);
        EXPECT_LE(memo.Nodes(), 1100u);
        ExpectSameLine(packed, memo);
    }
}

// A stop asked for while the line steps far: it returns with fewer steps,
// the line exact at the generation it reports.
TEST(MemoLineTest, AStopLeavesTheLineExactWhereItStopped) {
    std::stop_source source;
    MemoLine memo(30, 64 << 20);
    const std::uint64_t one = 1;
    memo.SetLine(&one, 1, 0, false);
    std::int64_t done = -1;
    std::thread stepping([&] { done = memo.Advance((std::int64_t{1} << 40) - 1, source.get_token()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it get under way; either way holds
    source.request_stop();
    stepping.join();
    EXPECT_LT(done, std::int64_t{1} << 40);
    EXPECT_EQ(memo.LastStop(), MemoLine::Stopped::Asked);
    if (done > 200000) GTEST_SKIP() << "stopped too late to hold to the packed line";
    BitRing packed = OpenRow({1});
    for (std::int64_t k = 0; k < done; ++k) packed.Step(30);
    ExpectSameLine(packed, memo);
}

// What the memo is told as it works may throw to stop it; the line is then
// exact as many steps on as it says.
TEST(MemoLineTest, AThrowWhileItWorksLeavesTheLineExact) {
    MemoLine memo(30, 64 << 20);
    const std::uint64_t one = 1;
    memo.SetLine(&one, 1, 0, false);
    int calls = 0;
    struct Enough {};
    EXPECT_THROW(memo.Advance((std::int64_t{1} << 40) - 1, {}, -1,
                              [&] {
                                  if (++calls == 3) throw Enough{};
                              }),
                 Enough);
    const std::int64_t made = memo.StepsMade();
    ASSERT_LT(made, 200000);
    BitRing packed = OpenRow({1});
    for (std::int64_t k = 0; k < made; ++k) packed.Step(30);
    ExpectSameLine(packed, memo);
    ASSERT_EQ(memo.Advance(1000), 1000);
    for (int k = 0; k < 1000; ++k) packed.Step(30);
    ExpectSameLine(packed, memo);
}

// The store's bound from the environment, at least 1 MiB; unreadable or
// unset, the default (1 GiB at most).
TEST(MemoLineTest, TheStoresBoundIsTheEnvironmentsWhenItGivesOne) {
    setenv("BRINDLE_MEMO_BYTES", "5000000", 1);
    EXPECT_EQ(MemoLine::StoreBytesFromEnvironment(), 5000000u);
    EXPECT_EQ(MemoLine(90).StoreBound(), 5000000 / MemoLine::BytesPerNode() * MemoLine::BytesPerNode());
    setenv("BRINDLE_MEMO_BYTES", "12", 1);
    EXPECT_EQ(MemoLine::StoreBytesFromEnvironment(), std::uint64_t{1} << 20);
    setenv("BRINDLE_MEMO_BYTES", "lots", 1);
    const std::uint64_t fallback = MemoLine::StoreBytesFromEnvironment();
    unsetenv("BRINDLE_MEMO_BYTES");
    EXPECT_EQ(MemoLine::StoreBytesFromEnvironment(), fallback);
    EXPECT_LE(fallback, MemoLine::DefaultStoreBytes);
}

}  // namespace
}  // namespace brindle
