/*
 * Measures a rule from two runs stepped side by side, one from the given first row and one with a
 * single cell flipped, then orders and words the results. MeasureRuleFigures fills one RuleFigures
 * per rule; SortedRules reads them from an array indexed by rule number, and FiguresText turns one
 * into a line of text. Nothing is shared between calls, so the figures must be measured before
 * they are sorted or shown.
 */
#include "session/rule_figures.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "core/bit_ring.h"
#include "core/derrida.h"
#include "core/time_series.h"

namespace brindle {

RuleFigures MeasureRuleFigures(int rule, const std::vector<std::uint8_t>& firstRow, Edges edges) {
    BitRing run(FigureCells, edges);
    run.LookAhead(FigureGenerations - 1);
    run.SetCells(firstRow);
    std::vector<std::uint8_t> flippedRow = firstRow;
    // Makes sure the middle cell exists before it is flipped: 63 / 2 = 31, with 31 cells on either
    // side.
    flippedRow.resize(FigureCells);
    flippedRow[FigureCells / 2] ^= 1;
    BitRing flipped(FigureCells, edges);
    flipped.LookAhead(FigureGenerations - 1);
    flipped.SetCells(flippedRow);
    RuleFigures figures;
    // Left empty with open edges, which SortedRules and FiguresText treat like a search that found
    // no cycle.
    if (edges != Edges::Open) figures.cycle = FindCycle(run, rule, CycleLimit);
    ColumnSeries series(FigureCells);
    // The first row counts as generation 0, so the loop's 63 steps bring the series to 64 rows.
    series.See(run.Words());
    for (int g = 1; g < FigureGenerations; ++g) {
        run.Step(rule);
        flipped.Step(rule);
        series.See(run.Words());
    }
    figures.cellEntropy = series.AverageCellEntropy();
    figures.mutualInformation = series.AverageMutualInformation();
    // Independent of firstRow: only the rule and the edges vary here between calls.
    DerridaPairs pairs;
    pairs.rule = rule;
    pairs.width = FigureCells;
    pairs.edges = edges;
    pairs.samples = DerridaSamples;
    figures.derridaSlope = DerridaCoefficient(pairs).slope;
    // Both runs now stand at generation 63, so the damage compares rows of the same age.
    const RowMeasures last = MeasureRow(run);
    figures.density = last.density;
    figures.entropy = last.entropy;
    figures.damage = CountDifferences(run.Words(), flipped.Words());
    return figures;
}

std::string AtlasOrderName(AtlasOrder order) {
    switch (order) {
        case AtlasOrder::Number:
            return "number";
        case AtlasOrder::Density:
            return "final density";
        case AtlasOrder::Entropy:
            return "entropy";
        case AtlasOrder::Damage:
            return "damage";
        case AtlasOrder::Period:
            return "period";
        case AtlasOrder::CellEntropy:
            return "cell entropy";
        case AtlasOrder::MutualInformation:
            return "mutual information";
        case AtlasOrder::DerridaSlope:
            return "Derrida slope";
    }
    // Reached only by a value outside the enumerators.
    return "number";
}

std::vector<int> SortedRules(std::vector<int> rules, const std::array<RuleFigures, 256>& figures, AtlasOrder order) {
    const auto key = [&](int rule) {
        // Looked up by rule number, not by position in `rules`, so the list may be a subset in any
        // order, but each entry must lie in 0..255.
        const RuleFigures& f = figures[static_cast<std::size_t>(rule)];
        switch (order) {
            case AtlasOrder::Number:
                return std::tuple<double, int>(0, rule);
            case AtlasOrder::Density:
                return std::tuple<double, int>(f.density, rule);
            case AtlasOrder::Entropy:
                return std::tuple<double, int>(f.entropy, rule);
            case AtlasOrder::Damage:
                return std::tuple<double, int>(f.damage, rule);
            case AtlasOrder::Period:
                // Periods found within CycleLimit stay far below 1e300; rules without one share
                // that key and fall back to their numbers.
                return std::tuple<double, int>(f.cycle ? static_cast<double>(f.cycle->period) : 1e300, rule);
            case AtlasOrder::CellEntropy:
                return std::tuple<double, int>(f.cellEntropy, rule);
            case AtlasOrder::MutualInformation:
                return std::tuple<double, int>(f.mutualInformation, rule);
            case AtlasOrder::DerridaSlope:
                return std::tuple<double, int>(f.derridaSlope, rule);
        }
        return std::tuple<double, int>(0, rule);
    };
    // The rule number in the key settles ties: at equal density 0.5, (0.5, 30) comes before (0.5,
    // 90) whatever the input order.
    std::stable_sort(rules.begin(), rules.end(), [&](int a, int b) { return key(a) < key(b); });
    return rules;
}

std::string FiguresText(const RuleFigures& figures) {
    char text[160];
    std::snprintf(text, sizeof text, "final density %.2f, entropy %.2f bits, damage %d %s, ", figures.density,
                  figures.entropy, figures.damage, figures.damage == 1 ? "cell" : "cells");
    // Copied out here because the same buffer is written again for the last part.
    std::string result = text;
    if (figures.cycle)
        result += "period " + std::to_string(figures.cycle->period) + " from generation " +
                  std::to_string(figures.cycle->transient);
    else
        result += "no period within " + std::to_string(CycleLimit) + " generations";
    std::snprintf(text, sizeof text, "; cell entropy %.2f, mutual information %.2f bits; Derrida slope %.2f",
                  figures.cellEntropy, figures.mutualInformation, figures.derridaSlope);
    return result + text;
}

}  // namespace brindle
