#pragma once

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

bool KernelRuns(TransposeKernel kernel);
// The widest kernel this processor runs.
TransposeKernel FastestTransposeKernel();

// Pixel (i, j) of the block shows cell (i, j), masked as the block says.
void TransposeCells(const CellBlock& block, TransposeKernel kernel = FastestTransposeKernel());

}  // namespace brindle
