// brindle-measure: a run's measures a generation (live cells, density,
// neighbourhood entropy, the difference a flipped cell makes) as CSV, its
// cycle, its columns' time-series measures, or a rule's Derrida plot, for
// scripts. Rows are stepped and measured one at a time, so memory follows
// the width.

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "export/command_line_message.h"
#include "measure/block_output.h"
#include "measure/derrida_plot.h"
#include "measure/measure_run.h"
#include "measure/options.h"
#include "resources/version.h"

namespace brindle {
namespace {

// Writes "brindle-measure: ", message and a line end on standard error.
void Say(const std::string& message) { std::fprintf(stderr, "brindle-measure: %s\n", message.c_str()); }

std::uint64_t FreshSeed() {
    std::random_device device;
    return (std::uint64_t{device()} << 32) | device();
}

int Measure(MeasureOptions options) {
    const bool drawsRows = options.derrida || options.firstRow.mode == FirstRow::Mode::Random;
    if (drawsRows && !options.seedGiven) {
        options.firstRow.seed = FreshSeed();
        Say("seed " + std::to_string(options.firstRow.seed));
    }
    if (const auto refusal = MeasureMemoryRefusal(options)) {
        Say(*refusal + ": give fewer --threads");
        return 1;
    }
    BlockOutput out(STDOUT_FILENO);
    if (options.recipeComment) out.Text("# " + FormatRecipe(RecipeOf(options)) + "\n");  // the seed drawn in it
    const int cause = options.derrida   ? WriteDerridaPlot(options, out)
                      : options.cycle   ? WriteCycleLine(options, out)
                      : options.summary ? WriteSummaryLines(options, out)
                                        : WriteMeasureTable(options, out);
    if (cause == 0) return 0;
    Say("cannot write to standard output: " + CauseInWords(cause));
    return 1;
}

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    const brindle::ParsedMeasure parsed = brindle::ParseMeasureArguments({argv + 1, argv + argc});
    if (const auto* error = std::get_if<brindle::MeasureUsageError>(&parsed)) {
        brindle::Say(error->message);
        std::fputs("Try 'brindle-measure --help'.\n", stderr);
        return 2;
    }
    if (const auto* request = std::get_if<brindle::MeasureRequest>(&parsed)) {
        const char* text =
            *request == brindle::MeasureRequest::Help ? brindle::MeasureUsage : "Brindle " BRINDLE_VERSION "\n";
        return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    }
    return brindle::Measure(std::get<brindle::MeasureOptions>(parsed));
}
