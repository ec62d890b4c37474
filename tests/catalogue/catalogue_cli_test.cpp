// brindle-catalogue as a script would run it: its exit codes, what it prints
// and what it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
    Outcome Run(const std::string& arguments) const {
        const std::string command =
            "cd '" + folder_.string() + "' && '" BRINDLE_CATALOGUE_PATH "' " + arguments + " >stdout.txt 2>stderr.txt";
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
    EXPECT_EQ(FileCount("deep/er/out"), 768u);
    EXPECT_EQ(fs::file_size(folder_ / "deep/er/out/000.txt"), 8450u);
}

TEST_F(CatalogueCliTest, WritesIntoPicsByDefault) {
    EXPECT_EQ(Run("").exitCode, 0);
    EXPECT_EQ(FileCount("Pics"), 768u);
}

TEST_F(CatalogueCliTest, UsageAndItsExitCodes) {
    struct Case {
        const char* arguments;
        int exitCode;
        bool usageOnStdout;
        bool usageOnStderr;
    };
    const Case cases[] = {
        {"--help", 0, true, false},
        {"-x", 2, false, true},
        {"--zoom=3 out", 2, false, true},
        {"one two", 2, false, true},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(outcome.out.find("Usage: brindle-catalogue [DIR]") != std::string::npos, c.usageOnStdout);
        EXPECT_EQ(outcome.err.find("Usage: brindle-catalogue [DIR]") != std::string::npos, c.usageOnStderr);
    }
    EXPECT_EQ(FileCount("."), 2u);  // stdout.txt and stderr.txt only
}

TEST_F(CatalogueCliTest, FileErrorSaysWhatTheWindowSaysAndExits1) {
    std::ofstream(folder_ / "plain") << "a file, not a folder";
    const Outcome outcome = Run("plain/out");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "plain/out/000.png contains an invalid path.\n");
    EXPECT_EQ(outcome.out, "");
}

}  // namespace
}  // namespace brindle
