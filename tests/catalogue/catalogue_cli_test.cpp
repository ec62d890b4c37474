// brindle-catalogue as a script would run it: its exit codes, what it prints
// and what it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "export/catalogue.h"
#include "tests/support/png_reader.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

class CatalogueCliTest : public ::testing::Test {
protected:
    CatalogueCliTest() : folder_(fs::temp_directory_path() / ("brindle-cli-" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~CatalogueCliTest() override { fs::remove_all(folder_); }

    // Runs the program in the test's folder with stdout and stderr in files.
    // Runs the program in the test's folder with stdout and stderr in files,
    // after prefix (a command that runs it as another user, say).
    Outcome Run(const std::string& arguments, const std::string& prefix = "") const {
        const std::string command = "cd '" + folder_.string() + "' && " + prefix + "'" BRINDLE_CATALOGUE_PATH "' " +
                                    arguments + " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        return {WEXITSTATUS(status), Read(folder_ / "stdout.txt"), Read(folder_ / "stderr.txt")};
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::size_t FileCount(const fs::path& path) const {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_ / path)) ++count;
        return count;
    }

    fs::path folder_;
};

TEST_F(CatalogueCliTest, WritesAllRulesQuietlyIntoAFolderItCreates) {
    const Outcome outcome = Run("deep/er/out");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(FileCount("deep/er/out"), CatalogueFileCount());
    EXPECT_EQ(fs::file_size(folder_ / "deep/er/out/000.txt"), 8450u);
}

// A file in the way ends the run at once, and names where it was going.
TEST_F(CatalogueCliTest, WritesIntoPicsByDefault) {
    fs::create_directories(folder_ / "Pics/000.png");
    const Outcome outcome = Run("");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "brindle-catalogue: Pics/000.png is a folder, not a file\n");
}

// Help is the usage on standard output; a bad argument is named on
// standard error, escaped, with where to find help.
TEST_F(CatalogueCliTest, UsageAndItsExitCodes) {
    struct Case {
        const char* arguments;
        int exitCode;
        bool usageOnStdout;
        const char* problem;
    };
    const std::string longOption = "--" + std::string(300, 'z');
    const std::string longOptionShown = "unknown option --" + std::string(58, 'z') + "… (302 characters)";
    const Case cases[] = {
        {"--help", 0, true, nullptr},
        {"-h", 0, true, nullptr},
        {"-x", 2, false, "unknown option -x"},
        {"''", 2, false, "the folder name is empty"},
        {"--zoom=3 out", 2, false, "unknown option --zoom=3"},
        {"one two", 2, false, "one folder at most"},
        {"'-\x1b[2J\n'", 2, false, "unknown option -\\x1b[2J\\n"},
        {longOption.c_str(), 2, false, longOptionShown.c_str()},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(outcome.out.starts_with("Usage: brindle-catalogue [DIR]\n"), c.usageOnStdout) << c.arguments;
        EXPECT_EQ(outcome.err, c.problem == nullptr ? std::string()
                                                    : std::string("brindle-catalogue: ") + c.problem +
                                                          "\nTry 'brindle-catalogue --help'.\n");
    }
    EXPECT_EQ(FileCount("."), 2u);  // stdout.txt and stderr.txt only
}

TEST_F(CatalogueCliTest, HelpThatCannotBeWrittenExits1) {
    const int status = std::system("'" BRINDLE_CATALOGUE_PATH "' --help >/dev/full 2>/dev/null");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// A folder that cannot be made is named with what is in the way or the
// cause; nothing is written.
// Root may write anywhere, so the locked folder is tried as nobody.
TEST_F(CatalogueCliTest, FolderThatCannotBeMadeIsReportedAndExits1) {
    std::ofstream(folder_ / "plain") << "a file, not a folder";
    ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0644), 0);
    fs::create_directory(folder_ / "locked");
    fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string asNobody = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"plain", "brindle-catalogue: plain is a file, not a folder\n"},
        {"fifo", "brindle-catalogue: fifo is a FIFO, not a folder\n"},
        {"/dev/null", "brindle-catalogue: /dev/null is a device, not a folder\n"},
        {"plain/out", "brindle-catalogue: cannot make the folder plain/out: plain is not a folder\n"},
        {"locked/out", "brindle-catalogue: cannot make the folder locked/out: permission denied\n"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Run(c.arguments, asNobody);
        EXPECT_EQ(outcome.exitCode, 1) << c.arguments;
        EXPECT_EQ(outcome.err, c.message);
        EXPECT_EQ(outcome.out, "");
    }
    EXPECT_EQ(FileCount("locked"), 0u);
}

// Stopped at any moment, the program leaves only whole files behind: no
// temporary file, every text complete, every picture readable.
TEST_F(CatalogueCliTest, StoppedBySignalLeavesOnlyWholeFiles) {
    const struct {
        int signal;
        int milliseconds;
    } stops[] = {{SIGTERM, 0}, {SIGINT, 100}, {SIGTERM, 250}, {SIGINT, 400}, {SIGQUIT, 150}, {SIGHUP, 50}};
    for (const auto& stop : stops) {
        const fs::path out = folder_ / ("stopped-" + std::to_string(stop.milliseconds));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            execl(BRINDLE_CATALOGUE_PATH, BRINDLE_CATALOGUE_PATH, out.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The folder is made once the program handles the signals.
        while (!fs::exists(out) && waitpid(child, nullptr, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(stop.milliseconds));
        kill(child, stop.signal);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_TRUE(WEXITSTATUS(status) == 128 + stop.signal || WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
        for (const auto& entry : fs::directory_iterator(out)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".txt")) {
                EXPECT_EQ(entry.file_size(), 8450u) << name;
            } else {
                EXPECT_TRUE(name.ends_with(".png") && test::ReadPng(entry.path().string())) << name;
            }
        }
    }
}

}  // namespace
}  // namespace brindle
