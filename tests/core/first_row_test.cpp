// Rules' equivalents, and the first rows a reset can seed.
#include "core/first_row.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/automaton.h"
#include "core/rule_facts.h"

namespace brindle {
namespace {

TEST(RuleFactsTest, EquivalentRulesOfKnownRules) {
    const struct {
        int rule, mirror, complement, both;
    } cases[] = {
        {30, 86, 135, 149}, {110, 124, 137, 193}, {90, 90, 165, 165}, {0, 0, 255, 255}, {150, 150, 150, 150},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MirrorRule(c.rule), c.mirror) << c.rule;
        EXPECT_EQ(ComplementRule(c.rule), c.complement) << c.rule;
        EXPECT_EQ(MirrorComplementRule(c.rule), c.both) << c.rule;
    }
}

// Lambda counts the live outputs; a mirror keeps them, a complement
// turns each over.
TEST(RuleFactsTest, LangtonLambdaIsTheShareOfLiveOutputs) {
    const struct {
        int rule;
        double lambda;
    } cases[] = {{0, 0}, {255, 1}, {30, 0.5}, {110, 0.625}, {1, 0.125}, {128, 0.125}, {254, 0.875}, {204, 0.5}};
    for (const auto& c : cases) EXPECT_EQ(LangtonLambda(c.rule), c.lambda) << c.rule;
    for (int rule = 0; rule < 256; ++rule) {
        EXPECT_EQ(LangtonLambda(MirrorRule(rule)), LangtonLambda(rule)) << rule;
        EXPECT_EQ(LangtonLambda(ComplementRule(rule)), 1 - LangtonLambda(rule)) << rule;
    }
}

TEST(RuleFactsTest, EightyEightClassesEachRepresentedByItsSmallestRule) {
    std::set<int> representatives;
    for (int rule = 0; rule < 256; ++rule) {
        EXPECT_EQ(MirrorRule(MirrorRule(rule)), rule);
        EXPECT_EQ(ComplementRule(ComplementRule(rule)), rule);
        const int representative = ClassRepresentative(rule);
        EXPECT_LE(representative, rule);
        EXPECT_EQ(ClassRepresentative(representative), representative);
        representatives.insert(representative);
    }
    EXPECT_EQ(representatives.size(), 88u);
    EXPECT_EQ(ClassRepresentative(110), 110);
    EXPECT_EQ(ClassRepresentative(149), 30);
}

// The published first outputs of SplitMix64 from seed 0.
TEST(FirstRowTest, SplitMix64FromSeedZero) {
    SplitMix64 random(0);
    for (std::uint64_t expected : {0xE220A8397B1DCDAFull, 0x6E789E6AA1B965F4ull, 0x06C45D188009454Full,
                                   0xF88BB8A8724C81ECull, 0x1B39896A51A8749Bull})
        EXPECT_EQ(random.Next(), expected);
}

// A random row reads the outputs in column order against floor(d * 2^64).
TEST(FirstRowTest, RandomRowIsLiveWhereTheOutputIsBelowTheDensity) {
    for (const int density : {1, 50, 99}) {
        const FirstRow row{FirstRow::Mode::Random, density, 12345, ""};
        const std::vector<std::uint8_t> cells = FirstRowCells(row, 1000);
        SplitMix64 random(12345);
        const long double threshold = density / 100.0L * 18446744073709551616.0L;
        int live = 0;
        for (std::uint8_t cell : cells) {
            const std::uint64_t output = random.Next();
            EXPECT_EQ(cell != 0, static_cast<long double>(output) < threshold);
            live += cell;
        }
        EXPECT_NEAR(live, 10 * density, 50) << density;
        EXPECT_EQ(FirstRowCells(row, 1000), cells);  // the same seed, the same row
    }
}

std::string AsText(const std::vector<std::uint8_t>& cells) {
    std::string text;
    for (std::uint8_t cell : cells) text += cell ? '1' : '0';
    return text;
}

TEST(FirstRowTest, PatternsSitWithTheirMiddleOnTheSeedColumn) {
    const struct {
        const char* pattern;
        int width;
        const char* row;
    } cases[] = {
        {"111", 9, "000111000"},      // odd: the middle character on column 4
        {"1101", 9, "000110100"},     // even: the left of the two middle ones
        {"1", 1, "1"},                //
        {"00000011", 8, "00000011"},  // as wide as the ring: that row, cell for cell
        {"111111111111", 12, "111111111111"},
        {"1100000", 8, "01100000"},     // one short of the ring: centred again
        {"10000000001", 5, "00000"},    // longer than the ring: the edges are left out
        {"1110000000111", 5, "00000"},  //
        {"1011101", 5, "01110"},        //
    };
    for (const auto& c : cases) {
        const FirstRow row{FirstRow::Mode::Pattern, 50, 0, c.pattern};
        EXPECT_EQ(AsText(FirstRowCells(row, c.width)), c.row) << c.pattern;
    }
    const FirstRow wide{FirstRow::Mode::Pattern, 50, 0, "101"};
    const std::vector<std::uint8_t> cells = FirstRowCells(wide, 372);
    EXPECT_EQ(AsText({cells.begin() + 189, cells.begin() + 192}), "101");
}

// A row of a basin field taken as the window's first row must land cell for
// cell on a ring of its width, whatever the width's parity.
TEST(FirstRowTest, APatternFillingTheRingGivesItsCellsBack) {
    std::mt19937 random(5);
    for (const int width : {1, 2, 3, 4, 11, 12, 31, 32, 371, 372, 373}) {
        std::vector<std::uint8_t> cells(static_cast<std::size_t>(width));
        for (auto& cell : cells) cell = random() & 1;
        cells.front() = cells.back() = 1;  // the ends are where a shifted pattern shows
        const std::string pattern = PatternOfRow(cells);
        EXPECT_EQ(pattern.size(), cells.size());
        EXPECT_EQ(FirstRowCells(FirstRow{FirstRow::Mode::Pattern, 50, 0, pattern}, width), cells) << width;
    }
}

TEST(FirstRowTest, OnlyAPatternWiderThanTheRingIsAProblem) {
    const FirstRow pattern{FirstRow::Mode::Pattern, 50, 0, "1010101010101"};
    EXPECT_EQ(PatternWidthProblem(pattern, 12), "the pattern is 13 cells wide, the ring 12");
    EXPECT_FALSE(PatternWidthProblem(pattern, 13));
    EXPECT_FALSE(PatternWidthProblem(pattern, 372));
    EXPECT_FALSE(PatternWidthProblem(FirstRow{FirstRow::Mode::Random, 50, 0, pattern.pattern}, 12));
}

TEST(FirstRowTest, PatternsHoldOnlyZerosAndOnes) {
    EXPECT_EQ(ParsePattern("0110"), "0110");
    EXPECT_EQ(ParsePattern("  101 "), "101");
    for (const char* bad : {"", "   ", "01a1", "1 0", "2", "0x1"}) EXPECT_FALSE(ParsePattern(bad)) << bad;
}

TEST(FirstRowTest, AResetSeedsTheChosenFirstRow) {
    Automaton automaton;
    automaton.SetSize(372, 297);
    automaton.firstRow = {FirstRow::Mode::Pattern, 50, 0, "11011"};
    automaton.SeedGrid();
    std::string row;
    for (int x = 186; x <= 194; ++x) row += automaton.Cell(x, 0) == LiveColor ? '1' : '0';
    EXPECT_EQ(row, "001101100");
    EXPECT_EQ(automaton.Cell(190, 1), DeadColor);

    automaton.firstRow = {};
    automaton.SeedGrid();
    EXPECT_EQ(automaton.Cell(188, 0), DeadColor);
    EXPECT_EQ(automaton.Cell(190, 0), LiveColor);
}

}  // namespace
}  // namespace brindle
