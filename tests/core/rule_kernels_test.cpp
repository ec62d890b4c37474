// Every rule's kernel, at every instruction-set level this processor runs,
// steps the inner words of a line as the plain truth table does; the
// other kernels read cells as the plain model does.
#include "core/rule_kernels.h"

#include <gtest/gtest.h>

#include <random>

#include "core/cell_bytes.h"
#include "core/pair_counts.h"

namespace brindle {
namespace {

TEST(RuleKernelsTest, EveryKernelStepsAsThePlainModel) {
    std::mt19937_64 random(42);
    const std::vector<KernelLevel> levels = RunnableKernelLevels();
    ASSERT_EQ(levels.front(), KernelLevel::Plain);
    // Lines shorter than a vector register, and longer with a remainder.
    for (const std::size_t count : {1u, 2u, 3u, 5u, 8u, 13u, 64u, 67u}) {
        std::vector<std::uint64_t> in(count);
        for (std::uint64_t& word : in) word = random();
        for (int rule = 0; rule < 256; ++rule) {
            std::vector<std::uint64_t> expected(count, 0);
            for (std::size_t w = 1; w + 1 < count; ++w)
                expected[w] =
                    ApplyRule(rule, (in[w] << 1) | (in[w - 1] >> 63), in[w], (in[w] >> 1) | (in[w + 1] << 63));
            // An open line's step: new cell i from old cells i - 2 .. i.
            std::vector<std::uint64_t> grown(count, 0);
            for (std::size_t w = 1; w < count; ++w)
                grown[w] = ApplyRule(rule, (in[w] << 2) | (in[w - 1] >> 62), (in[w] << 1) | (in[w - 1] >> 63), in[w]);
            for (const KernelLevel level : levels) {
                SCOPED_TRACE("rule " + std::to_string(rule) + ", level " + std::to_string(static_cast<int>(level)) +
                             ", words " + std::to_string(count));
                std::vector<std::uint64_t> out(count, 0);
                KernelFor(rule, level)(in.data(), out.data(), count);
                ASSERT_EQ(out, expected);
                std::fill(out.begin(), out.end(), 0);
                GrowKernelFor(rule, level)(in.data(), out.data(), count);
                ASSERT_EQ(out, grown);
            }
        }
    }
}

// Whole lines, the end words with the cells beyond them: every rule at
// every level against the truth table a cell at a time, at widths of one
// word, of two, on and off 64, with every pair of cells beyond the ends.
TEST(RuleKernelsTest, EveryLevelStepsWholeLinesAsTheCells) {
    std::mt19937_64 random(9);
    for (const int width : {1, 2, 63, 64, 65, 127, 128, 130, 372})
        for (int rule = 0; rule < 256; ++rule) {
            const std::size_t count = (static_cast<std::size_t>(width) + 63) / 64;
            std::vector<std::uint64_t> in(count);
            for (std::uint64_t& word : in) word = random();
            if (width % 64 != 0) in.back() &= (std::uint64_t{1} << (width % 64)) - 1;
            for (const std::uint64_t before : {0u, 1u})
                for (const std::uint64_t after : {0u, 1u}) {
                    const auto cell = [&](int x) -> std::uint64_t {
                        if (x < 0) return before;
                        if (x >= width) return after;
                        return (in[static_cast<std::size_t>(x / 64)] >> (x % 64)) & 1;
                    };
                    std::vector<std::uint64_t> expected(count, 0);
                    for (int x = 0; x < width; ++x)
                        expected[static_cast<std::size_t>(x / 64)] |=
                            (ApplyRule(rule, cell(x - 1), cell(x), cell(x + 1)) & 1) << (x % 64);
                    for (const KernelLevel level : RunnableKernelLevels()) {
                        std::vector<std::uint64_t> out(count, ~std::uint64_t{0});
                        StepPackedLine(level, rule, in.data(), out.data(), width, before, after);
                        ASSERT_EQ(out, expected) << "level " << static_cast<int>(level) << " rule " << rule << " width "
                                                 << width << " beyond " << before << after;
                    }
                }
        }
}

// The plain model is the truth table: pattern 4 * left + 2 * centre + right.
// Cells to bytes at every level the machine runs, at widths on and off 32
// and 64; the byte after the last cell is left alone.
TEST(RuleKernelsTest, EveryLevelUnpacksCellsAsTheirBits) {
    std::mt19937_64 random(17);
    for (const KernelLevel level : RunnableKernelLevels())
        for (const int width : {1, 7, 8, 31, 32, 33, 63, 64, 65, 96, 100, 1000}) {
            std::vector<std::uint64_t> words(static_cast<std::size_t>((width + 63) / 64));
            for (auto& word : words) word = random();
            std::vector<std::uint8_t> out(static_cast<std::size_t>(width) + 1, 7);
            UnpackCells(level, words.data(), width, out.data());
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(out[static_cast<std::size_t>(x)], (words[static_cast<std::size_t>(x / 64)] >> (x % 64)) & 1)
                    << "level " << static_cast<int>(level) << " width " << width << " cell " << x;
            EXPECT_EQ(out.back(), 7);
        }
}

// The pair counts at every level, against neighbourhoods read a cell at a
// time: rows of one word, of exactly two and of fewer and more inner words
// than a vector holds, each with bits past its last cell left 0 as rows
// keep them, every pair of edge cells.
TEST(RuleKernelsTest, EveryLevelCountsPairsAsTheCells) {
    std::mt19937_64 random(5);
    for (const int width : {1, 2, 63, 64, 65, 128, 372, 577, 639, 640, 641, 1800})
        for (const double density : {0.0, 0.5, 1.0}) {
            const std::size_t count = (static_cast<std::size_t>(width) + 63) / 64;
            std::vector<std::uint64_t> words(count, 0);
            for (int x = 0; x < width; ++x)
                if (std::uniform_real_distribution<>(0, 1)(random) < density)
                    words[static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (x % 64);
            for (const bool left : {false, true})
                for (const bool right : {false, true}) {
                    const auto cell = [&](int x) {
                        if (x < 0) return left;
                        if (x >= width) return right;
                        return ((words[static_cast<std::size_t>(x / 64)] >> (x % 64)) & 1) != 0;
                    };
                    PairCounts expected;
                    for (int x = 0; x < width; ++x) {
                        const bool l = cell(x - 1), c = cell(x), r = cell(x + 1);
                        expected.c += c;
                        expected.lc += l && c;
                        expected.lr += l && r;
                        expected.lcr += l && c && r;
                    }
                    for (const KernelLevel level : RunnableKernelLevels())
                        ASSERT_EQ(CountPairs(level, words.data(), width, left, right), expected)
                            << "level " << static_cast<int>(level) << " width " << width << " density " << density
                            << " edges " << left << right;
                }
        }
}

TEST(RuleKernelsTest, ThePlainModelIsTheTruthTable) {
    for (int rule = 0; rule < 256; ++rule)
        for (int pattern = 0; pattern < 8; ++pattern) {
            const std::uint64_t bit = ApplyRule(rule, pattern & 4 ? 1 : 0, pattern & 2 ? 1 : 0, pattern & 1 ? 1 : 0);
            EXPECT_EQ(bit & 1, static_cast<std::uint64_t>((rule >> pattern) & 1)) << rule << " " << pattern;
        }
}

}  // namespace
}  // namespace brindle
