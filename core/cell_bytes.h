#pragma once

#include <cstdint>

#include "core/rule_kernels.h"

namespace brindle {

// The first `width` cells of a packed line (cell x in bit x % 64 of word
// x / 64) as bytes, one a cell: out[x] is 1 for a live cell, 0 for a dead
// one. At the widest level this processor runs, chosen once.
void UnpackCells(const std::uint64_t* words, int width, std::uint8_t* out);
// As UnpackCells, at a level this processor runs.
void UnpackCells(KernelLevel level, const std::uint64_t* words, int width, std::uint8_t* out);

}  // namespace brindle
