/*
 * Turns brindle-measure's arguments into a MeasureOptions, a request such as the help text, or a
 * message for the user. ParseMeasureArguments sorts the arguments, refuses options that do not go
 * with or without --derrida, then lays values down in layers: defaults, the recipe's keys, the
 * options given. Values whose limits hang on other options wait in Later until Finish, which
 * checks them against the final edges, width and mode and then refuses the combinations that make
 * no sense. The order of these stages matters, as later ones read fields that earlier ones set.
 * RecipeOf goes the other way, from options back to a recipe.
 */
#include "measure/options.h"

#include <charconv>
#include <utility>

#include "core/recipe.h"
#include "export/command_line_message.h"
#include "export/run_arguments.h"

namespace brindle {

// The limits and defaults in this text are written out by hand and must follow the constants in
// options.h when those change: 1048576 is MaxMeasureWidth (1 << 20), 16777216 is both
// MaxMeasureGenerations and MaxDerridaSteps (1 << 24), 1099511627776 is MaxCycleGenerations (1 <<
// 40) and 1073741824 is MaxDerridaSamples (1 << 30).
const char* const MeasureUsage =
    "Usage: brindle-measure RULE [--width N] [--generations N] [--generation G]\n"
    "                       [--edges E] [--start single|random|PATTERN]\n"
    "                       [--density PERCENT] [--seed S] [--flip X[,Y...][@G]]\n"
    "                       [--cycle | --summary] [--whole-line]\n"
    "                       [--recipe LINE | --recipe-from PICTURE.png]\n"
    "                       [--recipe-comment] [--threads N]\n"
    "       brindle-measure RULE --derrida [--width N] [--edges E] [--seed S]\n"
    "                       [--steps T] [--samples N] [--distances LIST | --slope]\n"
    "Steps elementary cellular automaton RULE (0 to 255) on a ring of --width\n"
    "cells (default 372) and writes, as CSV on standard output, a line for each\n"
    "generation: generation,live,density,entropy. live counts the live cells,\n"
    "density is live / width, entropy the Shannon entropy in bits (0 to 3) of\n"
    "the width neighbourhoods (left, self, right) the next step reads.\n"
    "\n"
    "  --width N        cells in the ring, 1 to 1048576 (default 372)\n"
    "  --generations N  generations, 1 to 16777216 (default 297); with --cycle\n"
    "                   1 to 1099511627776 (default 1000000)\n"
    "  --generation G   the generation the table (or the cycle's search) starts\n"
    "                   at, 0 to 1099511627776 or 2^N up to 2^40 (default 0),\n"
    "                   with --edges open up to 4611686018427387904 (2^62):\n"
    "                   those before it are stepped, not written\n"
    "  --start single   one live cell: column 190 at width 372, else the middle\n"
    "  --start random   random cells, --density percent of them live (1 to 99,\n"
    "                   default 50) from SplitMix64 --seed S (default: a fresh\n"
    "                   seed, printed on standard error)\n"
    "  --start PATTERN  cells of 0 and 1, the middle one on the single cell's column\n"
    "  --edges E        what a step reads beyond the row's ends (default ring):\n"
    "                   ring: the other end; dead, live: a dead or a live cell;\n"
    "                   mirror: the end cell itself; open: the row is the middle of\n"
    "                   an unbounded line, dead outside at first, stepped like the row\n"
    "  --flip X         adds a column difference: the columns in which the run\n"
    "                   differs from the run whose first row has column X (0 to\n"
    "                   width - 1) flipped\n"
    "  --flip X@G       the same with column X flipped in generation G's row, the\n"
    "                   other run being the run itself until then: the difference\n"
    "                   is 0 for the generations before G\n"
    "  --flip X,Y,Z@G   several columns flipped (each once), or random:D for D\n"
    "                   columns drawn from the run's seed (0 unless the first row\n"
    "                   is random), each with @G or without\n"
    "  --cycle          writes instead 'transient T period P': row T + P is row T,\n"
    "                   for the smallest T and P, when row T + P is among the\n"
    "                   generations, else 'none within N generations'; not with\n"
    "                   --edges open or --flip (a recipe's flip is left aside)\n"
    "  --summary        writes instead two lines for the generations measured (2\n"
    "                   or more): 'cell_entropy X', the entropy in bits of a\n"
    "                   column's states over them, and 'mutual_information X', in\n"
    "                   bits between a column's state and its next, each averaged\n"
    "                   over the columns, six decimals; not with --flip (a\n"
    "                   recipe's flip is left aside)\n"
    "  --whole-line     adds the columns line_live,line_left,line_right: with\n"
    "                   --edges open the cells of the whole unbounded line that\n"
    "                   differ from its far background (its live cells where the\n"
    "                   background is dead), and the columns of the outermost of\n"
    "                   them, counted from the row's column 0 (0,-1 when there\n"
    "                   are none); on other edges the row is the whole line\n"
    "  --derrida        writes instead a Derrida plot as CSV, distance,after: for\n"
    "                   each distance d, --samples pairs of a random row and its\n"
    "                   copy with round(d * width) cells flipped, both stepped T\n"
    "                   times; distance is the cells flipped / width, after the\n"
    "                   mean of the cells they then differ in / width. The rows and\n"
    "                   the flips are drawn from --seed S (default: a fresh seed,\n"
    "                   printed on standard error)\n"
    "  --steps T        the steps of a Derrida plot, 0 to 16777216 (default 1)\n"
    "  --samples N      pairs for each distance, 1 to 1073741824 (default 1000)\n"
    "  --distances LIST the distances, numbers from 0 to 1 separated by commas\n"
    "                   (default 0,0.05,0.1 .. 1, each rounded to whole cells, none\n"
    "                   twice)\n"
    "  --slope          writes instead the Derrida coefficient alone: the plot's\n"
    "                   slope at the origin, width times the mean distance after\n"
    "                   at d = 1/width (the mean cells one flipped cell changes)\n"
    "  --recipe LINE    the run as a recipe line, e.g. 'rule=110 width=372\n"
    "                   edges=ring start=random density=50 seed=42 generation=0':\n"
    "                   RULE may then be left out, and the options given\n"
    "                   override its keys; its flip is --flip's, its wrap and\n"
    "                   zoom are left aside\n"
    "  --recipe-from PICTURE.png\n"
    "                   the recipe a PNG picture carries (brindle-render's), as\n"
    "                   --recipe takes it\n"
    "  --threads N      the threads the table is made on, 1 to 256, at most one a\n"
    "                   4096 cells of the width (default: every core this\n"
    "                   program may use, at most 32, for 268435456 cells or more\n"
    "                   on rows of 262144 or more, else 1);\n"
    "                   open edges, --flip, --cycle, --summary and --derrida take one\n"
    "  --recipe-comment first writes a line '# ' and the recipe of the run measured\n"
    "                   (the seed drawn included), which --recipe takes again\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n";

namespace {

// The first list holds the options that take a value, the second the bare switches. A new option
// with a value also needs its branch in ParseMeasureArguments, or it falls through to
// ReadRunOption, or to ReadDerridaOption in a Derrida plot; a new switch does nothing until it is
// looked up there.
const OptionNames Names{{"--width", "--generations", "--generation", "--start", "--density", "--seed", "--edges",
                         "--flip", "--recipe", "--recipe-from", "--steps", "--samples", "--distances", "--threads"},
                        {"--cycle", "--summary", "--recipe-comment", "--derrida", "--slope", "--whole-line"}};

// What a Derrida plot does not read: it draws its own rows.
constexpr std::string_view NotWithDerrida[] = {"--generations", "--generation", "--start", "--density", "--flip"};
// Kept apart from the options with values because SortedArguments holds switches in a container of
// their own, looked up by count. The recipe options have their own fields too, and DerridaMismatch
// tests them separately.
constexpr std::string_view NotWithDerridaSwitches[] = {"--cycle", "--summary", "--recipe-comment", "--whole-line"};
// What only a Derrida plot reads.
constexpr std::string_view DerridaOnly[] = {"--steps", "--samples", "--distances"};

// ReadRunOption and ApplyRecipeToRun write the run's fields through what this returns, so it must
// be made from the options being filled in, not from a copy.
RunFields Run(MeasureOptions& options) { return {options.width, options.firstRow, options.seedGiven, options.edges}; }

// The values whose ranges depend on other options (--cycle, --width),
// read once every option is known.
struct Later {
    // Waits for --edges, as an open line may start at a far later generation than the others.
    std::optional<std::string> generation;
    std::optional<std::string> generations;
    std::optional<std::string> flip;
};

// The most generations a table, or with --cycle a cycle's search, takes.
std::int64_t MostGenerations(const MeasureOptions& options) {
    // Reads options.cycle, which therefore has to be set before the recipe is taken and before
    // Finish runs.
    return options.cycle ? MaxCycleGenerations : MaxMeasureGenerations;
}

// What a recipe's given keys say, before any option. Its generations are
// read with the bound --generations has, so that both say the same.
std::optional<std::string> TakeRecipe(const std::string& line, MeasureOptions& options, bool& ruleGiven,
                                      bool& generationsGiven) {
    const auto parsed = ParseRecipe(line, MostGenerations(options));
    // The message may quote text from the recipe, so it goes through Printable before it is shown.
    if (const auto* error = std::get_if<RecipeError>(&parsed)) return Printable(error->message);
    const Recipe& recipe = std::get<Recipe>(parsed);
    using K = RecipeKey;
    // Reported back because a rule in the recipe makes the RULE argument optional; Finish needs to
    // know it was given, as rule 0 is also the default.
    ruleGiven = recipe.Gives(K::Rule);
    if (ruleGiven) options.rule = recipe.rule;
    ApplyRecipeToRun(recipe, Run(options));
    if (recipe.Gives(K::Generation)) options.generation = recipe.generation;
    // Remembered so that --cycle does not replace the recipe's own number with its larger default.
    generationsGiven = recipe.Gives(K::Generations);
    if (generationsGiven) options.generations = recipe.generations;
    // Taken over without a check, since --width may still change the row. Finish checks it against
    // the final width, unless --flip replaces it.
    options.flip = recipe.flip;
    return std::nullopt;
}

// The whole command line's sense, once every option is taken.
std::optional<std::string> Finish(MeasureOptions& options, const std::vector<std::string>& positional, bool ruleGiven,
                                  bool generationsGiven, const Later& later, const GivenRunOptions& given) {
    // The fewest positional arguments allowed; the most is always one. With a rule from the recipe
    // none is needed, but one given still wins over the recipe's.
    const std::size_t rules = ruleGiven ? 0 : 1;
    // An empty list gets here only when RULE is required, so the two messages cannot be mixed up.
    if (positional.size() > 1 || positional.size() < rules)
        return positional.empty() ? "RULE is needed" : "too many arguments";
    if (!positional.empty()) {
        const auto rule = ParseWholeNumber(positional[0], 0, 255);
        if (!rule) return OutOfRangeMessage("RULE", "0 to 255", positional[0]);
        options.rule = *rule;
    }
    if (later.generation) {
        // The edges are final by now, whether from the default, the recipe or --edges, so the
        // place of --edges on the command line makes no difference.
        const std::int64_t most = options.edges == Edges::Open ? MaxOpenStartGeneration : MaxStartGeneration;
        const auto generation = ParseGeneration(*later.generation, 0, most);
        if (!generation) return OutOfRangeMessage("--generation", "0 to " + std::to_string(most), *later.generation);
        options.generation = *generation;
    }
    // The number comes from --generations first, then from the recipe, then from the mode's
    // default: 1000000 with --cycle and 297 otherwise, the latter already in the field.
    if (later.generations) {
        const std::int64_t most = MostGenerations(options);
        const auto generations = ParseWholeNumber<std::int64_t>(*later.generations, 1, most);
        if (!generations) return OutOfRangeMessage("--generations", "1 to " + std::to_string(most), *later.generations);
        options.generations = *generations;
    } else if (options.cycle && !generationsGiven) {
        options.generations = DefaultCycleGenerations;
    }
    // A flip on the command line replaces the recipe's, which is then not checked at all.
    // Otherwise the recipe's is checked here even if --cycle or --summary drops it further down.
    if (later.flip) {
        options.flip = ParseFlip(*later.flip, options.width);
        if (!options.flip)
            return "--flip must be " + FlipRange(options.width) + ", not " + PrintableQuoted(*later.flip);
    } else if (auto error = RecipeFlipCheck(options.flip, options.width)) {
        return error;
    }
    // RULE has been checked by now. The other values read above cannot have been given here, since
    // DerridaMismatch refuses --generation, --generations and --flip with a plot.
    if (options.derrida) return std::nullopt;  // its seed is the pairs', and it has no first row
    // Left until here because a first row can only be judged against the final width.
    if (auto error = FirstRowCheck(options.firstRow, given, options.width)) return error;
    if (options.cycle && options.edges == Edges::Open)
        return "--cycle cannot be used with --edges open: an unbounded line need never repeat";
    // Tests later.flip and not options.flip, to tell the two sources apart: a flip typed on the
    // command line is an error, while one from a recipe is dropped, so a recipe saved with a flip
    // can still be used. The summary below follows the same rule.
    if (options.cycle && later.flip) return "--cycle cannot be used with --flip: a cycle is sought in one run";
    if (options.cycle) options.flip.reset();  // a recipe's: the cycle is the run's own
    if (options.summary && options.cycle) return "--summary cannot be used with --cycle";
    if (options.summary && later.flip)
        return "--summary cannot be used with --flip: its measures are those of one run";
    // Mutual information compares each row with the next, and a single row has no next. The
    // default of 297 passes, so only a number given by an option or a recipe can fail.
    if (options.summary && options.generations < 2)
        return "--summary needs 2 generations or more: the mutual information pairs each with the next";
    if (options.summary) options.flip.reset();
    // Only one of the two can be set here, as --summary together with --cycle was refused above,
    // so the message names the right one.
    if (options.wholeLine && (options.cycle || options.summary))
        return std::string("--whole-line cannot be used with ") + (options.cycle ? "--cycle" : "--summary") +
               ": its columns are the table's";
    return std::nullopt;
}

// Looks only at options that carry a value; switches are looked up in line.switches instead.
bool Gives(const SortedArguments& line, std::string_view name) {
    for (const auto& option : line.options)
        if (option.first == name) return true;
    return false;
}

// The message when the options given do not go with --derrida, or ask for
// what only it does without it; read before any value, the picture of
// --recipe-from included.
std::optional<std::string> DerridaMismatch(const SortedArguments& line) {
    const bool derrida = line.switches.count("--derrida") != 0;
    if (!derrida) {
        // These are refused here so that they never reach the option loop, which has no branch for
        // them outside a Derrida plot.
        for (const std::string_view name : DerridaOnly)
            if (Gives(line, name)) return std::string(name) + " needs --derrida";
        if (line.switches.count("--slope") != 0) return "--slope needs --derrida";
        return std::nullopt;
    }
    // The first match in the table's order is named, not the first on the command line: '--flip 3
    // --generations 5 --derrida' complains of --generations.
    for (const std::string_view name : NotWithDerrida)
        if (Gives(line, name)) return std::string(name) + " cannot be used with --derrida: it draws its own rows";
    for (const std::string_view name : NotWithDerridaSwitches)
        if (line.switches.count(std::string(name)) != 0) return std::string(name) + " cannot be used with --derrida";
    // With both recipe options present the message names --recipe.
    if (line.recipe || line.recipeFrom)
        return std::string(line.recipe ? "--recipe" : "--recipe-from") +
               " cannot be used with --derrida: it draws its own rows";
    if (line.switches.count("--slope") != 0 && Gives(line, "--distances"))
        return "--distances cannot be used with --slope, which writes the slope alone";
    return std::nullopt;
}

// "0,0.25,1": numbers from 0 to 1 written in decimal (an exponent
// allowed, no sign), separated by commas.
std::optional<std::vector<double>> ParseDistances(std::string_view text) {
    std::vector<double> distances;
    // Takes one item a turn. For '0,0.25,1' the text shrinks to '0.25,1' and then to '1', where no
    // comma is found and the list is returned; it therefore holds at least one number.
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // Asking for a leading digit refuses what from_chars would accept, such as '-0', '.5',
        // 'inf' and 'nan'. An empty item fails here too, so '0,,1' and a trailing comma are
        // errors.
        if (item.empty() || item.front() < '0' || item.front() > '9') return std::nullopt;
        double distance = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), distance);
        // The number must use up the whole item, or '0.5x' would pass as 0.5. The range test is
        // written as a negation so that a value that compares false with everything is refused as
        // well.
        if (error != std::errc() || end != item.data() + item.size() || !(distance >= 0 && distance <= 1))
            return std::nullopt;
        distances.push_back(distance);
        if (comma == std::string_view::npos) return distances;
        text.remove_prefix(comma + 1);
    }
}

// --steps, --samples and --distances; the message when a value is wrong.
std::optional<std::string> ReadDerridaOption(const std::string& name, const std::string& value,
                                             DerridaRequest& derrida) {
    if (name == "--distances") {
        // The parse result goes straight into the request, where none would mean the usual
        // distances; a failed parse must therefore end in the message and not go on.
        derrida.distances = ParseDistances(value);
        if (!derrida.distances)
            return "--distances must be numbers from 0 to 1 separated by commas, not " + PrintableQuoted(value);
        return std::nullopt;
    }
    // Any name other than --distances and --steps is taken as --samples, so the caller must pass
    // only these three. Steps may be 0, which compares the pairs before any step, while at least
    // one sample is needed for a mean.
    const bool steps = name == "--steps";
    const std::int64_t low = steps ? 0 : 1;
    const std::int64_t high = steps ? MaxDerridaSteps : MaxDerridaSamples;
    const auto number = ParseWholeNumber<std::int64_t>(value, low, high);
    if (!number) return OutOfRangeMessage(name, std::to_string(low) + " to " + std::to_string(high), value);
    (steps ? derrida.steps : derrida.samples) = *number;
    return std::nullopt;
}

}  // namespace

ParsedMeasure ParseMeasureArguments(const std::vector<std::string>& arguments) {
    // Gives one of three things: a request to be answered instead of measuring, an error message,
    // or the sorted arguments. The first two are passed on at once, before any value is read.
    auto sorted = SortArguments(arguments, Names);
    if (auto* request = std::get_if<ProgramRequest>(&sorted)) return *request;
    if (auto* error = std::get_if<std::string>(&sorted)) return MeasureUsageError{std::move(*error)};
    auto& line = std::get<SortedArguments>(sorted);
    if (auto error = DerridaMismatch(line)) return MeasureUsageError{std::move(*error)};
    // Must come before the recipe is read below: a recipe from a picture is put where --recipe's
    // line would be, so one branch serves both.
    if (auto error = TakePictureRecipe(line)) return MeasureUsageError{std::move(*error)};
    MeasureOptions options;
    // The modes are set before the recipe and the options are read, because the limit on
    // generations depends on the cycle and the option loop looks at options.derrida.
    options.cycle = line.switches.count("--cycle") != 0;
    options.summary = line.switches.count("--summary") != 0;
    if (line.switches.count("--derrida") != 0) {
        options.derrida.emplace();
        options.derrida->slopeOnly = line.switches.count("--slope") != 0;
    }
    options.recipeComment = line.switches.count("--recipe-comment") != 0;
    options.wholeLine = line.switches.count("--whole-line") != 0;
    Later later;
    bool ruleGiven = false, generationsGiven = false;
    // The recipe first, whatever its place: every option overrides it.
    if (line.recipe) {
        if (auto error = TakeRecipe(*line.recipe, options, ruleGiven, generationsGiven))
            return MeasureUsageError{*error};
    }
    // Records which run options were actually given, for FirstRowCheck in Finish; the fields alone
    // cannot tell a default from the same value typed.
    GivenRunOptions given;
    for (const auto& [name, value] : line.options) {
        // The order of these branches counts. The names kept for Finish come first, then in a
        // Derrida plot whatever is not a run option goes to ReadDerridaOption, and the rest is
        // left to ReadRunOption. --width, --edges and --seed thus work the same with or without a
        // plot.
        if (name == "--threads") {
            if (auto error = ReadThreadsOption(value, options.threads)) return MeasureUsageError{std::move(*error)};
        } else if (name == "--generations") {
            later.generations = value;
        } else if (name == "--flip") {
            later.flip = value;
        } else if (options.derrida && !IsRunOption(name)) {
            if (auto error = ReadDerridaOption(name, value, *options.derrida)) return MeasureUsageError{*error};
        } else if (name == "--generation") {
            later.generation = value;
        } else if (auto error = ReadRunOption(name, value, MaxMeasureWidth, Run(options), given)) {
            return MeasureUsageError{std::move(*error)};
        }
    }
    // Comes last, since it relies on every option having been read and on the flags TakeRecipe
    // set.
    if (auto error = Finish(options, line.positional, ruleGiven, generationsGiven, later, given))
        return MeasureUsageError{*error};
    return options;
}

Recipe RecipeOf(const MeasureOptions& options) {
    Recipe recipe;
    recipe.rule = options.rule;
    recipe.width = options.width;
    recipe.edges = options.edges;
    recipe.firstRow = options.firstRow;
    recipe.generation = options.generation;
    recipe.generations = options.generations;
    // None when the run has no flip. After --cycle or --summary a recipe's flip is already gone
    // from the options, so it does not come back here.
    recipe.flip = options.flip;
    // Marks defaults as given too, so that TakeRecipe, which skips most keys not given, takes over
    // the whole run and later changes to the defaults cannot alter it.
    for (const RecipeKey key : AllRecipeKeys) recipe.Give(key);
    return recipe;
}

}  // namespace brindle
