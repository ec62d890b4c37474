#include "basins/basin_report.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <string>
#include <vector>

namespace brindle {
namespace {

std::string CellsText(std::uint64_t row, int width) {
    std::string text(static_cast<std::size_t>(width), '0');
    for (int x = 0; x < width; ++x)
        if ((row >> x) & 1) text[static_cast<std::size_t>(x)] = '1';
    return text;
}

std::string Plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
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
        default:
            return "a row of " + cells + " between mirrors";
    }
}

}  // namespace

void WriteBasinTable(std::FILE* out, const BasinField& field) {
    const std::uint64_t rows = std::uint64_t{1} << field.width;
    std::fprintf(out, "Rule %d on %s: %s in %s.\n", field.rule, EdgesPhrase(field.edges, field.width).c_str(),
                 Plural(rows, "row", "rows").c_str(), Plural(field.Basins(), "basin", "basins").c_str());
    if (field.edges == Edges::Ring) std::fputs("Basins that are rotations of each other share a line.\n", out);
    std::fputs("\n", out);
    const std::array<std::string, 6> heads{"basins", "period", "size", "height", "gardens", "attractor"};
    std::vector<std::array<std::string, 6>> lines;
    std::uint64_t gardens = 0, cycleRows = 0, height = 0;
    for (const auto& [basin, count] : field.kinds) {
        lines.push_back({std::to_string(count), std::to_string(basin.period), std::to_string(basin.size),
                         std::to_string(basin.height), std::to_string(basin.gardens),
                         CellsText(basin.attractor, field.width)});
        gardens += count * basin.gardens;
        cycleRows += count * basin.period;
        height = std::max(height, basin.height);
    }
    std::array<int, 5> widths{};
    for (std::size_t c = 0; c < widths.size(); ++c) {
        widths[c] = static_cast<int>(heads[c].size());
        for (const auto& line : lines) widths[c] = std::max(widths[c], static_cast<int>(line[c].size()));
    }
    const auto write = [&](const std::array<std::string, 6>& line) {
        for (std::size_t c = 0; c < widths.size(); ++c) std::fprintf(out, "%*s  ", widths[c], line[c].c_str());
        std::fprintf(out, "%s\n", line[5].c_str());
    };
    write(heads);
    for (const auto& line : lines) write(line);
    std::fprintf(out, "\nTotal: %s, %s on attractors, %s, largest height %" PRIu64 ".\n",
                 Plural(field.Basins(), "basin", "basins").c_str(), Plural(cycleRows, "row", "rows").c_str(),
                 Plural(gardens, "Garden of Eden", "Gardens of Eden").c_str(), height);
}

void WriteBasinCsv(std::FILE* out, const BasinField& field) {
    std::fputs("period,size,height,gardens\n", out);
    for (const auto& [basin, count] : field.kinds)
        for (std::uint64_t i = 0; i < count; ++i)
            std::fprintf(out, "%" PRIu64 ",%" PRIu64 ",%" PRIu64 ",%" PRIu64 "\n", basin.period, basin.size,
                         basin.height, basin.gardens);
}

void WritePredecessors(std::FILE* out, const Predecessors& predecessors, std::size_t limit) {
    if (predecessors.None()) {
        std::fputs("Garden of Eden\n", out);
        return;
    }
    std::fprintf(out, "predecessors %s\n", predecessors.Count().ToString().c_str());
    std::string line;
    predecessors.Visit(limit, [&](const CellRow& cells) {
        line.assign(cells.size(), '0');
        for (std::size_t x = 0; x < cells.size(); ++x)
            if (cells[x]) line[x] = '1';
        line += '\n';
        return std::fwrite(line.data(), 1, line.size(), out) == line.size();
    });
}

}  // namespace brindle
