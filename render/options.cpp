#include "render/options.h"

#include <cctype>
#include <charconv>

#include "export/command_line_message.h"

namespace brindle {

const char* const RenderUsage =
    "Usage: brindle-render RULE OUTPUT [--width N] [--generations N] [--zoom Z]\n"
    "                      [--start single|random|PATTERN] [--density PERCENT] [--seed S]\n"
    "                      [--edges ring|dead|live|mirror|open]\n"
    "Draws the generations of elementary cellular automaton RULE (0 to 255) on a\n"
    "ring of --width cells (default 372), one row a generation, the first row\n"
    "first, and writes them to OUTPUT: .png (black live cells on white), .pbm\n"
    "(netpbm P4), .txt (a line of 0 and 1 a generation), or - for P4 on\n"
    "standard output.\n"
    "\n"
    "  --width N        cells in the ring, 1 to 1048576 (default 372)\n"
    "  --generations N  rows, 1 to 16777216 (default 297)\n"
    "  --zoom Z         pixels a cell in pictures, 1 to 1024 (default 1)\n"
    "  --start single   one live cell: column 190 at width 372, else the middle\n"
    "  --start random   random cells, --density percent of them live (1 to 99,\n"
    "                   default 50) from SplitMix64 --seed S (default: a fresh\n"
    "                   seed, printed on standard error)\n"
    "  --start PATTERN  cells of 0 and 1, the middle one on the single cell's column\n"
    "  --edges E        what a step reads beyond the row's ends (default ring):\n"
    "                   ring: the other end; dead, live: a dead or a live cell;\n"
    "                   mirror: the end cell itself; open: the row is the middle of\n"
    "                   an unbounded line, dead outside at first, stepped like the row\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n";

namespace {

template <class Number>
std::optional<Number> ParseNumber(const std::string& text, Number low, Number high) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// The format OUTPUT's extension names, in any case.
std::optional<BitPictureFormat> FormatOf(const std::string& output) {
    if (output == "-") return BitPictureFormat::Pbm;
    const std::size_t dot = output.rfind('.');
    if (dot == std::string::npos || dot == 0 || output.size() - dot != 4) return std::nullopt;
    std::string extension = output.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "pbm") return BitPictureFormat::Pbm;
    if (extension == "png") return BitPictureFormat::Png;
    if (extension == "txt") return BitPictureFormat::Text;
    return std::nullopt;
}

RenderUsageError OutOfRange(const std::string& name, const char* range, const std::string& value) {
    return {name + " must be a whole number from " + range + ", not '" + Printable(value) + "'"};
}

// Whether argument is an option: it starts with "-" but is neither "-" nor
// a negative number, which is a RULE or an OUTPUT however wrong.
bool IsOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-' && !std::isdigit(static_cast<unsigned char>(argument[1]));
}

}  // namespace

ParsedRender ParseRenderArguments(const std::vector<std::string>& arguments) {
    RenderOptions options;
    std::vector<std::string> positional;
    std::string start = "single";
    bool densityGiven = false;
    bool optionsEnd = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        std::string argument = arguments[k];
        if (optionsEnd || !IsOption(argument)) {
            positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnd = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") return RenderRequest::Help;
        if (argument == "--version") return RenderRequest::Version;
        std::optional<std::string> value;
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
        }
        const bool known = argument == "--width" || argument == "--generations" || argument == "--zoom" ||
                           argument == "--start" || argument == "--density" || argument == "--seed" ||
                           argument == "--edges";
        if (!known) return RenderUsageError{"unknown option " + Printable(argument)};
        if (!value) {
            if (k + 1 >= arguments.size()) return RenderUsageError{argument + " needs a value"};
            value = arguments[++k];
        }
        if (argument == "--edges") {
            const auto edges = ParseEdges(*value);
            if (!edges)
                return RenderUsageError{"--edges must be ring, dead, live, mirror or open, not '" + Printable(*value) +
                                        "'"};
            options.edges = *edges;
        } else if (argument == "--width") {
            const auto width = ParseNumber(*value, 1, MaxRenderWidth);
            if (!width) return OutOfRange("--width", "1 to 1048576", *value);
            options.width = *width;
        } else if (argument == "--generations") {
            const auto generations = ParseNumber<std::int64_t>(*value, 1, MaxRenderGenerations);
            if (!generations) return OutOfRange("--generations", "1 to 16777216", *value);
            options.generations = *generations;
        } else if (argument == "--zoom") {
            const auto zoom = ParseNumber(*value, 1, MaxRenderZoom);
            if (!zoom) return OutOfRange("--zoom", "1 to 1024", *value);
            options.zoom = *zoom;
        } else if (argument == "--density") {
            const auto density = ParseNumber(*value, FirstRow::MinDensity, FirstRow::MaxDensity);
            if (!density) return OutOfRange("--density", "1 to 99", *value);
            options.firstRow.density = *density;
            densityGiven = true;
        } else if (argument == "--seed") {
            const auto seed = ParseNumber<std::uint64_t>(*value, 0, UINT64_MAX);
            if (!seed) return OutOfRange("--seed", "0 to 18446744073709551615", *value);
            options.firstRow.seed = *seed;
            options.seedGiven = true;
        } else {
            start = *value;
        }
    }
    if (positional.size() != 2)
        return RenderUsageError{positional.size() < 2 ? "RULE and OUTPUT are needed" : "too many arguments"};
    const auto rule = ParseNumber(positional[0], 0, 255);
    if (!rule) return OutOfRange("RULE", "0 to 255", positional[0]);
    options.rule = *rule;
    options.output = positional[1];
    const auto format = FormatOf(options.output);
    if (!format)
        return RenderUsageError{"OUTPUT must end in .png, .pbm or .txt, or be - for standard output, not '" +
                                Printable(options.output) + "'"};
    options.format = *format;
    if (start == "single") {
        options.firstRow.mode = FirstRow::Mode::SingleCell;
    } else if (start == "random") {
        options.firstRow.mode = FirstRow::Mode::Random;
    } else if (const auto pattern = ParsePattern(start); pattern && start == *pattern) {
        options.firstRow.mode = FirstRow::Mode::Pattern;
        options.firstRow.pattern = *pattern;
    } else {
        return RenderUsageError{"--start must be single, random or a pattern of 0 and 1, not '" + Printable(start) +
                                "'"};
    }
    if (options.firstRow.mode != FirstRow::Mode::Random && (densityGiven || options.seedGiven))
        return RenderUsageError{std::string(densityGiven ? "--density" : "--seed") + " needs --start random"};
    const std::int64_t side = std::max<std::int64_t>(options.width, options.generations) * options.zoom;
    if (options.format != BitPictureFormat::Text && side > MaxPictureSide)
        return RenderUsageError{"the picture would be more than 2147483647 pixels on a side"};
    return options;
}

}  // namespace brindle
