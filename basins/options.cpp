/*
 * Turns the command line into BasinsOptions, a request for help or version, or a usage error with
 * its message. SortArguments first splits the words into options with values, switches and
 * positional arguments; ApplyOption then checks and stores each value, and ParseBasinsArguments
 * goes on to the rules that span several options. There are three families of modes: the
 * predecessors of a pattern, the basin of one row, and the field of a width with its statistics,
 * jumps or picture. The first problem found is the one reported, so the order of the checks
 * decides which message the user sees.
 */
#include "basins/options.h"

#include <cctype>
#include <optional>

#include "core/basin_field.h"
#include "core/first_row.h"
#include "core/row_basin.h"
#include "core/thread_team.h"
#include "core/whole_number.h"
#include "export/command_line_message.h"

namespace brindle {

// The ranges in this text are typed by hand, while the checks below use constants such as
// MaxBasinWidth, MaxRowBasinWidth, MaxThreads and MaxPredecessorsListed. A change to one of those
// needs a change here too, and so does a new column in one of the CSV headers.
const char* const BasinsUsage =
    "Usage: brindle-basins RULE --width N [--edges ring|dead|live|mirror] [--stats] [--csv]\n"
    "                      [--threads T]\n"
    "       brindle-basins RULE --width N [--edges E] --jumps [OUTPUT.svg|OUTPUT.png]\n"
    "       brindle-basins RULE --width N [--edges E] OUTPUT.svg|OUTPUT.png\n"
    "       brindle-basins RULE --predecessors PATTERN [--edges E] [--limit K]\n"
    "       brindle-basins RULE --basin-of ROW [--edges E]\n"
    "Shows where the rows of elementary cellular automaton RULE (0 to 255) go.\n"
    "\n"
    "With --width, the basin field: each of the 2^N rows of N cells steps to one\n"
    "row, so every row ends on a cycle (an attractor). A basin is an attractor\n"
    "and every row that reaches it. One line a kind of basin: how many basins\n"
    "of the kind (on the ring, basins that are rotations of each other), the\n"
    "attractor's period, the rows in one basin, its largest height (the most\n"
    "steps a row takes to reach the cycle), its Gardens of Eden (rows no row\n"
    "steps to), and the attractor's least row; then the totals.\n"
    "\n"
    "With --stats, the statistics of every kind of basin: the share of all\n"
    "rows its basins hold, the share of Gardens of Eden among its rows, the\n"
    "most predecessors a row of it has, its trees (the cycle's rows with more\n"
    "than themselves in the tree rooted at them), the rows of its largest\n"
    "tree, its rows' mean and largest height.\n"
    "\n"
    "With --jumps, where the attractors go when one cell is flipped (up to 31\n"
    "cells): for each kind of basin, every row of one of its cycles with each\n"
    "cell flipped, and the kind of basin each flipped row drains into. A CSV\n"
    "under the header from,to,flips,fraction, a line a pair of kinds that a\n"
    "flip joins: the kinds by their attractors as the table prints them, in\n"
    "its order, the flips from one to the other, and their share of the first\n"
    "kind's flips (its period times N); each kind's fractions add up to 1.\n"
    "\n"
    "With OUTPUT, the field drawn: each kind of basin as its attractor's cycle\n"
    "with the trees of rows that drain into it hanging outward, dots shaded by\n"
    "their height, Gardens of Eden in orange (up to 16 cells; wider fields draw\n"
    "the attractors, each on a disc whose area is its basin's size).\n"
    "\n"
    "With --predecessors, the rows that step to PATTERN (its width is the\n"
    "pattern's): a line \"predecessors N\", N exact however large, or \"Garden of\n"
    "Eden\", then the first K of them, one a line, in the order of their cells\n"
    "read as binary digits from the left.\n"
    "\n"
    "With --basin-of, where ROW goes (its width is the row's, 1 to 64 cells):\n"
    "lines \"period P\" (the rows of the cycle it ends on), \"transient T\" (its\n"
    "steps to the cycle), \"attractor A\" (the cycle's least row, on the ring\n"
    "the least rotation, as the field's table prints it), and, while the field\n"
    "of that width fits in memory, \"size S\" and \"height H\" of its basin.\n"
    "\n"
    "  --width N          cells in the row, 1 to 32\n"
    "  --edges E          what a step reads beyond the row's ends (default ring):\n"
    "                     ring: the other end; dead, live: a dead or a live cell;\n"
    "                     mirror: the end cell itself\n"
    "  --csv              every basin on its own line, largest first, under the\n"
    "                     header period,size,height,gardens; with --stats, every\n"
    "                     kind on its own line under the header basins,period,\n"
    "                     size,share,garden_share,most_predecessors,trees,\n"
    "                     largest_tree,mean_height,height,attractor\n"
    "  --stats            the statistics of every kind of basin\n"
    "  --jumps            the attractors' jumps under one flipped cell, as CSV;\n"
    "                     with OUTPUT, drawn as a graph of the kinds of basin\n"
    "  --predecessors PATTERN\n"
    "                     a row of 0 and 1 (1 live), any width\n"
    "  --limit K          predecessors listed, 0 to 1000000000 (default 16)\n"
    "  --threads T        threads for the field, --stats and --basin-of, 1 to 256\n"
    "                     (default every core; 1: one thread)\n"
    "  --basin-of ROW     a row of 0 and 1 (1 live), 1 to 64 cells\n"
    "  -h, --help         show this text\n"
    "  --version          show the version\n";

namespace {

// Whether a file name ends in this extension, in any case.
bool HasExtension(const std::string& name, const std::string& extension) {
    // At least one character must stand before the dot, so "a.svg" passes and ".svg" does not. The
    // length test comes first because the index after it is unsigned and would wrap for a short
    // name.
    if (name.size() <= extension.size() + 1 || name[name.size() - extension.size() - 1] != '.') return false;
    for (std::size_t i = 0; i < extension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - extension.size() + i])) != extension[i])
            return false;
    return true;
}

// The first list holds the options that take a value, the second the switches that stand alone. A
// new name in the first list also needs a branch in ApplyOption, whose last branch takes whatever
// is left to be --limit.
const OptionNames Names{{"--width", "--edges", "--predecessors", "--limit", "--basin-of", "--threads"},
                        {"--csv", "--stats", "--jumps"}};

// Checks one value and stores it, or returns the message for the user; nullopt means that it was
// accepted. An option that comes twice is applied twice, so the later value stands. Whether
// options go together is not looked at here, since the others may not have been read yet.
std::optional<std::string> ApplyOption(const std::string& name, const std::string& value, BasinsOptions& options,
                                       bool& widthGiven) {
    if (name == "--width") {
        const auto width = ParseWholeNumber(value, 1, MaxBasinWidth);
        if (!width) return OutOfRangeMessage(name, "1 to " + std::to_string(MaxBasinWidth), value);
        options.width = *width;
        // Recorded apart from the width itself, so that the caller can tell a width that was given
        // from one left at its default.
        widthGiven = true;
    } else if (name == "--edges") {
        const auto edges = ParseEdges(value);
        if (!edges) return "--edges must be ring, dead, live or mirror, not " + PrintableQuoted(value);
        options.edges = *edges;
    } else if (name == "--predecessors") {
        const auto pattern = ParsePattern(value);
        if (!pattern) return "--predecessors must be a row of 0 and 1, not " + PrintableQuoted(value);
        options.predecessors = true;
        // Cleared first, so that a second pattern replaces the first and is not added to its end.
        // The cells keep the order of the text: "011" gives false, true, true.
        options.row.clear();
        for (const char c : *pattern) options.row.push_back(c == '1');
    } else if (name == "--basin-of") {
        const auto pattern = ParsePattern(value);
        // The missing pattern is tested first, as only a parsed one has a size. The bound matters
        // later: WriteBasinOf packs the row into one 64-bit number, a bit for each cell.
        if (!pattern || pattern->size() > static_cast<std::size_t>(MaxRowBasinWidth))
            return "--basin-of must be a row of 1 to " + std::to_string(MaxRowBasinWidth) + " cells of 0 and 1, not " +
                   PrintableQuoted(value);
        options.basinOf = true;
        // The row is the same field that --predecessors fills, which is why the two options are
        // refused together later on.
        options.row.clear();
        for (const char c : *pattern) options.row.push_back(c == '1');
    } else if (name == "--threads") {
        const auto threads = ParseWholeNumber(value, 1, MaxThreads);
        if (!threads) return OutOfRangeMessage(name, "1 to " + std::to_string(MaxThreads), value);
        options.threads = *threads;
    } else {
        // Reached only for --limit, the one name not tested above. The number is parsed as size_t,
        // the type the limit has where it is used, and 0 is accepted.
        const auto limit = ParseWholeNumber<std::size_t>(value, 0, MaxPredecessorsListed);
        if (!limit) return OutOfRangeMessage(name, "0 to " + std::to_string(MaxPredecessorsListed), value);
        options.limit = *limit;
    }
    return std::nullopt;
}

}  // namespace

// Works in stages: sort the words, apply the values, read the switches, check OUTPUT and RULE,
// then check the combination for the chosen mode. Run relies on the result, as it picks a mode
// without looking for conflicts again.
ParsedBasins ParseBasinsArguments(const std::vector<std::string>& arguments) {
    auto sorted = SortArguments(arguments, Names);
    // Help or version is answered before any option value is checked, so a bad value beside it
    // does not matter.
    if (auto* request = std::get_if<ProgramRequest>(&sorted)) return *request;
    if (auto* error = std::get_if<std::string>(&sorted)) return BasinsUsageError{std::move(*error)};
    const auto& line = std::get<SortedArguments>(sorted);
    // SortArguments also recognises the recipe options, which this program does not have, so they
    // are refused in the words used for an unknown option. With both present, --recipe is the one
    // named.
    if (line.recipe || line.recipeFrom)
        return BasinsUsageError{std::string("unknown option ") + (line.recipe ? "--recipe" : "--recipe-from")};
    BasinsOptions options;
    bool widthGiven = false, limitGiven = false, threadsGiven = false;
    for (const auto& [name, value] : line.options) {
        if (auto error = ApplyOption(name, value, options, widthGiven)) return BasinsUsageError{std::move(*error)};
        // Noted by name because the value cannot show it: a given --limit 16 looks the same as the
        // default of 16, yet it must be refused in the modes that list no predecessors.
        limitGiven = limitGiven || name == "--limit";
        threadsGiven = threadsGiven || name == "--threads";
    }
    options.csv = line.switches.count("--csv") != 0;
    options.stats = line.switches.count("--stats") != 0;
    options.jumps = line.switches.count("--jumps") != 0;
    // The options have been applied by now, so a bad option value is reported before a missing
    // RULE.
    if (line.positional.empty()) return BasinsUsageError{"RULE is needed"};
    if (line.positional.size() > 2) return BasinsUsageError{"too many arguments"};
    if (line.positional.size() == 2) {
        options.output = line.positional[1];
        // From here on a false `svg` with an OUTPUT means PNG, as any other ending is refused on
        // the next lines; WritePicture relies on this and does not look at the name again.
        options.svg = HasExtension(options.output, "svg");
        if (!options.svg && !HasExtension(options.output, "png"))
            return BasinsUsageError{"OUTPUT must end in .svg or .png, not " + PrintableQuoted(options.output)};
    }
    const auto rule = ParseWholeNumber(line.positional[0], 0, 255);
    if (!rule) return BasinsUsageError{OutOfRangeMessage("RULE", "0 to 255", line.positional[0])};
    options.rule = *rule;
    // Refused for every mode, before the modes part. EdgesPhrase counts on it, since it words
    // whatever is not ring, dead or live as mirrors.
    if (options.edges == Edges::Open)
        return BasinsUsageError{"open edges have no end to their rows: use ring, dead, live or mirror"};
    if (options.basinOf) {
        if (options.predecessors) return BasinsUsageError{"--basin-of and --predecessors cannot be used together"};
        if (widthGiven) return BasinsUsageError{"--basin-of takes its width from ROW: leave out --width"};
        // The message names the first that applies, in the order --csv, --stats, --limit: with
        // both --csv and --limit given, only --csv is mentioned.
        if (options.csv || options.stats || limitGiven)
            return BasinsUsageError{std::string(options.csv     ? "--csv"
                                                : options.stats ? "--stats"
                                                                : "--limit") +
                                    " is not for --basin-of"};
        if (!options.output.empty()) return BasinsUsageError{"--basin-of writes to standard output: leave out OUTPUT"};
    } else if (options.predecessors) {
        // The pattern's length is the width, so a separate one could only repeat or contradict it.
        if (widthGiven) return BasinsUsageError{"--predecessors takes its width from PATTERN: leave out --width"};
        if (options.csv) return BasinsUsageError{"--csv is for the basin field, not --predecessors"};
        if (options.stats) return BasinsUsageError{"--stats is for the basin field, not --predecessors"};
        if (options.jumps) return BasinsUsageError{"--jumps is for the basin field, not --predecessors"};
        if (threadsGiven) return BasinsUsageError{"--threads is for the basin field, not --predecessors"};
        if (!options.output.empty())
            return BasinsUsageError{"--predecessors writes to standard output: leave out OUTPUT"};
    } else {
        // Neither a row nor a pattern was given, so this is the field of a width and the width has
        // no other source.
        if (!widthGiven) return BasinsUsageError{"--width, --predecessors or --basin-of is needed"};
        if (limitGiven) return BasinsUsageError{"--limit is for --predecessors"};
        // Without this, WriteField would draw the picture and the CSV would be dropped without a
        // word. --jumps may have an OUTPUT, since it can be drawn too.
        if (options.csv && !options.output.empty())
            return BasinsUsageError{"--csv writes to standard output: leave out OUTPUT"};
        if (options.stats && !options.output.empty())
            return BasinsUsageError{"--stats writes to standard output: leave out OUTPUT"};
        // Run tests for jumps before statistics, so together the statistics would silently be left
        // out.
        if (options.jumps && options.stats) return BasinsUsageError{"--jumps and --stats cannot be used together"};
        // WriteJumps passes no thread count on, so a given one would have no effect.
        if (options.jumps && threadsGiven) return BasinsUsageError{"--threads is not for --jumps"};
    }
    return options;
}

}  // namespace brindle
