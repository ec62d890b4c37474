#include <cstdio>
#include <cstring>

#include "window/automaton_app.h"

int main(int argc, char** argv) {
    // Asked before any window system is needed.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return std::fputs("Brindle " BRINDLE_VERSION "\n", stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    brindle::AutomatonApp app(argc, argv);
    return app.Run();
}
