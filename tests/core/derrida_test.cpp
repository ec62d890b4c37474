// Derrida plots against the additive rules' closed forms, against every
// pair of a small ring, and against the drawing their header promises.
#include "core/derrida.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/edges_model.h"

namespace brindle {
namespace {

DerridaPairs Pairs(int rule, int width, Edges edges, std::int64_t steps, std::int64_t samples,
                   std::uint64_t seed = 1) {
    DerridaPairs pairs;
    pairs.rule = rule;
    pairs.width = width;
    pairs.edges = edges;
    pairs.steps = steps;
    pairs.samples = samples;
    pairs.seed = seed;
    return pairs;
}

// The cells in which two rows differ after `steps` steps of the plain model.
int ModelDistanceAfter(int rule, const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, Edges edges,
                       std::int64_t steps) {
    test::EdgesModel first(a, edges), second(b, edges);
    for (std::int64_t s = 0; s < steps; ++s) {
        first.Step(rule);
        second.Step(rule);
    }
    int distance = 0;
    for (int x = 0; x < static_cast<int>(a.size()); ++x) distance += first.Cell(x) != second.Cell(x);
    return distance;
}

// The additive rules' expected distance after one step, for pairs exactly
// k of W cells apart (the flipped cells drawn without replacement), from
// which cells a cell's next state adds up: for rule 90 (left + right) it
// differs when one of two cells is flipped, 2 k (W - k) / (W (W - 1)), which
// tends to 2d(1 - d); for rule 150 (all three) when one or three of three
// are, tending to 3d(1 - d)^2 + d^3; rule 204 keeps the row, d. Rule 90 after
// two steps reads cells x - 2 and x + 2 alone, and rule 60 (left + self) two
// cells again.
double AdditiveExpectation(int rule, std::int64_t steps, int k, int width) {
    const double K = k, W = width;
    switch (rule) {
        case 60:
        case 90:
            return 2 * K * (W - K) / (W * (W - 1));
        case 150:
            return (3 * K * (W - K) * (W - K - 1) + K * (K - 1) * (K - 2)) / (W * (W - 1) * (W - 2));
        case 204:
        case 51:
            return K / W;
    }
    ADD_FAILURE() << "no closed form for rule " << rule << " after " << steps;
    return 0;
}

// Within five standard errors of the mean; the identities, whose every pair
// ends the same distance apart, exactly.
TEST(DerridaTest, AdditiveRulesOnAWideRingFollowTheirClosedForms) {
    const struct {
        int rule;
        std::int64_t steps;
    } cases[] = {{90, 1}, {90, 2}, {60, 1}, {150, 1}, {204, 1}, {204, 7}, {51, 1}};
    constexpr int Width = 4096;
    for (const auto& c : cases)
        for (const double d : {0.01, 0.25, 0.5, 0.9}) {
            SCOPED_TRACE("rule " + std::to_string(c.rule) + " steps " + std::to_string(c.steps) + " d " +
                         std::to_string(d));
            const int k = DerridaCells(d, Width);
            const DerridaPoint point = DerridaPointAt(Pairs(c.rule, Width, Edges::Ring, c.steps, 2000), k);
            EXPECT_EQ(point.cells, k);
            EXPECT_EQ(point.before, k / double(Width));
            const double expected = AdditiveExpectation(c.rule, c.steps, k, Width);
            EXPECT_NEAR(point.after, expected, 5 * point.standardError);
            if (c.rule == 204 || c.rule == 51) {
                EXPECT_EQ(point.standardError, 0);
            }
            // Where the closed forms in d say: the same to within 1/W.
            const double closedForm = c.rule == 150 ? 3 * d * (1 - d) * (1 - d) + d * d * d
                                      : c.rule == 204 || c.rule == 51 ? d
                                                                      : 2 * d * (1 - d);
            EXPECT_NEAR(point.after, closedForm, 5 * point.standardError + 1.0 / Width);
        }
}

// Every row of 8 cells and every set of k cells flipped in it: the exact
// mean the samples estimate, on every edges.
TEST(DerridaTest, ASampleOfASmallRingIsNearTheMeanOfEveryPair) {
    constexpr int Width = 8;
    for (const Edges edges : AllEdges)
        for (const int rule : {30, 110, 90, 54})
            for (const std::int64_t steps : {1, 3})
                for (const int k : {1, 3, 6}) {
                    SCOPED_TRACE(std::string(EdgesName(edges)) + " rule " + std::to_string(rule) + " steps " +
                                 std::to_string(steps) + " k " + std::to_string(k));
                    std::int64_t total = 0, pairs = 0;
                    for (int row = 0; row < (1 << Width); ++row)
                        for (int flips = 0; flips < (1 << Width); ++flips) {
                            if (__builtin_popcount(flips) != k) continue;
                            std::vector<std::uint8_t> a(Width), b(Width);
                            for (int x = 0; x < Width; ++x) {
                                a[x] = (row >> x) & 1;
                                b[x] = a[x] ^ ((flips >> x) & 1);
                            }
                            total += ModelDistanceAfter(rule, a, b, edges, steps);
                            ++pairs;
                        }
                    const double exact = double(total) / double(pairs * Width);
                    const DerridaPoint point = DerridaPointAt(Pairs(rule, Width, edges, steps, 20000), k);
                    EXPECT_NEAR(point.after, exact, 5 * point.standardError);
                }
}

// Lemire's bounded draw, written out again from the header's words.
std::uint64_t Below(std::mt19937_64& generator, std::uint64_t n) {
    for (;;) {
        const unsigned __int128 product = static_cast<unsigned __int128>(generator()) * n;
        const auto low = static_cast<std::uint64_t>(product);
        if (low >= n || low >= (0 - n) % n) return static_cast<std::uint64_t>(product >> 64);
    }
}

// The pairs drawn as the header says, one cell at a time: the same means
// to the last bit, so a point drawn today is the point drawn tomorrow.
TEST(DerridaTest, ThePairsAreDrawnInTheOrderTheHeaderStates) {
    constexpr int Width = 70;
    constexpr std::int64_t Samples = 5;
    constexpr std::uint64_t Seed = 20261218;
    for (const Edges edges : {Edges::Ring, Edges::Open})
        for (const int k : {0, 1, 5, 35, 36, 69, 70}) {
            SCOPED_TRACE(std::string(EdgesName(edges)) + " k " + std::to_string(k));
            std::mt19937_64 generator(Seed);
            std::int64_t total = 0;
            for (std::int64_t pair = 0; pair < Samples; ++pair) {
                std::vector<std::uint8_t> a(Width), flipped(Width, 0);
                for (int w = 0; w < (Width + 63) / 64; ++w) {
                    const std::uint64_t word = generator();
                    for (int bit = 0; bit < 64 && 64 * w + bit < Width; ++bit) a[64 * w + bit] = (word >> bit) & 1;
                }
                const int m = std::min(k, Width - k);
                for (int j = Width - m; j < Width; ++j) {
                    const auto t = static_cast<int>(Below(generator, j + 1));
                    flipped[flipped[t] ? j : t] = 1;
                }
                std::vector<std::uint8_t> b = a;
                for (int x = 0; x < Width; ++x) b[x] ^= (m == k) == (flipped[x] != 0);
                total += ModelDistanceAfter(30, a, b, edges, 2);
            }
            const DerridaPoint point = DerridaPointAt(Pairs(30, Width, edges, 2, Samples, Seed), k);
            EXPECT_EQ(point.after, double(total) / (double(Samples) * Width));
        }
}

// The same seed gives the same plot; another seed other pairs; and a point
// is the same whichever points are asked for with it.
TEST(DerridaTest, TheSeedMakesThePlotReproducible) {
    const DerridaPairs pairs = Pairs(30, 300, Edges::Dead, 3, 50, 7);
    const std::vector<DerridaPoint> plot = DerridaCurve(pairs, {0, 30, 150, 300});
    const std::vector<DerridaPoint> again = DerridaCurve(pairs, {0, 30, 150, 300});
    const std::vector<DerridaPoint> alone = DerridaCurve(pairs, {150});
    ASSERT_EQ(plot.size(), 4u);
    for (std::size_t p = 0; p < plot.size(); ++p) {
        EXPECT_EQ(plot[p].after, again[p].after);
        EXPECT_EQ(plot[p].standardError, again[p].standardError);
    }
    EXPECT_EQ(alone[0].after, plot[2].after);
    DerridaPairs other = pairs;
    other.seed = 8;
    EXPECT_NE(DerridaPointAt(other, 150).after, plot[2].after);
    EXPECT_EQ(plot[0].after, 0);
}

// The slope is W times the point at one cell. One flipped cell changes
// exactly two cells under rule 90, three under 150, one under 204 and none
// under rule 0; under rule 30 on average two (its left cell always, each of
// the others half the time).
TEST(DerridaTest, TheSlopeIsTheMeanDamageOfOneFlippedCell) {
    const struct {
        int rule;
        double slope;
        bool exact;
    } cases[] = {{90, 2, true}, {150, 3, true}, {204, 1, true}, {0, 0, true}, {30, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        const DerridaPairs pairs = Pairs(c.rule, 500, Edges::Ring, 1, 4000, 3);
        const DerridaSlope slope = DerridaCoefficient(pairs);
        EXPECT_EQ(slope.slope, DerridaPointAt(pairs, 1).after * 500);
        if (c.exact) {
            EXPECT_EQ(slope.slope, c.slope);
            EXPECT_EQ(slope.standardError, 0);
        } else {
            EXPECT_GT(slope.standardError, 0);
            EXPECT_NEAR(slope.slope, c.slope, 5 * slope.standardError);
        }
    }
}

TEST(DerridaTest, DistancesInCells) {
    const struct {
        double distance;
        int width, cells;
    } cases[] = {{0, 8, 0}, {1, 8, 8}, {0.5, 7, 4}, {0.5, 8, 4}, {0.3, 10, 3}, {0.05, 1000, 50}, {1e-6, 1000, 0}};
    for (const auto& c : cases) EXPECT_EQ(DerridaCells(c.distance, c.width), c.cells) << c.distance << " " << c.width;

    std::vector<int> thousand;
    for (int j = 0; j <= 20; ++j) thousand.push_back(50 * j);
    EXPECT_EQ(DefaultDerridaCells(1000), thousand);
    EXPECT_EQ(DefaultDerridaCells(8), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(DefaultDerridaCells(1), (std::vector<int>{0, 1}));
    EXPECT_EQ(DefaultDerridaCells(30).size(), 21u);
    EXPECT_THROW(DerridaPointAt(Pairs(30, 8, Edges::Ring, 1, 1), 9), std::out_of_range);
}

// A long pair reports before it ends, so a stop is seen within it; a
// progress that throws stops the plot.
TEST(DerridaTest, ProgressIsToldWithinALongPairAndMayStop) {
    struct Stop {};
    std::vector<std::int64_t> told;
    const auto stopAtOnce = [&](std::int64_t pairs) {
        told.push_back(pairs);
        throw Stop{};
    };
    EXPECT_THROW(DerridaPointAt(Pairs(30, 1 << 20, Edges::Open, 1000, 2), 1, stopAtOnce), Stop);
    EXPECT_EQ(told, std::vector<std::int64_t>{0});

    told.clear();
    const auto count = [&](std::int64_t pairs) { told.push_back(pairs); };
    DerridaCurve(Pairs(30, 1 << 14, Edges::Ring, 4, 1000), {1, 2}, count);
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_LE(told.back(), 2000);
    EXPECT_GT(told.back(), 1000);  // the second point's pairs counted after the first's
}

}  // namespace
}  // namespace brindle
