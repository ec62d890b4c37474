#include "session/rule_figures.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "core/bit_ring.h"

namespace brindle {

RuleFigures MeasureRuleFigures(int rule, const std::vector<std::uint8_t>& firstRow, Edges edges) {
    BitRing run(FigureCells, edges);
    run.LookAhead(FigureGenerations - 1);
    run.SetCells(firstRow);
    std::vector<std::uint8_t> flippedRow = firstRow;
    flippedRow.resize(FigureCells);
    flippedRow[FigureCells / 2] ^= 1;
    BitRing flipped(FigureCells, edges);
    flipped.LookAhead(FigureGenerations - 1);
    flipped.SetCells(flippedRow);
    RuleFigures figures;
    if (edges != Edges::Open) figures.cycle = FindCycle(run, rule, CycleLimit);
    for (int g = 1; g < FigureGenerations; ++g) {
        run.Step(rule);
        flipped.Step(rule);
    }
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
    }
    return "number";
}

std::vector<int> SortedRules(std::vector<int> rules, const std::array<RuleFigures, 256>& figures, AtlasOrder order) {
    const auto key = [&](int rule) {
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
                return std::tuple<double, int>(f.cycle ? static_cast<double>(f.cycle->period) : 1e300, rule);
        }
        return std::tuple<double, int>(0, rule);
    };
    std::stable_sort(rules.begin(), rules.end(), [&](int a, int b) { return key(a) < key(b); });
    return rules;
}

std::string FiguresText(const RuleFigures& figures) {
    char text[160];
    std::snprintf(text, sizeof text, "final density %.2f, entropy %.2f bits, damage %d %s, ", figures.density,
                  figures.entropy, figures.damage, figures.damage == 1 ? "cell" : "cells");
    std::string result = text;
    if (figures.cycle)
        result += "period " + std::to_string(figures.cycle->period) + " from generation " +
                  std::to_string(figures.cycle->transient);
    else
        result += "no period within " + std::to_string(CycleLimit) + " generations";
    return result;
}

}  // namespace brindle
