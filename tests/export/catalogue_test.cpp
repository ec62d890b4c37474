#include "export/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "export/file_error.h"
#include "tests/support/colors.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

namespace brindle {
namespace {

using test::Black;
using test::White;

using test::ReadPng;

// The catalogue's files in the order they are written.
std::vector<std::string> WritingOrder() {
    std::vector<std::string> names;
    for (const CataloguePass& pass : CataloguePlan)
        for (int rule = 0; rule < CatalogueRules; ++rule)
            for (const CatalogueFile& file : pass.files) names.push_back(RuleName(rule) + file.suffix);
    return names;
}

// How many files are due once `runs` rules have been run and written.
std::size_t FilesDueAfter(std::size_t runs) {
    std::size_t due = 0;
    for (const CataloguePass& pass : CataloguePlan) {
        const std::size_t inPass = std::min<std::size_t>(runs, CatalogueRules);
        due += inPass * pass.files.size();
        runs -= inPass;
    }
    return due;
}

// A plain host that notes, as each rule's run finishes, the state the
// catalogue has set up and whether exactly the files due by then exist.
class RecordingHost final : public PlainCatalogueHost {
public:
    struct Run {
        int rule;
        int zoom;
        int offsetX;
        bool controlsShowRule;
        int steps;
        bool filesDueExist;
    };

    RecordingHost(View& view, const test::TempFolder& folder) : PlainCatalogueHost(view), folder_(folder) {}

    void WriteControls() override { controlsRule_ = view_.GetAutomaton().Rule(); }
    void ResetRun() override {
        steps_ = 0;
        PlainCatalogueHost::ResetRun();
    }
    void StepRun() override {
        ++steps_;
        PlainCatalogueHost::StepRun();
    }
    void FinishRun() override {
        static const std::vector<std::string> order = WritingOrder();
        std::vector<std::string> due(order.begin(), order.begin() + FilesDueAfter(runs.size()));
        std::sort(due.begin(), due.end());
        const int rule = view_.GetAutomaton().Rule();
        runs.push_back({rule, view_.zoom, view_.offsetX, controlsRule_ == rule, steps_, folder_.Names() == due});
        controlsRule_ = -1;
        steps_ = -1;
        PlainCatalogueHost::FinishRun();
    }

    std::vector<Run> runs;

private:
    const test::TempFolder& folder_;
    int controlsRule_ = -1;  // the rule as the controls were last written
    int steps_ = -1;         // -1 until the run is reset
};

// Draws after every reset and step, as the Reset and Step commands do.
class DrawingHost final : public CatalogueHost {
public:
    explicit DrawingHost(View& view) : view_(view) {}
    void WriteControls() override {}
    void ResetRun() override {
        view_.GetAutomaton().ResetGrid(sink_);
        view_.RedrawView(sink_);
    }
    void StepRun() override {
        view_.GetAutomaton().ComputeNextGeneration(sink_);
        view_.RedrawView(sink_);
    }

private:
    View& view_;
    NullProgress sink_;
};

// One catalogue of the window's 372 x 297 picture, shared by the suite.
struct Catalogue {
    explicit Catalogue(bool showMask) {
        view.CreateView(0, 0, 377, 302);
        view.showMask = showMask;
    }
    std::string File(int rule, const char* suffix) const { return folder.File(RuleName(rule) + suffix); }

    test::TempFolder folder;
    Automaton automaton;
    View view{automaton};
};

class CatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        catalogue = new Catalogue(false);
        host = new RecordingHost(catalogue->view, catalogue->folder);
        GenerateCatalogue(catalogue->view, *host, catalogue->folder.Path());
    }
    static void TearDownTestSuite() {
        delete host;
        delete catalogue;
    }

    // The picture's black pixels in rows 0..rows-1, as (x, y); the others
    // must be white.
    static std::vector<std::pair<int, int>> BlackPixels(const test::PngPicture& picture, int rows) {
        std::vector<std::pair<int, int>> black;
        int neither = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < static_cast<int>(picture.width); ++x) {
                const ColorValue pixel = picture.Pixel(x, y);
                if (pixel == Black) black.emplace_back(x, y);
                neither += pixel != Black && pixel != White;
            }
        EXPECT_EQ(neither, 0) << "pixels neither black nor white";
        return black;
    }

    static inline Catalogue* catalogue = nullptr;
    static inline RecordingHost* host = nullptr;
};

// The runs follow the plan: each pass's zoom (the view's own, 1, until a
// pass names one) and offset, rules in order, the pass's steps.
TEST_F(CatalogueTest, DrivesEachRuleThroughTheHostAndWritesItsFilesInOrder) {
    const std::vector<RecordingHost::Run>& runs = host->runs;
    ASSERT_EQ(runs.size(), std::size(CataloguePlan) * CatalogueRules);
    int zoom = 1, offsetX = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE("run " + std::to_string(k));
        const CataloguePass& pass = CataloguePlan[k / CatalogueRules];
        zoom = pass.zoom.value_or(zoom);
        offsetX = pass.offsetX.value_or(offsetX);
        EXPECT_EQ(runs[k].rule, static_cast<int>(k % CatalogueRules));
        EXPECT_EQ(runs[k].zoom, zoom);
        EXPECT_EQ(runs[k].offsetX, offsetX);
        EXPECT_TRUE(runs[k].controlsShowRule);
        EXPECT_EQ(runs[k].steps, pass.steps);
        EXPECT_TRUE(runs[k].filesDueExist);
    }
    std::vector<std::string> all = WritingOrder();
    EXPECT_EQ(all.size(), 768u);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(catalogue->folder.Names(), all);
}

TEST_F(CatalogueTest, LeavesTheLastRuleZoomedIn) {
    const Automaton& automaton = catalogue->automaton;
    EXPECT_EQ(catalogue->view.zoom, 4);
    EXPECT_EQ(catalogue->view.offsetX, 174);
    EXPECT_EQ(catalogue->view.offsetY, 0);
    EXPECT_EQ(automaton.Rule(), 255);
    EXPECT_EQ(automaton.generation, 16);
}

TEST_F(CatalogueTest, PicturesShowTheFirst64Generations) {
    const struct {
        int rule;
        std::vector<std::pair<int, int>> blackInFirstRows;
    } cases[] = {
        {0, {{63, 0}}},
        {90, {{63, 0}, {62, 1}, {64, 1}, {61, 2}, {65, 2}, {60, 3}, {62, 3}, {64, 3}, {66, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("rule " + std::to_string(c.rule));
        const auto picture = ReadPng(catalogue->File(c.rule, ".png"));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 127u);
        EXPECT_EQ(picture->height, 64u);
        EXPECT_EQ(BlackPixels(*picture, c.rule == 0 ? 64 : 4), c.blackInFirstRows);
    }

    const auto rule255 = ReadPng(catalogue->File(255, ".png"));
    ASSERT_TRUE(rule255);
    const std::vector<std::pair<int, int>> black = BlackPixels(*rule255, 64);
    EXPECT_EQ(black.size(), 1u + 127u * 63u);
    EXPECT_EQ(black.front(), std::make_pair(63, 0));
}

TEST_F(CatalogueTest, ZoomedPicturesShowTheFirst16GenerationsFourTimesLarger) {
    const auto picture = ReadPng(catalogue->File(255, ".zoom.png"));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 124u);
    ASSERT_EQ(picture->height, 64u);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 124; ++x) {
            const bool black = y >= 4 || (x >= 60 && x <= 63);
            ASSERT_EQ(picture->Pixel(x, y), black ? Black : White) << x << "," << y;
        }

    const auto rule0 = ReadPng(catalogue->File(0, ".zoom.png"));
    ASSERT_TRUE(rule0);
    std::vector<std::pair<int, int>> seed;
    for (int y = 0; y < 4; ++y)
        for (int x = 60; x < 64; ++x) seed.emplace_back(x, y);
    EXPECT_EQ(BlackPixels(*rule0, 64), seed);
}

TEST_F(CatalogueTest, TextsHoldRows0To64OfColumns127To254) {
    std::string seedLine = std::string(63, '0') + "1" + std::string(64, '0') + "\r\n";
    const std::string dead = std::string(128, '0') + "\r\n";
    const std::string live = std::string(128, '1') + "\r\n";
    std::string rule0 = seedLine, rule255 = seedLine;
    for (int r = 1; r <= 64; ++r) {
        rule0 += dead;
        rule255 += live;
    }
    EXPECT_EQ(test::ReadBytes(catalogue->File(0, ".txt")), rule0);
    EXPECT_EQ(test::ReadBytes(catalogue->File(255, ".txt")), rule255);
}

// With the mask on, every dead pixel of every picture is drawn in MaskColor;
// the texts read cells, not pixels, so they do not change. This catalogue
// is drawn at every step, so it also shows that the plain host's pictures
// are those the window would save.
TEST_F(CatalogueTest, MaskColoursDeadPixelsButNotTexts) {
    Catalogue masked(true);
    DrawingHost drawing(masked.view);
    GenerateCatalogue(masked.view, drawing, masked.folder.Path());

    for (int rule = 0; rule < 256; ++rule) {
        SCOPED_TRACE("rule " + std::to_string(rule));
        for (const char* suffix : {".png", ".zoom.png"}) {
            const auto expected = ReadPng(catalogue->File(rule, suffix));
            const auto actual = ReadPng(masked.File(rule, suffix));
            ASSERT_TRUE(expected && actual);
            ASSERT_EQ(actual->width, expected->width);
            ASSERT_EQ(actual->height, expected->height);
            for (std::uint32_t y = 0; y < expected->height; ++y)
                for (std::uint32_t x = 0; x < expected->width; ++x) {
                    const ColorValue normal = expected->Pixel(x, y);
                    ASSERT_EQ(actual->Pixel(x, y), normal == White ? MaskColor : normal)
                        << suffix << " " << x << "," << y;
                }
        }
        ASSERT_EQ(test::ReadBytes(masked.File(rule, ".txt")), test::ReadBytes(catalogue->File(rule, ".txt")));
    }
}

// The first failing file ends the catalogue at once, with the files before it
// written and the automaton as that file's rule left it.
TEST(CatalogueFailure, FirstFileErrorEndsTheCatalogue) {
    const struct {
        const char* name;
        const char* folderInTheWay;  // in the catalogue's folder
        const char* failingFile;     // relative to the catalogue's folder
        int cause;
        std::vector<std::string> filesAfter;
        int rule;
    } cases[] = {
        {"missing folder", nullptr, "000.png", ENOENT, {}, 0},
        {"text blocked", "000.txt", "000.txt", EISDIR, {"000.png", "000.txt"}, 0},
        {"second picture blocked", "001.png", "001.png", EISDIR, {"000.png", "000.txt", "001.png"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder parent;
        const std::string folder = c.folderInTheWay ? parent.Path() : parent.File("missing");
        if (c.folderInTheWay) std::filesystem::create_directory(parent.File(c.folderInTheWay));
        Automaton automaton;
        View view(automaton);
        view.CreateView(0, 0, 377, 302);
        PlainCatalogueHost host(view);
        try {
            GenerateCatalogue(view, host, folder);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.FileName(), folder + "/" + c.failingFile);
            EXPECT_EQ(error.Cause(), c.cause);
            if (c.cause == ENOENT) {
                EXPECT_EQ(error.Message(), folder + "/000.png contains an invalid path.");
            }
        }
        EXPECT_EQ(parent.Names(), c.filesAfter);
        EXPECT_EQ(automaton.Rule(), c.rule);
        EXPECT_EQ(automaton.generation, 64);
    }
}

}  // namespace
}  // namespace brindle
