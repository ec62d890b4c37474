// brindle-render: any rule from any first row, at any size, to a picture or
// a text, for scripts. Rows are streamed, so memory follows the width.

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/bit_ring.h"
#include "export/file_error.h"
#include "export/whole_file.h"
#include "render/options.h"

namespace brindle {
namespace {

// "generation G of N" on one line of a terminal, now and then, once a render
// has taken long enough to be worth watching.
class Progress {
public:
    Progress(std::int64_t total, bool shown) : total_(total), shown_(shown), start_(Clock::now()), last_(start_) {}
    ~Progress() {
        if (written_) std::fputs("\n", stderr);
    }
    void Show(std::int64_t done) {
        if (!shown_ || (done & 1023) != 0) return;
        const Clock::time_point now = Clock::now();
        if (now - start_ < std::chrono::milliseconds(500) || now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        written_ = true;
        std::fprintf(stderr, "\rgeneration %" PRId64 " of %" PRId64 " (%d %%)", done, total_,
                     static_cast<int>(100 * done / total_));
    }

private:
    using Clock = std::chrono::steady_clock;
    std::int64_t total_;
    bool shown_;
    Clock::time_point start_, last_;
    bool written_ = false;
};

std::uint64_t FreshSeed() {
    std::random_device device;
    return (std::uint64_t{device()} << 32) | device();
}

int Render(RenderOptions options) {
    if (options.firstRow.mode == FirstRow::Mode::Random && !options.seedGiven) {
        options.firstRow.seed = FreshSeed();
        std::fprintf(stderr, "seed %" PRIu64 "\n", options.firstRow.seed);
    }
    BitRing ring(options.width);
    ring.SetCells(FirstRowCells(options.firstRow, options.width));
    const auto draw = [&](std::FILE* file) {
        int cause = 0;
        const auto writer =
            StartBitPicture(options.format, file, options.width, options.generations, options.zoom, cause);
        if (!writer) return cause;
        Progress progress(options.generations, isatty(STDERR_FILENO) != 0);
        for (std::int64_t generation = 0; generation < options.generations; ++generation) {
            if (generation > 0) ring.Step(options.rule);
            if ((cause = writer->WriteRow(ring.Words())) != 0) return cause;
            progress.Show(generation);
        }
        return writer->Finish();
    };
    try {
        if (options.output == "-") {
            int cause = draw(stdout);
            if (cause == 0 && std::fflush(stdout) != 0) cause = errno;
            if (cause != 0) throw FileError(cause, "standard output");
        } else {
            WriteWholeFile(options.output, FileKind::Batch, draw);
        }
    } catch (const FileError& error) {
        std::fprintf(stderr, "%s\n", error.Message().c_str());
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    const brindle::ParsedRender parsed = brindle::ParseRenderArguments({argv + 1, argv + argc});
    if (const auto* error = std::get_if<brindle::RenderUsageError>(&parsed)) {
        std::fprintf(stderr, "brindle-render: %s\n%s", error->message.c_str(), brindle::RenderUsage);
        return 2;
    }
    if (const auto* request = std::get_if<brindle::RenderRequest>(&parsed)) {
        const char* text =
            *request == brindle::RenderRequest::Help ? brindle::RenderUsage : "Brindle " BRINDLE_VERSION "\n";
        return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    }
    brindle::RemoveTemporaryOnStopSignals();
    return brindle::Render(std::get<brindle::RenderOptions>(parsed));
}
