/*
 * Answers a lone help or version option on standard output, and otherwise hands the arguments to
 * the window application and returns its result.
 */
#include <cstdio>
#include <cstring>

#include "resources/version.h"
#include "window/automaton_app.h"

namespace {

constexpr const char* Usage =
    "Usage: brindle [--help] [--version]\n"
    "Opens Brindle's window: an explorer for the 256 elementary cellular\n"
    "automata. Pick a rule, step it or let it run, magnify and pan the\n"
    "picture, paint cells, save it as PNG and write a catalogue of all rules.\n"
    "In the window, F1 lists the keys and the mouse actions.\n"
    "\n"
    "  -h, --help  show this text\n"
    "  --version   show the version\n"
    "\n"
    "Qt's own options (such as -platform) are taken as well.\n";

// Output is buffered, so a failed write may show only at the flush; the caller then exits with 1.
bool Print(const char* text) { return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0; }

}  // namespace

int main(int argc, char** argv) {
    // Asked before any window system is needed.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return Print("Brindle " BRINDLE_VERSION "\n") ? 0 : 1;
    // Only as the sole argument: together with others, the option goes to the application.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return Print(Usage) ? 0 : 1;
    brindle::AutomatonApp app(argc, argv);
    return app.Run();
}
