#include "core/automaton.h"

#include <algorithm>

#include "core/rule_facts.h"
#include "core/rule_kernels.h"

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
    openLine_.reset();
    sink.SetRange(0, 2 * cellsWide);
    SeedGrid();
}

void Automaton::ComputeNextGeneration(ProgressSink& sink, ColorValue* __restrict overwritten) {
    if (edges == Edges::Open) return ComputeOpen(sink, overwritten);
    const int source = WrapRow(generation);
    const int target = WrapRow(generation + 1);
    if (source != target) return ComputePacked(sink, overwritten);
    if (edges != Edges::Ring) return ComputeWithEdges(sink, overwritten);
    // With one row, source and target coincide and the row is rewritten in
    // place from left to right: column i sees the new value of column i - 1.
    for (int i = 0; i < cellsWide; ++i) {
        sink.SetPosition(i);
        const ColorValue next =
            NextState(Cell(WrapColumn(i - 1), source), Cell(i, source), Cell(WrapColumn(i + 1), source));
        if (overwritten != nullptr) overwritten[i] = Cell(i, target);
        SetCell(i, target, next);
    }
    ++generation;
}

// As the ring's step, but the neighbours beyond the ends are the edges'
// cells, read before any cell of the row is written.
void Automaton::ComputeWithEdges(ProgressSink& sink, ColorValue* __restrict overwritten) {
    const int source = WrapRow(generation);
    const int target = WrapRow(generation + 1);
    const int last = cellsWide - 1;
    const bool firstLive = Cell(0, source) == LiveColor;
    const bool lastLive = Cell(last, source) == LiveColor;
    bool before = edges == Edges::Live, after = edges == Edges::Live;
    if (edges == Edges::Mirror) {
        before = firstLive;
        after = lastLive;
    }
    const ColorValue beforeColor = before ? LiveColor : DeadColor;
    const ColorValue afterColor = after ? LiveColor : DeadColor;
    for (int i = 0; i <= last; ++i) {
        sink.SetPosition(i);
        const ColorValue left = i == 0 ? beforeColor : Cell(i - 1, source);
        const ColorValue right = i == last ? afterColor : Cell(i + 1, source);
        const ColorValue next = NextState(left, Cell(i, source), right);
        if (overwritten != nullptr) overwritten[i] = Cell(i, target);
        SetCell(i, target, next);
    }
    ++generation;
}

// The same next states as the cell-by-cell steps, which are left for a
// grid of one row, rewritten in place. Each word's bits gather in a
// register (a bit at a time into memory would make every cell wait for
// the one before), and the colours are written without a branch: the
// cells of a row are as good as random to the processor's predictor.
void Automaton::ComputePacked(ProgressSink& sink, ColorValue* __restrict overwritten) {
    const int source = WrapRow(generation);
    const int target = WrapRow(generation + 1);
    const std::size_t stride = static_cast<std::size_t>(gridRows_);
    const std::size_t words = (static_cast<std::size_t>(cellsWide) + 63) / 64;
    packed_.resize(words);
    stepped_.resize(words);
    const ColorValue* from = cells.data() + Index(0, source);
    for (std::size_t w = 0; w < words; ++w) {
        const int count = std::min(64, cellsWide - static_cast<int>(64 * w));
        const ColorValue* column = from + 64 * w * stride;
        std::uint64_t bits = 0;
        for (int b = 0; b < count; ++b)
            bits |= std::uint64_t{column[static_cast<std::size_t>(b) * stride] == LiveColor} << b;
        packed_[w] = bits;
    }
    const std::uint64_t first = packed_[0] & 1;
    const std::uint64_t last = PackedCell(packed_, cellsWide - 1) ? 1 : 0;
    std::uint64_t before = edges == Edges::Live ? 1 : 0, after = before;
    if (edges == Edges::Ring) {
        before = last;
        after = first;
    } else if (edges == Edges::Mirror) {
        before = first;
        after = last;
    }
    StepPackedLine(RuleFromFlags(ruleFlags), packed_.data(), stepped_.data(), cellsWide, before, after);
    constexpr ColorValue Flip = LiveColor ^ DeadColor;
    ColorValue* to = cells.data() + Index(0, target);
    for (std::size_t w = 0; w < words; ++w) {
        const int count = std::min(64, cellsWide - static_cast<int>(64 * w));
        std::uint64_t bits = stepped_[w];
        for (int b = 0; b < count; ++b, bits >>= 1) {
            const int x = static_cast<int>(64 * w) + b;
            sink.SetPosition(x);
            ColorValue& cell = to[static_cast<std::size_t>(x) * stride];
            if (overwritten != nullptr) overwritten[x] = cell;
            cell = DeadColor ^ (Flip & (ColorValue{0} - static_cast<ColorValue>(bits & 1)));
        }
    }
    ++generation;
}

// The line outside keeps its own cells; the row's are taken from the grid
// at each step, painted cells included (any colour but LiveColor is dead).
void Automaton::ComputeOpen(ProgressSink& sink, ColorValue* __restrict overwritten) {
    const int source = WrapRow(generation);
    const int target = WrapRow(generation + 1);
    if (!openLine_ || openLine_->Width() != cellsWide) openLine_.emplace(cellsWide, Edges::Open);
    for (int x = 0; x < cellsWide; ++x) openLine_->SetCell(x, Cell(x, source) == LiveColor);
    openLine_->Step(RuleFromFlags(ruleFlags));
    for (int i = 0; i < cellsWide; ++i) {
        sink.SetPosition(i);
        if (overwritten != nullptr) overwritten[i] = Cell(i, target);
        SetCell(i, target, openLine_->Cell(i) ? LiveColor : DeadColor);
    }
    ++generation;
}

void Automaton::SetEdges(Edges next) {
    if (next == edges) return;
    edges = next;
    openLine_.reset();
}

void Automaton::RuleNumberFromFlags() { ruleNumber = static_cast<std::int16_t>(RuleFromFlags(ruleFlags)); }

void Automaton::FlagsFromRuleNumber() {
    const auto bits = static_cast<std::uint16_t>(ruleNumber);
    for (int k = 0; k < 8; ++k) ruleFlags[k] = (bits >> k) & 1;
}

BitRing Automaton::PackedRow() const {
    BitRing line =
        edges == Edges::Open && openLine_ && openLine_->Width() == cellsWide ? *openLine_ : BitRing(cellsWide, edges);
    const int row = CurrentRow();
    for (int x = 0; x < cellsWide; ++x) line.SetCell(x, Cell(x, row) == LiveColor);
    return line;
}

void Automaton::TakePackedRow(const BitRing& line, std::int64_t at) {
    generation = at;
    const int row = CurrentRow();
    for (int x = 0; x < cellsWide; ++x) SetCell(x, row, line.Cell(x) ? LiveColor : DeadColor);
    if (edges == Edges::Open) openLine_ = line;
}

}  // namespace brindle
