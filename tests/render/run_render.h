#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace brindle::test {

// What a run of brindle-render left: its exit code (-1 when a signal ended
// it) and its standard error.
struct Outcome {
    int exitCode;
    std::string err;
};

// Runs brindle-render (BRINDLE_RENDER_PATH) through the shell with
// arguments, after prefix (a ulimit, say), with standard error in a file of
// the folder that is gone when it returns.
inline Outcome Render(const std::string& arguments, const TempFolder& folder, const std::string& prefix = "") {
    const std::string command =
        prefix + "'" BRINDLE_RENDER_PATH "' " + arguments + " 2>'" + folder.File("stderr") + "'";
    const int status = std::system(command.c_str());
    const std::string err = ReadBytes(folder.File("stderr"));
    std::filesystem::remove(folder.File("stderr"));
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

// text in single quotes for the shell.
inline std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace brindle::test
