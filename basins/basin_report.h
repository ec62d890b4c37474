#pragma once

#include <cstddef>
#include <cstdio>

#include "core/attractor_jumps.h"
#include "core/basin_field.h"
#include "core/predecessors.h"
#include "core/state_space.h"

namespace brindle {

// The basin field as a table for people: a heading, a line a kind of
// basin, the totals. Write errors are left on the stream.
void WriteBasinTable(std::FILE* out, const BasinField& field);

// Every basin on its own line under "period,size,height,gardens", largest
// first.
void WriteBasinCsv(std::FILE* out, const BasinField& field);

// The basin field with every kind's shape, as a table for people: the
// field's heading, a line a kind of basin, the field's totals.
void WriteBasinStatsTable(std::FILE* out, const BasinStats& stats);

// A line a kind of basin, largest first, under BasinStatsCsvHeader.
void WriteBasinStatsCsv(std::FILE* out, const BasinStats& stats);
extern const char* const BasinStatsCsvHeader;

// Every kind's jumps under BasinJumpsCsvHeader: a line a pair of kinds a
// flip joins, each kind by its attractor, in the field's order.
void WriteAttractorJumpsCsv(std::FILE* out, AttractorJumps& jumps);
extern const char* const BasinJumpsCsvHeader;

// "predecessors N" or "Garden of Eden", then up to `limit` of them, one a
// line of 0 and 1.
void WritePredecessors(std::FILE* out, const Predecessors& predecessors, std::size_t limit);

}  // namespace brindle
