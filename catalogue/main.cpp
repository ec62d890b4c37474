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

#include "export/catalogue.h"
#include "export/file_error.h"
#include "export/whole_file.h"
#include "resources/dialog_templates.h"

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
        const int rule = view_.GetAutomaton().ruleNumber;
        pass_ += rule == 0 ? 1 : 0;
        std::fprintf(stderr, "\rpass %d of %zu: rule %s, %3d of %d", pass_, std::size(CataloguePlan),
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
        std::fprintf(stderr, "%s\n", error.Message().c_str());
        return 1;
    }

    Automaton automaton;
    View view(automaton);
    view.CreateView(PictureArea.x, PictureArea.y, PictureArea.width, PictureArea.height);
    ReportingHost host(view, isatty(STDERR_FILENO) != 0);
    try {
        GenerateCatalogue(view, host, folder);
    } catch (const FileError& error) {
        host.EndLine();
        std::fprintf(stderr, "%s\n", error.Message().c_str());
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
            std::fprintf(stderr, "brindle-catalogue: unknown option %s\n%s", arg.c_str(), brindle::Usage);
            return 2;
        } else {
            folders.push_back(arg);
        }
    }
    if (folders.size() > 1) {
        std::fprintf(stderr, "brindle-catalogue: one folder at most\n%s", brindle::Usage);
        return 2;
    }
    if (!folders.empty() && folders.front().empty()) {
        std::fprintf(stderr, "brindle-catalogue: the folder name is empty\n%s", brindle::Usage);
        return 2;
    }
    return brindle::Run(folders.empty() ? "Pics" : folders.front());
}
