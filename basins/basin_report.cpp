/*
 * Turns computed basin fields, statistics, attractor jumps and predecessors into text on a stdio
 * stream, as aligned tables for people or as CSV. The two tables go over the kinds twice, first to
 * measure the columns and then to write, and share one heading and one totals line. Rows of cells
 * are held as bits, with bit x standing for the cell x places from the left, and are spelled out
 * as 0 and 1. Apart from the predecessor listing, which looks at the result of each listed line,
 * the writers ignore write results, so the caller has to test the stream when they are done.
 */
#include "basins/basin_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

namespace brindle {
namespace {

// Only a count of exactly 1 takes the singular, so 0 gives "0 cells" and 1 gives "1 cell".
std::string Plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Starts at 1 so that 0 counts as one digit; 1234 is divided three times (123, 12, 1) and gives 4.
// It has to agree with what AppendNumber writes, or the columns of the basin table would not line
// up.
int DigitCount(std::uint64_t value) {
    int digits = 1;
    for (; value >= 10; value /= 10) ++digits;
    return digits;
}

// Appends value in decimal, after spaces up to `width` characters.
void AppendNumber(std::string& text, std::uint64_t value, int width = 0) {
    // The largest 64-bit value, 18446744073709551615, has exactly 20 digits, so the buffer cannot
    // overflow.
    char digits[20];
    int count = 0;
    do {
        // The remainders come out last digit first, so 507 is stored as 7, 0, 5 and copied out
        // backwards below. Testing after the first pass makes 0 come out as "0" and not as
        // nothing.
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    // A number wider than `width` is written whole; the test also keeps the subtraction from going
    // negative before it becomes an unsigned length.
    if (width > count) text.append(static_cast<std::size_t>(width - count), ' ');
    while (count > 0) text += digits[--count];
}

std::string EdgesPhrase(Edges edges, int width) {
    const std::string cells = Plural(static_cast<std::uint64_t>(width), "cell", "cells");
    switch (edges) {
        case Edges::Ring:
            return "a ring of " + cells;
        case Edges::Dead:
            return "a row of " + cells + " between dead cells";
        case Edges::Live:
            return "a row of " + cells + " between live cells";
        // Any edges not named above are worded as mirrors, which holds because
        // ParseBasinsArguments refuses Edges::Open. A new kind of edges needs a case of its own
        // here.
        default:
            return "a row of " + cells + " between mirrors";
    }
}

// The shortest decimal that reads back as the same double.
std::string Exact(double value) {
    // The shortest form of a double takes at most 24 characters, as in -1.7976931348623157e+308,
    // so to_chars has room; it writes no terminating zero, hence the end pointer.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string Rounded(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string CellsText(std::uint64_t row, int width) {
    // Bit 0 is the leftmost cell, the reverse of how a binary number is written: row 1 at width 4
    // gives "1000" and row 6 gives "0110".
    std::string cells(static_cast<std::size_t>(width), '0');
    for (int x = 0; x < width; ++x)
        if ((row >> x) & 1) cells[static_cast<std::size_t>(x)] = '1';
    return cells;
}

void WriteHeading(std::FILE* out, const BasinField& field) {
    // The 64-bit one matters: at width 32 there are 4294967296 rows, more than a 32-bit shift
    // could hold.
    const std::uint64_t rows = std::uint64_t{1} << field.width;
    std::fprintf(out, "Rule %d on %s: %s in %s.\n", field.rule, EdgesPhrase(field.edges, field.width).c_str(),
                 Plural(rows, "row", "rows").c_str(), Plural(field.Basins(), "basin", "basins").c_str());
    if (field.edges == Edges::Ring) std::fputs("Basins that are rotations of each other share a line.\n", out);
    std::fputs("\n", out);
}

void WriteTotals(std::FILE* out, const BasinField& field) {
    // A kind's basin describes one basin, so its rows are multiplied by the kind's count: 3 basins
    // of period 2 put 6 rows on attractors. The height is a maximum and is not multiplied.
    std::uint64_t gardens = 0, cycleRows = 0, height = 0;
    for (const BasinKind& kind : field.kinds) {
        gardens += kind.count * kind.basin.gardens;
        cycleRows += kind.count * kind.basin.period;
        height = std::max(height, kind.basin.height);
    }
    std::fprintf(out, "\nTotal: %s, %s on attractors, %s, largest height %" PRIu64 ".\n",
                 Plural(field.Basins(), "basin", "basins").c_str(), Plural(cycleRows, "row", "rows").c_str(),
                 Plural(gardens, "Garden of Eden", "Gardens of Eden").c_str(), height);
}

// A kind's line of the statistics, each figure as text: exact for a CSV,
// rounded to six digits for people.
std::vector<std::string> StatsLine(const BasinStats& stats, std::size_t k, bool exact) {
    // The same k picks the kind and its shape, so stats.shapes must run parallel to
    // stats.field.kinds.
    const BasinKind& kind = stats.field.kinds[k];
    const Basin& basin = kind.basin;
    const BasinShape& shape = stats.shapes[k];
    const auto decimal = [&](double value) { return exact ? Exact(value) : Rounded(value); };
    // The order of these eleven values is the order of the table's heads and of
    // BasinStatsCsvHeader; a column added or moved here must change in both.
    return {std::to_string(kind.count),
            std::to_string(basin.period),
            std::to_string(basin.size),
            decimal(ShareOfRows(kind, stats.field.width)),
            decimal(GardenShare(basin)),
            std::to_string(shape.mostPredecessors),
            std::to_string(shape.trees),
            std::to_string(shape.largestTree),
            decimal(MeanHeight(basin, shape)),
            std::to_string(basin.height),
            CellsText(basin.attractor, stats.field.width)};
}

}  // namespace

// A const at namespace scope would be private to this file; the extern declaration in the header
// is what lets other files link to it.
const char* const BasinStatsCsvHeader =
    "basins,period,size,share,garden_share,most_predecessors,trees,largest_tree,mean_height,height,attractor";

void WriteBasinStatsTable(std::FILE* out, const BasinStats& stats) {
    WriteHeading(out, stats.field);
    const std::vector<std::string> heads{
        "basins", "period",       "size",        "share",  "garden share", "most predecessors",
        "trees",  "largest tree", "mean height", "height", "attractor"};
    // The kinds' lines are made twice, to measure the columns and to write
    // them, so that the table holds no more than a line beside the field.
    std::vector<std::size_t> widths(heads.size());
    // Starting from the heads keeps a column at least as wide as its title, even when the field
    // has no kinds.
    for (std::size_t c = 0; c < heads.size(); ++c) widths[c] = heads[c].size();
    for (std::size_t k = 0; k < stats.field.kinds.size(); ++k) {
        const auto line = StatsLine(stats, k, false);
        for (std::size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], line[c].size());
    }
    const auto write = [&](const std::vector<std::string>& line) {
        std::string text;
        for (std::size_t c = 0; c + 1 < line.size(); ++c) {
            // The subtraction is unsigned, so a text longer than its column would wrap to a huge
            // length. It cannot happen as long as both passes call StatsLine with the same
            // `exact`.
            text.append(widths[c] - line[c].size(), ' ');
            text += line[c];
            text += "  ";
        }
        // The attractor comes last and is not padded; its head is simply left-aligned above it.
        text += line.back();
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), out);
    };
    write(heads);
    for (std::size_t k = 0; k < stats.field.kinds.size(); ++k) write(StatsLine(stats, k, false));
    WriteTotals(out, stats.field);
}

void WriteBasinStatsCsv(std::FILE* out, const BasinStats& stats) {
    std::fprintf(out, "%s\n", BasinStatsCsvHeader);
    std::string text;
    for (std::size_t k = 0; k < stats.field.kinds.size(); ++k) {
        text.clear();
        for (const std::string& value : StatsLine(stats, k, true)) {
            text += value;
            text += ',';
        }
        // Replaces the comma after the last value, so the line needs no test for the last column.
        text.back() = '\n';
        std::fwrite(text.data(), 1, text.size(), out);
    }
}

const char* const BasinJumpsCsvHeader = "from,to,flips,fraction";

void WriteAttractorJumpsCsv(std::FILE* out, AttractorJumps& jumps) {
    std::fprintf(out, "%s\n", BasinJumpsCsvHeader);
    const BasinField& field = jumps.Field();
    std::string text;
    for (std::size_t from = 0; from < field.kinds.size(); ++from) {
        const std::string name = CellsText(field.kinds[from].basin.attractor, field.width);
        const auto flips = static_cast<double>(jumps.FlipsOf(from));
        for (const Jump& jump : jumps.From(from)) {
            text = name;
            text += ',';
            text += CellsText(field.kinds[jump.to].basin.attractor, field.width);
            text += ',';
            AppendNumber(text, jump.flips);
            text += ',';
            // The share is taken of all the flips of the kind the line starts from: 3 flips out of
            // 12 are written as 0.25.
            text += Exact(static_cast<double>(jump.flips) / flips);
            text += '\n';
            std::fwrite(text.data(), 1, text.size(), out);
        }
    }
}

void WriteBasinTable(std::FILE* out, const BasinField& field) {
    WriteHeading(out, field);
    // Each line is written as it is made, so that the table takes no more
    // memory than the field.
    const auto numbers = [](const BasinKind& kind) {
        const Basin& basin = kind.basin;
        // These five follow the first five heads below; the attractor is the sixth column and is
        // written apart, as cells.
        return std::array<std::uint64_t, 5>{kind.count, basin.period, basin.size, basin.height, basin.gardens};
    };
    const std::array<const char*, 6> heads{"basins", "period", "size", "height", "gardens", "attractor"};
    std::array<std::uint64_t, 5> largest{};
    for (const BasinKind& kind : field.kinds) {
        const auto line = numbers(kind);
        for (std::size_t c = 0; c < largest.size(); ++c) largest[c] = std::max(largest[c], line[c]);
    }
    std::array<int, 5> widths{};
    for (std::size_t c = 0; c < widths.size(); ++c)
        widths[c] = std::max(static_cast<int>(std::strlen(heads[c])), DigitCount(largest[c]));
    for (std::size_t c = 0; c < widths.size(); ++c) std::fprintf(out, "%*s  ", widths[c], heads[c]);
    std::fprintf(out, "%s\n", heads[5]);
    std::string text;
    for (const BasinKind& kind : field.kinds) {
        const auto line = numbers(kind);
        text.clear();
        for (std::size_t c = 0; c < widths.size(); ++c) {
            AppendNumber(text, line[c], widths[c]);
            text += "  ";
        }
        const std::size_t cells = text.size();
        // Makes room for the cells and one more character, which becomes the newline.
        text.resize(cells + static_cast<std::size_t>(field.width) + 1);
        for (int x = 0; x < field.width; ++x)
            text[cells + static_cast<std::size_t>(x)] = (kind.basin.attractor >> x) & 1 ? '1' : '0';
        text.back() = '\n';
        std::fwrite(text.data(), 1, text.size(), out);
    }
    WriteTotals(out, field);
}

void WriteBasinCsv(std::FILE* out, const BasinField& field) {
    std::fputs("period,size,height,gardens\n", out);
    std::string line;
    // The names are bound by position, so they depend on BasinKind declaring its basin before its
    // count.
    for (const auto& [basin, count] : field.kinds) {
        line.clear();
        for (const std::uint64_t value : {basin.period, basin.size, basin.height, basin.gardens}) {
            AppendNumber(line, value);
            line += ',';
        }
        line.back() = '\n';
        // A kind stands for `count` equal basins, so its line is made once and written that many
        // times.
        for (std::uint64_t i = 0; i < count; ++i) std::fwrite(line.data(), 1, line.size(), out);
    }
}

void WritePredecessors(std::FILE* out, const Predecessors& predecessors, std::size_t limit) {
    if (predecessors.None()) {
        std::fputs("Garden of Eden\n", out);
        return;
    }
    // The count is written before any row is visited, so it covers all predecessors and not just
    // the `limit` listed.
    std::fprintf(out, "predecessors %s\n", predecessors.Count().ToString().c_str());
    std::string line;
    predecessors.Visit(limit, [&](const CellRow& cells) {
        line.assign(cells.size(), '0');
        for (std::size_t x = 0; x < cells.size(); ++x)
            if (cells[x]) line[x] = '1';
        line += '\n';
        // Tells Visit whether the whole line was written; a short write gives false.
        return std::fwrite(line.data(), 1, line.size(), out) == line.size();
    });
}

}  // namespace brindle
