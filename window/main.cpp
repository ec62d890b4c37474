#include "window/automaton_app.h"

int main(int argc, char** argv) {
    brindle::AutomatonApp app(argc, argv);
    return app.Run();
}
