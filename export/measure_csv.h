#pragma once

#include <string>
#include <string_view>

#include "core/measures.h"

namespace brindle {

// A run's measures as a table of comma-separated values, the same from
// brindle-measure and from the window's "Export...": the header
// "generation,live,density,entropy", with ",difference" when a column is
// flipped, then a line a generation, density and entropy with six digits
// after the point whatever the locale, every line ending in "\n".
std::string_view MeasureCsvHeader(bool difference);
// One generation's line; with the difference column, the point's
// difference, or an empty field when it has none.
void AppendMeasureCsvLine(std::string& text, const MeasurePoint& point, bool difference);

}  // namespace brindle
