/*
 * Builds the header and the lines of the measures table as text, with std::to_chars writing the
 * numbers.
 */
#include "export/measure_csv.h"

#include <charconv>

namespace brindle {

namespace {

template <class Number>
void AppendWhole(std::string& text, Number value) {
    // A 64-bit integer takes at most 20 characters, sign included.
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void AppendFixed6(std::string& text, double value) {
    // Sign, point and six decimals leave 40 places for the digits before the point.
    char digits[48];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6).ptr);
}

}  // namespace

std::string MeasureCsvHeader(bool difference, bool wholeLine) {
    std::string header = "generation,live,density,entropy";
    if (difference) header += ",difference";
    if (wholeLine) header += ",line_live,line_left,line_right";
    return header + "\n";
}

// difference and line must agree with the flags given to MeasureCsvHeader, or the fields no longer
// stand under their names.
void AppendMeasureCsvLine(std::string& text, const MeasurePoint& point, bool difference, const WholeLine* line) {
    AppendWhole(text, point.generation);
    text += ',';
    AppendWhole(text, point.live);
    text += ',';
    AppendFixed6(text, point.density);
    text += ',';
    AppendFixed6(text, point.entropy);
    if (difference) {
        text += ',';
        // The comma is already written, so a missing difference leaves an empty field.
        if (point.difference) AppendWhole(text, *point.difference);
    }
    if (line) {
        text += ',';
        AppendWhole(text, line->live);
        text += ',';
        AppendWhole(text, line->left);
        text += ',';
        AppendWhole(text, line->right);
    }
    text += '\n';
}

}  // namespace brindle
