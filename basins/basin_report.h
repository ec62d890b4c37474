#pragma once

#include <cstddef>
#include <cstdio>

#include "core/basin_field.h"
#include "core/predecessors.h"

namespace brindle {

// The basin field as a table for people: a heading, a line a kind of
// basin, the totals. Write errors are left on the stream.
void WriteBasinTable(std::FILE* out, const BasinField& field);

// Every basin on its own line under "period,size,height,gardens", largest
// first.
void WriteBasinCsv(std::FILE* out, const BasinField& field);

// "predecessors N" or "Garden of Eden", then up to `limit` of them, one a
// line of 0 and 1.
void WritePredecessors(std::FILE* out, const Predecessors& predecessors, std::size_t limit);

}  // namespace brindle
