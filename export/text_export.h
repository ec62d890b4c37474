#pragma once

#include "core/automaton.h"
#include "export/region_spec.h"

namespace brindle {

// Writes the grid's cells as text: one line per grid row r from region.y to
// region.height, each with one character per column c from region.x to
// region.x + region.width, both ranges inclusive and read as unsigned 32-bit
// numbers (so y = 0, height = -1 reaches the last row). A character is "1"
// for a cell other than DeadColor, else "0"; each line ends in CR LF. Rows
// and columns beyond the grid's capacity are not written; with y above
// height the file is empty.
//
// The file is written whole or not at all (WriteWholeFile, FileKind::Batch);
// a failure throws FileError(cause, region.fileName).
void ExportRegionText(const Automaton& automaton, const RegionSpec& region);

}  // namespace brindle
