// brindle-render: any rule from any first row, at any size, to a picture or
// a text, for scripts. Rows are streamed, so memory follows the width.

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "export/command_line_message.h"
#include "export/file_error.h"
#include "export/whole_file.h"
#include "render/options.h"
#include "render/render_run.h"
#include "resources/version.h"

namespace brindle {
namespace {

// Writes "brindle-render: ", message and a line end on standard error.
void Say(const std::string& message) { std::fprintf(stderr, "brindle-render: %s\n", message.c_str()); }

// "generation G of N" on one line of a terminal, at most five times a
// second, once a render has run for half a second. N counts the generations
// stepped before the picture's first as well as those drawn; a wrapped
// picture, which steps its first generations twice, counts them twice.
class Progress {
public:
    explicit Progress(std::int64_t total)
        : total_(total), shown_(isatty(STDERR_FILENO) != 0), next_(Clock::now() + std::chrono::milliseconds(500)) {}
    ~Progress() {
        if (written_) std::fputs("\n", stderr);
    }
    // After generation `generation` (from 0) is written.
    void Show(std::int64_t generation) {
        if (!shown_) return;
        const Clock::time_point now = Clock::now();
        if (now < next_) return;
        next_ = now + std::chrono::milliseconds(200);
        written_ = true;
        std::fprintf(stderr, "\rbrindle-render: generation %" PRId64 " of %" PRId64 " (%d %%)", generation + 1, total_,
                     static_cast<int>(100 * (generation + 1) / total_));
    }

private:
    using Clock = std::chrono::steady_clock;
    std::int64_t total_;
    bool shown_;
    Clock::time_point next_;
    bool written_ = false;
};

std::uint64_t FreshSeed() {
    std::random_device device;
    return (std::uint64_t{device()} << 32) | device();
}

// Why a text or PBM file cannot fit in the space left to unprivileged users
// on its file system, or nothing. The size of a PNG or an SVG is not known
// before it is written, and standard output is not checked.
std::optional<std::string> NoRoomFor(const RenderOptions& options) {
    if (options.output == "-") return std::nullopt;
    const auto needed = BitPictureBytes(options.format, options.width, PictureRows(options), options.zoom);
    struct statvfs space {};
    // A file system that counts no blocks (procfs, sysfs) says nothing of its room.
    if (!needed || statvfs(FolderOf(options.output).c_str(), &space) != 0 || space.f_blocks == 0) return std::nullopt;
    const std::uint64_t free = std::uint64_t{space.f_bavail} * space.f_frsize;
    if (*needed <= free) return std::nullopt;
    return "cannot write " + PrintableName(options.output) + ": it needs " + std::to_string(*needed) + " bytes, and " +
           std::to_string(free) + " are free there";
}

int Render(RenderOptions options) {
    if (const auto problem = NoRoomFor(options)) {
        Say(*problem);
        return 1;
    }
    if (const auto refusal = RenderMemoryRefusal(options)) {
        Say(*refusal + ": give fewer --threads");
        return 1;
    }
    if (options.firstRow.mode == FirstRow::Mode::Random && !options.seedGiven) {
        options.firstRow.seed = FreshSeed();
        Say("seed " + std::to_string(options.firstRow.seed));
    }
    Progress progress(RenderWork(options));
    const auto draw = [&](std::FILE* file) {
        return WriteRenderPicture(options, file, [&](std::int64_t done) { progress.Show(done); });
    };
    if (options.output == "-") {
        BufferStandardOutput();
        int cause = draw(stdout);
        if (cause == 0 && std::fflush(stdout) != 0) cause = errno;
        if (cause == 0) return 0;
        Say("cannot write to standard output: " + CauseInWords(cause));
        return 1;
    }
    try {
        WriteWholeFile(options.output, FileKind::Batch, draw);
    } catch (const FileError& error) {
        Say(DescribeForCommandLine(error));
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    const brindle::ParsedRender parsed = brindle::ParseRenderArguments({argv + 1, argv + argc});
    if (const auto* error = std::get_if<brindle::RenderUsageError>(&parsed)) {
        brindle::Say(error->message);
        std::fputs("Try 'brindle-render --help'.\n", stderr);
        return 2;
    }
    if (const auto* request = std::get_if<brindle::RenderRequest>(&parsed)) {
        const char* text =
            *request == brindle::RenderRequest::Help ? brindle::RenderUsage : "Brindle " BRINDLE_VERSION "\n";
        return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    }
    const auto& options = std::get<brindle::RenderOptions>(parsed);
    if (options.output == "-" && isatty(STDOUT_FILENO)) {
        brindle::Say("will not write a PBM picture to a terminal: redirect standard output, or name a file");
        return 2;
    }
    brindle::RemoveTemporaryOnStopSignals();
    return brindle::Render(options);
}
