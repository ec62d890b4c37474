#pragma once

#include <array>
#include <cstdint>

#include "core/color.h"
#include "core/first_row.h"
#include "core/progress_sink.h"

namespace brindle {

// The grid's capacity. Cell (x, y) is element x * GridRows + y: column after
// column, so one cell of the ring keeps its whole history together.
inline constexpr int GridColumns = 380;
inline constexpr int GridRows = 310;
using CellGrid = std::array<ColorValue, GridColumns * GridRows>;

inline constexpr int SeedColumn = 190;
inline constexpr int SeedRow = 0;

// One elementary cellular automaton: a ring of cellsWide cells whose last
// cellsHigh generations are kept as the rows of a circular history.
// Generation g lives in row g mod cellsHigh.
//
// Not thread-safe: the owner serialises every call.
class Automaton {
public:
    // Sets the ring size and the history length, limited to the grid's
    // capacity and to at least one cell, so no operation can leave the grid.
    void SetSize(int wide, int high);

    // The state of one cell. Callers keep x and y within the capacity.
    ColorValue Cell(int x, int y) const { return cells[Index(x, y)]; }
    void SetCell(int x, int y, ColorValue value) { cells[Index(x, y)] = value; }
    static constexpr bool InGrid(std::int64_t x, std::int64_t y) {
        return x >= 0 && x < GridColumns && y >= 0 && y < GridRows;
    }

    // LiveColor when the flag of the pattern (left, centre, right) is on.
    // Only LiveColor counts as live; every other colour is dead.
    ColorValue NextState(ColorValue left, ColorValue centre, ColorValue right) const;

    // The ring column (grid row) that x (y) stands for; x >= -cellsWide.
    int WrapColumn(std::int64_t x) const { return Wrap(x, cellsWide); }
    int WrapRow(std::int64_t y) const { return Wrap(y, cellsHigh); }

    // The whole grid dead, then the first row as firstRow says: by default
    // the seed cell (190, 0) live.
    void SeedGrid();
    // generation 0, the progress range 0..2W, then SeedGrid.
    void ResetGrid(ProgressSink& sink);
    // Writes row (generation + 1) mod H from row generation mod H, reporting
    // the column being computed, then advances generation.
    void ComputeNextGeneration(ProgressSink& sink);

    void RuleNumberFromFlags();
    // Bits 0..7 of ruleNumber: 300 gives rule 44, -1 rule 255.
    void FlagsFromRuleNumber();

    // The row of the current generation.
    int CurrentRow() const { return WrapRow(generation); }

    FirstRow firstRow;
    std::array<std::int32_t, 8> ruleFlags{};
    std::int16_t ruleNumber = 0;
    CellGrid cells{};
    std::uint16_t cellsWide = 1;
    std::uint16_t cellsHigh = 1;
    // 64 bits so that a long continuous run never overflows.
    std::int64_t generation = 0;

private:
    static constexpr int Index(int x, int y) { return x * GridRows + y; }
    static int Wrap(std::int64_t v, int size) {
        if (v < 0) v += size;
        return static_cast<int>(v < size ? v : v % size);
    }
};

}  // namespace brindle
