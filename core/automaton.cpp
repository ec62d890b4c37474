#include "core/automaton.h"

#include <algorithm>

#include "core/rule_facts.h"

namespace brindle {

void Automaton::SetSize(int wide, int high) {
    cellsWide = static_cast<std::uint16_t>(std::clamp(wide, 1, 0xFFFF));
    cellsHigh = static_cast<std::uint16_t>(std::clamp(high, 1, 0xFFFF));
    const int columns = std::max(MinGridColumns, int{cellsWide} + 1);
    const int rows = std::max(MinGridRows, int{cellsHigh});
    if (columns == gridColumns_ && rows == gridRows_) return;
    gridColumns_ = columns;
    gridRows_ = rows;
    cells.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), DeadColor);
}

ColorValue Automaton::NextState(ColorValue left, ColorValue centre, ColorValue right) const {
    const int pattern = 4 * (left == LiveColor) + 2 * (centre == LiveColor) + (right == LiveColor);
    return ruleFlags[pattern] != 0 ? LiveColor : DeadColor;
}

void Automaton::SeedGrid() {
    std::fill(cells.begin(), cells.end(), DeadColor);
    if (firstRow.mode == FirstRow::Mode::SingleCell) {
        if (InGrid(seedColumn, SeedRow)) SetCell(seedColumn, SeedRow, LiveColor);
        return;
    }
    const std::vector<std::uint8_t> row = FirstRowCells(firstRow, cellsWide);
    for (int x = 0; x < cellsWide; ++x)
        if (row[static_cast<std::size_t>(x)] != 0) SetCell(x, SeedRow, LiveColor);
}

void Automaton::ResetGrid(ProgressSink& sink) {
    generation = 0;
    sink.SetRange(0, 2 * cellsWide);
    SeedGrid();
}

void Automaton::ComputeNextGeneration(ProgressSink& sink) {
    const int source = WrapRow(generation);
    const int target = WrapRow(generation + 1);
    // With one row, source and target coincide and the row is rewritten in
    // place from left to right: column i sees the new value of column i - 1.
    for (int i = 0; i < cellsWide; ++i) {
        sink.SetPosition(i);
        const ColorValue next =
            NextState(Cell(WrapColumn(i - 1), source), Cell(i, source), Cell(WrapColumn(i + 1), source));
        SetCell(i, target, next);
    }
    ++generation;
}

void Automaton::RuleNumberFromFlags() { ruleNumber = static_cast<std::int16_t>(RuleFromFlags(ruleFlags)); }

void Automaton::FlagsFromRuleNumber() {
    const auto bits = static_cast<std::uint16_t>(ruleNumber);
    for (int k = 0; k < 8; ++k) ruleFlags[k] = (bits >> k) & 1;
}

}  // namespace brindle
