#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/bit_ring.h"
#include "core/color.h"
#include "core/edges.h"
#include "core/first_row.h"
#include "core/progress_sink.h"
#include "core/rule_facts.h"

namespace brindle {

// The grid holds at least this many columns and rows (the start-up window's
// capacity), and more when the ring or its history is larger.
inline constexpr int MinGridColumns = 380;
inline constexpr int MinGridRows = 310;

inline constexpr int SeedRow = 0;

// One elementary cellular automaton: a ring of cellsWide cells whose last
// cellsHigh generations are kept as the rows of a circular history.
// Generation g lives in row g mod cellsHigh.
//
// Not thread-safe: the owner serialises every call.
class Automaton {
public:
    Automaton() { SetSize(1, 1); }

    // Sets the ring size and the history length, at least one cell each.
    // The grid is made large enough for them and one column more (where a
    // paint beside the ring may land); when it has to grow, its cells start
    // dead.
    void SetSize(int wide, int high);

    // The grid's size. Cell (x, y) is element x * GridRows() + y of the
    // colours (Colours()): column after column, so one cell of the ring
    // keeps its history together.
    int GridColumns() const { return gridColumns_; }
    int GridRows() const { return gridRows_; }
    // The state of one cell. Callers keep x and y within the grid.
    ColorValue Cell(int x, int y) const {
        if (x < cellsWide && !coloured_[static_cast<std::size_t>(y)])
            return PackedCell(RowWords(y), x) ? LiveColor : DeadColor;
        return cells_[Index(x, y)];
    }
    void SetCell(int x, int y, ColorValue value);
    bool InGrid(std::int64_t x, std::int64_t y) const { return x >= 0 && x < gridColumns_ && y >= 0 && y < gridRows_; }

    // Each row's ring cells are kept packed, a cell live when it is
    // LiveColor: steps read and write only these. A row's colours are kept
    // as well only once a cell of it is given another colour than live or
    // dead (a paint): until then its colours are its cells'.
    // Row y's ring cells, cell x in bit x % 64 of word x / 64, the bits
    // past the last cell 0.
    const std::uint64_t* RowWords(int y) const {
        return rows_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_);
    }
    int WordsPerRow() const { return wordsPerRow_; }
    // Whether row y holds colours other than live and dead, which its
    // packed cells do not say (the grid's colours, column after column).
    bool RowColoured(int y) const { return coloured_[static_cast<std::size_t>(y)] != 0; }
    const ColorValue* GridColours() const { return cells_.data(); }
    // Every cell's colour, column after column.
    std::vector<ColorValue> Colours() const;
    // Row y's ring cells from packed words (live and dead only).
    void SetRow(int y, const std::uint64_t* words);

    // A row's ring cells as they were, to be put back exactly: packed, and
    // with their colours when the row had other colours.
    struct KeptRow {
        std::vector<std::uint64_t> words;
        std::vector<ColorValue> colours;  // empty when the row had none
    };
    void KeepRow(int y, KeptRow& into) const;
    void RestoreRow(int y, const KeptRow& kept);

    // LiveColor when the flag of the pattern (left, centre, right) is on.
    // Only LiveColor counts as live; every other colour is dead.
    ColorValue NextState(ColorValue left, ColorValue centre, ColorValue right) const;

    // The ring column (grid row) that x (y) stands for; x >= -cellsWide.
    int WrapColumn(std::int64_t x) const { return Wrap(x, cellsWide); }
    int WrapRow(std::int64_t y) const { return Wrap(y, cellsHigh); }

    // The whole grid dead, then the first row as firstRow says: by default
    // the seed cell (seedColumn, 0) live.
    void SeedGrid();
    // generation 0, the progress range 0..2W, then SeedGrid.
    void ResetGrid(ProgressSink& sink);
    // Writes row (generation + 1) mod H from row generation mod H, then
    // advances generation; the progress ends at the ring's last column.
    // Beyond the ring's ends a step reads what `edges` says. With
    // `overwritten`, the ring's cells the step overwrites are kept there.
    void ComputeNextGeneration(ProgressSink& sink, KeptRow* overwritten = nullptr);
    // The rule the last step used, as its flags then made it (-1 before
    // the first step).
    int StepRule() const { return stepRule_; }

    // The rule the next step uses (0..255, bit k the next state of the
    // pattern k = 4 * left + 2 * centre + right); any integer is wrapped to
    // its low eight bits.
    int Rule() const { return rule_; }
    void SetRule(int rule) { rule_ = WrappedRule(rule); }
    // What steps read beyond the ring's ends. Other edges from the next step
    // on; open edges then start from a line that is dead outside the ring.
    Edges EdgesKind() const { return edges_; }
    void SetEdges(Edges next);

    // The row of the current generation, remembered from the last call (a
    // division at every call adds up over a step's several).
    int CurrentRow() const {
        if (generation != rowGeneration_) {
            rowGeneration_ = generation;
            currentRow_ = WrapRow(generation);
        }
        return currentRow_;
    }
    // The row the next step writes.
    int NextRow() const {
        const int row = CurrentRow() + 1;
        return row == cellsHigh ? 0 : row;
    }

    // Open edges: the unbounded line as the last step left it, none before
    // the first open step; restored exactly when a step is undone.
    const std::optional<BitRing>& OpenLine() const { return openLine_; }
    void RestoreOpenLine(std::optional<BitRing> line) { openLine_ = std::move(line); }
    // The steps of outside the open line deferred that its next step makes
    // (with `any`, whenever they are made), and up to `steps` of them made
    // now (BitRing::OutsideStepsOwed, MakeOutsideSteps).
    std::int64_t OpenLineOutsideOwed(bool any) const {
        return openLine_ && (any || openLine_->MakesOutsideAtNextStep()) ? openLine_->OutsideStepsOwed() : 0;
    }
    void MakeOpenLineOutside(std::int64_t steps) {
        if (openLine_) openLine_->MakeOutsideSteps(steps);
    }

    // The current row packed, live cells as live and every other colour
    // dead, with the edges and, for open edges, the line outside as it is:
    // a packed line that steps on as this automaton would.
    BitRing PackedRow() const;
    // The packed line's row as generation `at`, in its row of the grid;
    // open edges go on from the line outside it.
    void TakePackedRow(const BitRing& line, std::int64_t at);

    FirstRow firstRow;
    // Where the single cell of a reset sits: 190 unless the owner moves it.
    int seedColumn = SeedColumn;
    std::uint16_t cellsWide = 1;
    std::uint16_t cellsHigh = 1;
    // 64 bits so that a long continuous run never overflows.
    std::int64_t generation = 0;

private:
    // Open edges: the unbounded line the ring lies in, packed as the bit
    // ring packs it; made from the current row at the first open step.
    std::optional<BitRing> openLine_;
    // The colours, column after column; a row's ring cells only where
    // coloured_ says so.
    std::vector<ColorValue> cells_;
    // Each grid row's ring cells packed, wordsPerRow_ words a row.
    std::vector<std::uint64_t> rows_;
    std::vector<std::uint8_t> coloured_;
    int wordsPerRow_ = 1;

    std::uint64_t* MutableRowWords(int y) {
        return rows_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(wordsPerRow_);
    }
    // Row y's colours written out from its packed cells, so that a cell of
    // it can take another colour.
    void ColourRow(int y);
    // The packed rows made again from the colours, every row coloured.
    void PackColours();
    // With one row, the row rewritten in place from left to right: cell i
    // sees the new value of cell i - 1.
    void ComputeInPlace();
    void ComputePacked(int rule);
    void ComputeOpen(int rule);

    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(gridRows_) + static_cast<std::size_t>(y);
    }
    int stepRule_ = -1;
    int rule_ = 0;
    Edges edges_ = Edges::Ring;
    mutable std::int64_t rowGeneration_ = -1;
    mutable int currentRow_ = 0;
    int gridColumns_ = 0;
    int gridRows_ = 0;
    static int Wrap(std::int64_t v, int size) {
        if (v < 0) v += size;
        return static_cast<int>(v < size ? v : v % size);
    }
};

}  // namespace brindle
