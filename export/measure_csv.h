#pragma once

#include <string>
#include <string_view>

#include "core/line_measures.h"
#include "core/measures.h"

namespace brindle {

// A run's measures as a table of comma-separated values, the same from
// brindle-measure and from the window's "Export...": the header
// "generation,live,density,entropy", with ",difference" when a column is
// flipped, then a line a generation, density and entropy with six digits
// after the point whatever the locale, every line ending in "\n".
// With `wholeLine`, the columns line_live,line_left,line_right after them.
std::string MeasureCsvHeader(bool difference, bool wholeLine = false);
// One generation's line; with the difference column, the point's
// difference, or an empty field when it has none; with a whole line's
// measures, those columns.
void AppendMeasureCsvLine(std::string& text, const MeasurePoint& point, bool difference,
                          const WholeLine* line = nullptr);

}  // namespace brindle
