// brindle-basins: where the rows of a rule come from and where they go,
// for scripts and people.

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <stdexcept>

#include "basins/basin_report.h"
#include "basins/options.h"
#include "core/row_basin.h"
#include "export/basin_picture.h"
#include "export/command_line_message.h"
#include "export/file_error.h"
#include "export/png_export.h"
#include "export/whole_file.h"
#include "resources/version.h"

namespace brindle {
namespace {

// Messages go to standard error, so that they never mix with a table or CSV on standard output.
void Say(const std::string& message) { std::fprintf(stderr, "brindle-basins: %s\n", message.c_str()); }

// "row classes N of M" (or what else is counted) on one line of a
// terminal, at most five times a second, once a field has taken half a
// second.
class Progress {
public:
    // Keeps the pointer to `counted` and not a copy, so the text must outlive the object; the
    // callers pass string literals. Without a terminal on standard error nothing is ever shown,
    // which keeps logs and pipes free of progress lines.
    explicit Progress(const char* counted = "row classes")
        : counted_(counted), shown_(isatty(STDERR_FILENO) != 0), next_(Clock::now() + std::chrono::milliseconds(500)) {}
    // Ends the progress line, so that what follows starts a line of its own.
    ~Progress() {
        // Nothing was printed when the work ended early or no terminal was there, and then no
        // empty line is left either.
        if (written_) std::fputs("\n", stderr);
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Cheap enough to call often: most calls in quick succession return at the time test. With
    // calls at 600, 700 and 850 ms after the start, the first prints and sets the next time to 800
    // ms, the second is dropped and the third prints.
    void Show(std::uint64_t done, std::uint64_t total) {
        if (!shown_) return;
        const Clock::time_point now = Clock::now();
        if (now < next_) return;
        next_ = now + std::chrono::milliseconds(200);
        written_ = true;
        // A total of 0 means that the end is not known, so only the steps are shown and the
        // division by the total is avoided. The carriage return makes each text overwrite the
        // last. The percentage rounds down, so 999 of 1000 shows 99.
        if (total == 0)
            std::fprintf(stderr, "\rbrindle-basins: steps %" PRIu64, done);
        else
            std::fprintf(stderr, "\rbrindle-basins: %s %" PRIu64 " of %" PRIu64 " (%d %%)  ", counted_, done, total,
                         static_cast<int>(100 * done / total));
    }

private:
    using Clock = std::chrono::steady_clock;
    const char* counted_;
    bool shown_;
    Clock::time_point next_;
    bool written_ = false;
};

// Writes the picture to OUTPUT, as SVG or PNG by its name.
int WritePicture(const BasinsOptions& options, const BasinPicture& picture, const std::string& description) {
    try {
        if (options.svg) {
            WriteWholeFile(options.output, FileKind::Batch,
                           [&](std::FILE* file) { return WriteBasinSvg(file, picture, description); });
        } else {
            // The whole image is held in memory, and WritePng is handed pointers into it row by
            // row, so `pixels` has to live until the call returns.
            const std::vector<ColorValue> pixels = RasteriseBasinPicture(picture);
            WritePng(options.output, picture.width, picture.height, [&](int row) {
                // Both factors are widened before they are multiplied, as an offset of 50000 rows
                // of 50000 pixels would not fit in an int.
                return pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.width);
            });
        }
    } catch (const FileError& error) {
        Say(DescribeForCommandLine(error));
        return 1;
    } catch (const std::bad_alloc&) {
        Say("not enough memory to draw the basins of " + std::to_string(options.width) + " cells");
        return 1;
    }
    return 0;
}

// DrawBasinField runs while the arguments are made, before WritePicture enters its own try block,
// so running out of memory there has to be caught here.
int Draw(const BasinsOptions& options, const BasinField& field) {
    try {
        return WritePicture(options, DrawBasinField(field), BasinPictureDescription(field));
    } catch (const std::bad_alloc&) {
        Say("not enough memory to draw the basins of " + std::to_string(options.width) + " cells");
        return 1;
    }
}

// The jump graph's shares, a row a kind in the field's order.
std::vector<std::vector<double>> JumpShares(AttractorJumps& jumps) {
    const std::size_t kinds = jumps.Field().kinds.size();
    // A full square of kinds by kinds, so memory grows with the square: 1000 kinds take about 8
    // MB. Pairs that no flip joins keep the share 0.0, and 3 flips out of 12 become 0.25.
    std::vector<std::vector<double>> shares(kinds, std::vector<double>(kinds, 0.0));
    for (std::size_t from = 0; from < kinds; ++from)
        for (const Jump& jump : jumps.From(from))
            shares[from][jump.to] = static_cast<double>(jump.flips) / static_cast<double>(jumps.FlipsOf(from));
    return shares;
}

// The statistics as a table or a CSV; 1 when they would not fit.
int WriteStats(const BasinsOptions& options) {
    // Asked before anything is computed, so a width that would not fit ends with a message and not
    // with a long run that fails.
    if (const auto refusal = BasinStatsRefusal(options.width, options.edges)) {
        Say(*refusal);
        return 1;
    }
    BasinStats stats;
    try {
        // Lives inside the try block, so it is destroyed before a handler runs; its line is then
        // ended and the message below starts on a fresh one.
        Progress progress("row class slots");
        stats = ComputeBasinStats(
            options.rule, options.width, options.edges,
            [&](std::uint64_t done, std::uint64_t total) { progress.Show(done, total); }, options.threads);
    } catch (const std::bad_alloc&) {
        Say("not enough memory for the basin statistics of " + std::to_string(options.width) + " cells");
        return 1;
    }
    if (options.csv)
        WriteBasinStatsCsv(stdout, stats);
    else
        WriteBasinStatsTable(stdout, stats);
    return 0;
}

// Where one row goes, a line a figure; what is not known said on
// standard error.
int WriteBasinOf(const BasinsOptions& options) {
    const int width = static_cast<int>(options.row.size());
    std::uint64_t row = 0;
    // Packs cell x into bit x, so "1101" becomes 1 + 2 + 8 = 11. The cell is widened to 64 bits
    // before the shift, because x can reach 63.
    for (int x = 0; x < width; ++x) row |= std::uint64_t{options.row[static_cast<std::size_t>(x)]} << x;
    RowBasin found;
    try {
        Progress progress;
        found = BasinOfRow(
            options.rule, row, width, options.edges,
            [&](std::uint64_t done, std::uint64_t total) { progress.Show(done, total); }, options.threads);
    } catch (const std::length_error&) {
        Say("rule " + std::to_string(options.rule) + " has more kinds of basin at this width than can be counted");
        return 1;
    } catch (const std::bad_alloc&) {
        Say("not enough memory for the basins of " + std::to_string(width) + " cells");
        return 1;
    }
    std::string attractor(static_cast<std::size_t>(width), '0');
    // Unpacks in the same order as the packing above, so the attractor reads from the left just as
    // ROW does.
    for (int x = 0; x < width; ++x)
        if ((found.attractor >> x) & 1) attractor[static_cast<std::size_t>(x)] = '1';
    std::fprintf(stdout, "period %" PRIu64 "\ntransient %" PRIu64 "\nattractor %s\n", found.period, found.transient,
                 attractor.c_str());
    // Size and height are printed together or not at all. Without them the three lines above still
    // stand, the reason goes to standard error, and the status stays 0. The fallback words serve
    // when BasinFieldRefusal itself has no objection to the width.
    if (found.size && found.height) {
        std::fprintf(stdout, "size %" PRIu64 "\nheight %" PRIu64 "\n", *found.size, *found.height);
    } else {
        const auto refusal = BasinFieldRefusal(width, options.edges);
        Say("the basin's size and height are not known: " + refusal.value_or("its field was not computed"));
    }
    return 0;
}

int WriteJumps(const BasinsOptions& options) {
    if (const auto refusal = StateSpaceRefusal("the attractor jumps", options.width, options.edges,
                                               AttractorJumpsBytes(options.width, options.edges))) {
        Say(*refusal);
        return 1;
    }
    try {
        // Optional so that the jumps can be built inside the inner block and outlive it; the end
        // of that block ends the progress line before any output is written.
        std::optional<AttractorJumps> jumps;
        {
            Progress progress("row visits");
            jumps.emplace(options.rule, options.width, options.edges,
                          [&](std::uint64_t done, std::uint64_t total) { progress.Show(done, total); });
        }
        if (options.output.empty()) {
            WriteAttractorJumpsCsv(stdout, *jumps);
        } else {
            const BasinField& field = jumps->Field();
            const std::vector<std::vector<double>> shares = JumpShares(*jumps);
            // DrawJumpGraph runs inside this try block, so its lack of memory is reported as that
            // of the jumps, while failures in writing the file are handled by WritePicture, whose
            // status is passed on.
            return WritePicture(options, DrawJumpGraph(field, shares),
                                "Attractor jumps of rule " + std::to_string(field.rule) + ", " +
                                    std::to_string(field.width) + " cells, edges " +
                                    std::string(EdgesName(field.edges)));
        }
    } catch (const std::bad_alloc&) {
        Say("not enough memory for the attractor jumps of " + std::to_string(options.width) + " cells");
        return 1;
    }
    return 0;
}

// The field as a table, a CSV or a picture; 1 when it would not fit.
int WriteField(const BasinsOptions& options) {
    if (const auto refusal = BasinFieldRefusal(options.width, options.edges)) {
        Say(*refusal);
        return 1;
    }
    // Declared outside the try block because the field is still needed after the progress line has
    // ended.
    BasinField field;
    try {
        Progress progress("row class slots");
        field = ComputeBasinField(
            options.rule, options.width, options.edges,
            [&](std::uint64_t done, std::uint64_t total) { progress.Show(done, total); }, options.threads);
    } catch (const std::length_error&) {
        Say("rule " + std::to_string(options.rule) + " has more kinds of basin at this width than can be counted");
        return 1;
    } catch (const std::bad_alloc&) {
        Say("not enough memory for the basins of " + std::to_string(options.width) + " cells");
        return 1;
    }
    // OUTPUT is looked at before --csv; the parser refuses the two together, so neither is
    // silently dropped.
    if (!options.output.empty()) return Draw(options, field);
    if (options.csv)
        WriteBasinCsv(stdout, field);
    else
        WriteBasinTable(stdout, field);
    return 0;
}

// Runs the one mode the options ask for, then checks standard output once for all of them. The
// order of the tests settles which mode wins, with the plain field last. A mode that failed has
// already said why, so its status is returned at once.
int Run(const BasinsOptions& options) {
    BufferStandardOutput();
    if (options.predecessors) {
        WritePredecessors(stdout, Predecessors(options.rule, options.row, options.edges), options.limit);
    } else if (options.basinOf) {
        if (const int failed = WriteBasinOf(options)) return failed;
    } else if (options.jumps) {
        if (const int failed = WriteJumps(options)) return failed;
    } else if (options.stats) {
        if (const int failed = WriteStats(options)) return failed;
    } else {
        if (const int failed = WriteField(options)) return failed;
    }
    // Both tests are needed: the flush catches what was still buffered, and ferror remembers a
    // write that failed earlier, after which a flush can still succeed.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    // errno may be 0 by now, and a general input/output error is then reported in its place.
    Say("cannot write to standard output: " + CauseInWords(errno != 0 ? errno : EIO));
    return 1;
}

}  // namespace
}  // namespace brindle

// The parser gives one of three things: a usage error, a request for help or version, or options
// to run. The exit status is 2 for a usage error, 1 for a failure while running and 0 for success.
int main(int argc, char** argv) {
    const brindle::ParsedBasins parsed = brindle::ParseBasinsArguments({argv + 1, argv + argc});
    if (const auto* error = std::get_if<brindle::BasinsUsageError>(&parsed)) {
        brindle::Say(error->message);
        std::fputs("Try 'brindle-basins --help'.\n", stderr);
        return 2;
    }
    if (const auto* request = std::get_if<brindle::ProgramRequest>(&parsed)) {
        const char* text =
            *request == brindle::ProgramRequest::Help ? brindle::BasinsUsage : "Brindle " BRINDLE_VERSION "\n";
        // Flushed here so that a full disk or closed output still turns into status 1.
        return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    }
    brindle::RemoveTemporaryOnStopSignals();
    return brindle::Run(std::get<brindle::BasinsOptions>(parsed));
}
