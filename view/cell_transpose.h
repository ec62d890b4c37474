#pragma once

#include <vector>

#include "core/color.h"

namespace brindle {

// A block of the grid, which is stored column after column, and the place in
// the surface, stored row after row, where it is shown one pixel a cell.
struct CellBlock {
    const ColorValue* cells;  // cell (0, 0) of the block
    int cellStride;           // elements from one grid column to the next
    ColorValue* pixels;       // pixel (0, 0) of the block
    int pixelStride;          // elements from one surface row to the next
    int columns;
    int rows;
    // In rows 0 .. maskedRows - 1 a DeadColor cell shows as MaskColor.
    int maskedRows;
};

// The ways of copying a block, from the plainest to the widest registers.
enum class TransposeKernel { Scalar, Sse2, Avx2, Avx512 };
// How a kernel writes the surface: through the cache, or streaming past it
// (where a block's rows are aligned for it; the plain loop never streams).
enum class Stores { Cached, Streaming };
struct TransposeChoice {
    TransposeKernel kernel;
    Stores stores;
};

bool KernelRuns(TransposeKernel kernel);
// Every kernel this processor runs, with each way of storing.
std::vector<TransposeChoice> RunnableChoices();

// Pixel (i, j) of the block shows cell (i, j), masked as the block says.
void TransposeCells(const CellBlock& block, TransposeChoice choice);
// As the choice that measured fastest here for blocks of this one's size
// (fitting the cache or not): the first such block is copied by every
// runnable choice a few times, the fastest kept for the rest. Every choice
// writes the same pixels.
void TransposeCells(const CellBlock& block);

}  // namespace brindle
