// brindle-render on many threads writes the very bytes it writes on one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/options.h"
#include "tests/render/run_render.h"
#include "tests/support/temp_folder.h"

namespace brindle {
namespace {

// Rules with and without a live background, odd ones among them; every
// edges the bands can step; rows of several bands (64 words each at
// least) and of one, widths not a multiple of 64 and smaller than the
// threads; generations that end within a block; a zoomed picture, and a
// wrapped one that draws from two copies of its first row.
TEST(RenderThreadsTest, EveryFormatIsByteForByteTheOneThreadsPicture) {
    const struct {
        int rule;
        const char* edges;
        int width;
        int generations;
        std::string more;
    } cases[] = {
        {30, "ring", 20031, 300, ""},
        {110, "dead", 33000, 150, ""},
        {1, "live", 24577, 130, ""},
        {105, "mirror", 16385, 200, ""},
        {90, "ring", 4 * 4096 + 1, 1100, ""},
        {30, "ring", 1000, 300, ""},
        {110, "dead", 4161, 1000, ""},
        {90, "live", 777, 500, ""},
        {0, "mirror", 2000, 333, ""},
        {255, "ring", 130, 200, ""},
        {1, "dead", 65, 129, ""},
        {105, "mirror", 5000, 700, ""},
        {105, "live", 3, 50, ""},
        {110, "ring", 100, 50, ""},
        {30, "mirror", 8200, 100, "--zoom 3"},
        {110, "ring", 9000, 120, "--generation 50 --recipe wrap=150"},
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        for (const std::string format : {"pbm", "txt", "png"}) {
            const std::string run = std::to_string(c.rule) + " --width " + std::to_string(c.width) +
                                    " --generations " + std::to_string(c.generations) + " --edges " + c.edges +
                                    " --start random --seed 11 " + c.more;
            SCOPED_TRACE(run + " ." + format);
            const std::string one = folder.File("one." + format);
            ASSERT_EQ(test::Render(run + " '" + one + "' --threads 1", folder).exitCode, 0);
            for (const int threads : {3, 8}) {
                const std::string many = folder.File("many." + format);
                ASSERT_EQ(test::Render(run + " '" + many + "' --threads " + std::to_string(threads), folder).exitCode,
                          0);
                ASSERT_EQ(test::ReadBytes(many), test::ReadBytes(one)) << threads << " threads";
            }
        }
    }
}

// Without --threads a run past the threshold takes every core: standard
// output's PBM is the one thread's.
TEST(RenderThreadsTest, TheDefaultThreadsDrawTheSamePicture) {
    test::TempFolder folder;
    const std::string run = "110 - --width 262145 --generations 1024 --start random --seed 3 --edges mirror";
    ASSERT_EQ(test::Render(run + " --threads 1 >'" + folder.File("one.pbm") + "'", folder).exitCode, 0);
    ASSERT_EQ(test::Render(run + " >'" + folder.File("all.pbm") + "'", folder).exitCode, 0);
    EXPECT_EQ(test::ReadBytes(folder.File("all.pbm")), test::ReadBytes(folder.File("one.pbm")));
}

TEST(RenderThreadsTest, BadThreadCountsAreRefused) {
    for (const std::string value : {"0", "-1", "257", "x", "1.5", "", "99999999999999999999"}) {
        const ParsedRender parsed = ParseRenderArguments({"30", "a.png", "--threads", value});
        ASSERT_TRUE(std::holds_alternative<RenderUsageError>(parsed)) << value;
        EXPECT_EQ(std::get<RenderUsageError>(parsed).message,
                  "--threads must be a whole number from 1 to 256, not '" + value + "'");
    }
    EXPECT_EQ(std::get<RenderUsageError>(ParseRenderArguments({"30", "a.png", "--threads"})).message,
              "--threads needs a value");
    EXPECT_EQ(std::get<RenderOptions>(ParseRenderArguments({"30", "a.png", "--threads", "256"})).threads, 256);
    EXPECT_EQ(std::get<RenderOptions>(ParseRenderArguments({"30", "a.png"})).threads, 0);
}

}  // namespace
}  // namespace brindle
