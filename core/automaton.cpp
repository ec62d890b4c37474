/*
 * Keeps a ring of cells with its recent generations in a grid and steps it by an elementary rule.
 * A ring cell has two stores: packed bits in rows_, which steps work on, and a colour in cells_,
 * which counts only while coloured_ marks its row. Whatever writes a row has to keep that mark
 * right, or readers take stale colours. A step goes from CurrentRow to NextRow in one of three
 * ways: through the unbounded open line, in place when the history is a single row, or by the
 * packed kernel from one row to another.
 */
#include "core/automaton.h"

#include <algorithm>

#include "core/rule_facts.h"
#include "core/rule_kernels.h"

namespace brindle {

// The colours are the cells' truth across a resize: every row is written
// out first and packed again after, as wide as the ring now is.
void Automaton::SetSize(int wide, int high) {
    const auto newWide = static_cast<std::uint16_t>(std::clamp(wide, 1, 0xFFFF));
    const auto newHigh = static_cast<std::uint16_t>(std::clamp(high, 1, 0xFFFF));
    // One column more than the ring, so a ring of 500 cells gets 501 columns while one of 100
    // stays at MinGridColumns.
    const int columns = std::max(MinGridColumns, int{newWide} + 1);
    const int rows = std::max(MinGridRows, int{newHigh});
    if (newWide == cellsWide && newHigh == cellsHigh && columns == gridColumns_ && rows == gridRows_) return;
    if (columns == gridColumns_ && rows == gridRows_) {
        // Has to run before cellsWide changes: Colours reads the packed rows at the old width. The
        // grid keeps its shape here, so each colour keeps its index.
        cells_ = Colours();
    } else {
        gridColumns_ = columns;
        gridRows_ = rows;
        cells_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), DeadColor);
    }
    cellsWide = newWide;
    cellsHigh = newHigh;
    // The remembered row was taken modulo the old cellsHigh, so CurrentRow must work it out again.
    rowGeneration_ = -1;
    PackColours();
}

void Automaton::PackColours() {
    wordsPerRow_ = (cellsWide + 63) / 64;
    rows_.assign(static_cast<std::size_t>(gridRows_) * static_cast<std::size_t>(wordsPerRow_), 0);
    // Every row is marked coloured because cells_ holds the full truth at this point, paints
    // included.
    coloured_.assign(static_cast<std::size_t>(gridRows_), 1);
    for (int x = 0; x < cellsWide; ++x)
        for (int y = 0; y < gridRows_; ++y)
            if (cells_[Index(x, y)] == LiveColor) MutableRowWords(y)[x / 64] |= std::uint64_t{1} << (x % 64);
}

std::vector<ColorValue> Automaton::Colours() const {
    std::vector<ColorValue> colours = cells_;
    for (int y = 0; y < gridRows_; ++y) {
        // An uncoloured row's entries in cells_ may be stale, so its ring cells are taken from the
        // packed bits instead.
        if (RowColoured(y)) continue;
        for (int x = 0; x < cellsWide; ++x) colours[Index(x, y)] = PackedCell(RowWords(y), x) ? LiveColor : DeadColor;
    }
    return colours;
}

void Automaton::ColourRow(int y) {
    if (RowColoured(y)) return;
    const std::uint64_t* words = RowWords(y);
    for (int x = 0; x < cellsWide; ++x) cells_[Index(x, y)] = PackedCell(words, x) ? LiveColor : DeadColor;
    coloured_[static_cast<std::size_t>(y)] = 1;
}

void Automaton::SetCell(int x, int y, ColorValue value) {
    if (x < cellsWide) {
        // The row's other cells must be written out before it counts as coloured, since from then
        // on Cell reads the whole row from cells_.
        if (value != LiveColor && value != DeadColor) ColourRow(y);
        SetPackedCell(MutableRowWords(y), x, value == LiveColor);
        // In an uncoloured row the packed bit is enough, and cells_ is left stale. Columns beyond
        // the ring have no bit and go straight to cells_.
        if (!RowColoured(y)) return;
    }
    cells_[Index(x, y)] = value;
}

void Automaton::SetRow(int y, const std::uint64_t* words) {
    std::copy_n(words, wordsPerRow_, MutableRowWords(y));
    // Keeps the bits past the last cell 0: with 70 cells the tail is 6 and the last word is masked
    // with 0x3F. A tail of 0 means a full word, which this mask would wipe.
    if (const int tail = cellsWide % 64) MutableRowWords(y)[wordsPerRow_ - 1] &= (std::uint64_t{1} << tail) - 1;
    coloured_[static_cast<std::size_t>(y)] = 0;
}

void Automaton::KeepRow(int y, KeptRow& into) const {
    into.words.assign(RowWords(y), RowWords(y) + wordsPerRow_);
    into.colours.clear();
    if (!RowColoured(y)) return;
    into.colours.resize(cellsWide);
    for (int x = 0; x < cellsWide; ++x) into.colours[static_cast<std::size_t>(x)] = cells_[Index(x, y)];
}

void Automaton::RestoreRow(int y, const KeptRow& kept) {
    // SetRow copies wordsPerRow_ words, so a row kept with another word count is ignored rather
    // than read past its end.
    if (kept.words.size() != static_cast<std::size_t>(wordsPerRow_)) return;
    SetRow(y, kept.words.data());
    // SetRow has just marked the row uncoloured, so without fitting colours it stays live and dead
    // only.
    if (kept.colours.size() != static_cast<std::size_t>(cellsWide)) return;
    for (int x = 0; x < cellsWide; ++x) cells_[Index(x, y)] = kept.colours[static_cast<std::size_t>(x)];
    coloured_[static_cast<std::size_t>(y)] = 1;
}

ColorValue Automaton::NextState(ColorValue left, ColorValue centre, ColorValue right) const {
    // For live, live, dead the pattern is 4 + 2 + 0 = 6; rule 110 has bit 6 set, so the next state
    // is live.
    const int pattern = 4 * (left == LiveColor) + 2 * (centre == LiveColor) + (right == LiveColor);
    return ((rule_ >> pattern) & 1) != 0 ? LiveColor : DeadColor;
}

// Columns beyond the ring are only ever painted: dead again. The ring's
// are its rows' packed cells.
void Automaton::SeedGrid() {
    // The colours lie column after column, so everything from the first cell of column cellsWide
    // on is outside the ring.
    std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(Index(cellsWide, 0)), cells_.end(), DeadColor);
    std::fill(rows_.begin(), rows_.end(), 0);
    std::fill(coloured_.begin(), coloured_.end(), 0);
    if (firstRow.mode == FirstRow::Mode::SingleCell) {
        // The seed column can lie outside the grid, and then the first row stays dead.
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

void Automaton::ComputeNextGeneration(ProgressSink& sink, KeptRow* overwritten) {
    const int target = NextRow();
    // Kept before any stepping, since the step writes over this row; with one row it is the
    // current row itself.
    if (overwritten != nullptr) KeepRow(target, *overwritten);
    stepRule_ = rule_;
    // Open edges come first: the open line has storage of its own, so even a single-row history
    // needs no in-place step.
    if (edges_ == Edges::Open)
        ComputeOpen(stepRule_);
    else if (CurrentRow() == target)
        ComputeInPlace();
    else
        ComputePacked(stepRule_);
    coloured_[static_cast<std::size_t>(target)] = 0;
    sink.SetPosition(cellsWide - 1);
    // Advanced only after the step, because the Compute methods find their rows through CurrentRow
    // and NextRow, which depend on generation.
    ++generation;
    rowGeneration_ = generation;
    currentRow_ = target;
}

// Each cell reads its left neighbour's new state and its right one's old;
// beyond the ends a ring reads the cells as they are when it gets there
// (the last cell reads the first one's new state), other edges the cells
// beyond as they were before the step.
void Automaton::ComputeInPlace() {
    std::uint64_t* row = MutableRowWords(CurrentRow());
    const int last = cellsWide - 1;
    const auto cell = [&](int x) { return PackedCell(row, x); };
    // Taken before the loop, while both end cells still hold their old values.
    const CellsBeyond beyond = CellsBeyondEnds(edges_, cell(0), cell(last));
    bool left = beyond.left;
    for (int i = 0; i <= last; ++i) {
        const bool centre = cell(i);
        const bool right = i < last ? cell(i + 1) : (edges_ == Edges::Ring ? cell(0) : beyond.right);
        const bool next = ((rule_ >> (4 * left + 2 * centre + right)) & 1) != 0;
        SetPackedCell(row, i, next);
        left = next;
    }
}

// The packed row stepped 64 cells a word by the rule's kernel.
void Automaton::ComputePacked(int rule) {
    const std::uint64_t* from = RowWords(CurrentRow());
    const CellsBeyond beyond = CellsBeyondEnds(edges_, PackedCell(from, 0), PackedCell(from, cellsWide - 1));
    StepPackedLine(rule, from, MutableRowWords(NextRow()), cellsWide, beyond.left, beyond.right);
}

// The line outside keeps its own cells; the row's are taken from the grid
// at each step, painted cells included (any colour but LiveColor is dead).
void Automaton::ComputeOpen(int rule) {
    // The line is made afresh, dead outside the row, when there is none yet or the ring's width
    // has changed; otherwise its outside carries on from the last step.
    if (!openLine_ || openLine_->Width() != cellsWide) openLine_.emplace(cellsWide, Edges::Open);
    openLine_->SetRowWords(RowWords(CurrentRow()));
    openLine_->Step(rule);
    SetRow(NextRow(), openLine_->Words().data());
}

void Automaton::SetEdges(Edges next) {
    if (next == edges_) return;
    edges_ = next;
    openLine_.reset();
}

BitRing Automaton::PackedRow() const {
    const std::uint64_t* words = RowWords(CurrentRow());
    if (edges_ == Edges::Open) {
        // Works on a copy, so stepping the returned line leaves this automaton's own outside as it
        // was.
        BitRing line = openLine_ && openLine_->Width() == cellsWide ? *openLine_ : BitRing(cellsWide, edges_);
        line.SetRowWords(words);
        return line;
    }
    BitRing line(cellsWide, edges_);
    line.SetWords(std::vector<std::uint64_t>(words, words + wordsPerRow_));
    return line;
}

void Automaton::TakePackedRow(const BitRing& line, std::int64_t at) {
    // Set first, so that CurrentRow gives the row belonging to generation `at`. The line must be
    // as wide as the ring, as SetRow reads wordsPerRow_ words from it.
    generation = at;
    const int row = CurrentRow();
    SetRow(row, line.Words().data());
    if (edges_ == Edges::Open) openLine_ = line;
}

}  // namespace brindle
