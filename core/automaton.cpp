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
    open_ = OpenLine{};
    sink.SetRange(0, 2 * cellsWide);
    SeedGrid();
}

void Automaton::ComputeNextGeneration(ProgressSink& sink) {
    if (edges != Edges::Ring) return ComputeWithEdges(sink);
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

// As the ring's step, but the neighbours beyond the ends are the edges'
// cells, read before any cell of the row is written.
void Automaton::ComputeWithEdges(ProgressSink& sink) {
    const int source = WrapRow(generation);
    const int target = WrapRow(generation + 1);
    const int last = cellsWide - 1;
    const bool firstLive = Cell(0, source) == LiveColor;
    const bool lastLive = Cell(last, source) == LiveColor;
    bool before = edges == Edges::Live, after = edges == Edges::Live;
    if (edges == Edges::Mirror) {
        before = firstLive;
        after = lastLive;
    } else if (edges == Edges::Open) {
        before = open_.left.empty() ? open_.background : open_.left[0] != 0;
        after = open_.right.empty() ? open_.background : open_.right[0] != 0;
        StepOpenLine(firstLive, lastLive);
    }
    const ColorValue beforeColor = before ? LiveColor : DeadColor;
    const ColorValue afterColor = after ? LiveColor : DeadColor;
    for (int i = 0; i <= last; ++i) {
        sink.SetPosition(i);
        const ColorValue left = i == 0 ? beforeColor : Cell(i - 1, source);
        const ColorValue right = i == last ? afterColor : Cell(i + 1, source);
        SetCell(i, target, NextState(left, Cell(i, source), right));
    }
    ++generation;
}

// Each side grows by the cell next to it, which the background's cells may
// change, and drops its far cells that are the new background.
void Automaton::StepOpenLine(bool firstLive, bool lastLive) {
    const bool background = open_.background;
    const auto stepSide = [&](std::vector<std::uint8_t>& side, bool end, bool leftSide) {
        const auto at = [&](int k) -> bool {  // k cells out from the end cell, which is -1
            if (k < 0) return end;
            return k < static_cast<int>(side.size()) ? side[static_cast<std::size_t>(k)] != 0 : background;
        };
        std::vector<std::uint8_t>& next = open_.scratch;
        next.resize(side.size() + 1);
        for (int k = 0; k < static_cast<int>(next.size()); ++k) {
            const bool nearer = at(k - 1), self = at(k), farther = at(k + 1);
            next[static_cast<std::size_t>(k)] =
                leftSide ? NextLive(farther, self, nearer) : NextLive(nearer, self, farther);
        }
        side.swap(next);
    };
    stepSide(open_.left, firstLive, true);
    stepSide(open_.right, lastLive, false);
    open_.background = NextLive(background, background, background);
    for (std::vector<std::uint8_t>* side : {&open_.left, &open_.right})
        while (!side->empty() && (side->back() != 0) == open_.background) side->pop_back();
}

void Automaton::SetEdges(Edges next) {
    if (next == edges) return;
    edges = next;
    open_ = OpenLine{};
}

void Automaton::RuleNumberFromFlags() { ruleNumber = static_cast<std::int16_t>(RuleFromFlags(ruleFlags)); }

void Automaton::FlagsFromRuleNumber() {
    const auto bits = static_cast<std::uint16_t>(ruleNumber);
    for (int k = 0; k < 8; ++k) ruleFlags[k] = (bits >> k) & 1;
}

}  // namespace brindle
