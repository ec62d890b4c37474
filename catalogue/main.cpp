// brindle-catalogue: the catalogue of all 256 rules without a window. It
// writes exactly what "Generate" writes from a freshly started window.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "core/shortened_text.h"
#include "export/catalogue.h"
#include "export/command_line_message.h"
#include "export/file_error.h"
#include "export/whole_file.h"
#include "resources/version.h"

namespace brindle {
namespace {

constexpr const char* Usage =
    "Usage: brindle-catalogue [DIR]\n"
    "Writes the catalogue of all 256 elementary cellular automata into DIR\n"
    "(default: Pics), creating it when missing: for each rule NNN, NNN.png\n"
    "(64 generations), NNN.txt (their cells as 0 and 1) and NNN.zoom.png\n"
    "(16 generations, 4 pixels a cell).\n"
    "\n"
    "  -h, --help  show this text\n"
    "  --version   show the version\n";

// Writes "brindle-catalogue: ", message and a line end on standard error.
void Say(const std::string& message) { std::fprintf(stderr, "brindle-catalogue: %s\n", message.c_str()); }

// A bad command line: the problem, and where to look for help.
int UsageError(const std::string& problem) {
    Say(problem);
    std::fputs("Try 'brindle-catalogue --help'.\n", stderr);
    return 2;
}

// The plain steps, and the rule being written on one line of a terminal.
class ReportingHost final : public PlainCatalogueHost {
public:
    ReportingHost(View& view, bool report) : PlainCatalogueHost(view), report_(report) {}
    ~ReportingHost() override { EndLine(); }
    // Ends the progress line, so that what follows starts a line of its own.
    void EndLine() {
        if (reported_) std::fputs("\n", stderr);
        reported_ = false;
    }
    void WriteControls() override {
        if (!report_) return;
        const int rule = view_.GetAutomaton().Rule();
        pass_ += rule == 0 ? 1 : 0;
        std::fprintf(stderr, "\rbrindle-catalogue: pass %d of %zu: rule %s, %3d of %d", pass_, std::size(CataloguePlan),
                     RuleName(rule).c_str(), rule + 1, CatalogueRules);
        reported_ = true;
    }

private:
    bool report_;
    bool reported_ = false;
    int pass_ = 0;
};

// The folder, made when missing; throws FileError naming it when it cannot
// be made or is not a folder.
void MakeFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (std::filesystem::is_directory(folder)) return;
    throw FileError(error && error.value() != EEXIST ? error.value() : ENOTDIR, folder);
}

int Run(const std::string& folder) {
    RemoveTemporaryOnStopSignals();
    try {
        MakeFolder(folder);
    } catch (const FileError& error) {
        Say(DescribeForCommandLine(error, Wanted::Folder));
        return 1;
    }

    CatalogueStage stage;
    ReportingHost host(stage.view, isatty(STDERR_FILENO) != 0);
    try {
        GenerateCatalogue(stage.view, host, folder);
    } catch (const FileError& error) {
        host.EndLine();
        Say(DescribeForCommandLine(error));
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    std::vector<std::string> folders;
    bool optionsEnd = false;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (!optionsEnd && arg == "--version") {
            const bool written = std::fputs("Brindle " BRINDLE_VERSION "\n", stdout) >= 0 && std::fflush(stdout) == 0;
            return written ? 0 : 1;
        }
        if (!optionsEnd && (arg == "--help" || arg == "-h")) {
            const bool written = std::fputs(brindle::Usage, stdout) >= 0 && std::fflush(stdout) == 0;
            return written ? 0 : 1;
        }
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            return brindle::UsageError("unknown option " + brindle::Printable(brindle::Shortened(arg)));
        } else {
            folders.push_back(arg);
        }
    }
    if (folders.size() > 1) {
        return brindle::UsageError("one folder at most");
    }
    if (!folders.empty() && folders.front().empty()) {
        return brindle::UsageError("the folder name is empty");
    }
    return brindle::Run(folders.empty() ? "Pics" : folders.front());
}
