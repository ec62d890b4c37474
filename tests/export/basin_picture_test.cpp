// The picture of a basin field: every row of a basin drawn once, each line a
// step, heights and Gardens of Eden as the field has them; the pixels and
// the SVG drawn from the same shapes.

#include "export/basin_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "core/predecessors.h"

namespace brindle {
namespace {

using Place = std::pair<float, float>;

// Finds the dot under a line's end. Places are compared as exact floats, so a line must carry the
// very coordinates of its dots. The pointers lead into the picture's own dots, so the picture must
// outlive the map and stay unchanged.
std::map<Place, const BasinDot*> DotsByPlace(const BasinPicture& picture) {
    std::map<Place, const BasinDot*> places;
    for (const BasinDot& dot : picture.dots) places[{dot.x, dot.y}] = &dot;
    return places;
}

// Cell x is bit x of the row, the lowest bit first: row 6 with 4 cells becomes 0, 1, 1, 0.
CellRow CellsOf(std::uint64_t row, int width) {
    CellRow cells(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) cells[static_cast<std::size_t>(x)] = (row >> x) & 1;
    return cells;
}

struct FieldCase {
    int rule;
    int width;
    Edges edges;
};

// One representative of each kind: as many dots as the basin has rows,
// their gardens and largest height the field's, each line from a row to
// the row it steps to.
TEST(BasinPictureTest, EveryRowOfEachKindDrawnOnceWithItsStep) {
    const FieldCase cases[] = {{110, 10, Edges::Ring}, {30, 9, Edges::Ring}, {54, 8, Edges::Dead},
                               {90, 8, Edges::Mirror}, {0, 6, Edges::Live},  {204, 5, Edges::Ring},
                               {45, 11, Edges::Ring},  {150, 7, Edges::Dead}};
    for (const auto& [rule, width, edges] : cases) {
        SCOPED_TRACE("rule " + std::to_string(rule) + " width " + std::to_string(width));
        const BasinField field = ComputeBasinField(rule, width, edges);
        const BasinPicture picture = DrawBasinField(field);
        const RowStep step(rule, width, edges);
        // Sums one basin for each kind, without its count, because the picture draws a single
        // representative.
        std::uint64_t rows = 0, gardens = 0;
        for (const BasinKind& kind : field.kinds) {
            rows += kind.basin.size;
            gardens += kind.basin.gardens;
        }
        ASSERT_EQ(picture.dots.size(), rows);
        std::uint64_t drawnGardens = 0, cycleRows = 0;
        for (const BasinDot& dot : picture.dots) {
            drawnGardens += dot.garden;
            cycleRows += dot.height == 0;
            // Checks the mark against a separate search for predecessors, not against the field
            // the picture was made from.
            EXPECT_EQ(dot.garden, Predecessors(rule, CellsOf(dot.row, width), edges).None());
            EXPECT_LE(dot.height, dot.basinHeight);
            EXPECT_TRUE(dot.x >= 0 && dot.y >= 0 && dot.x < picture.width && dot.y < picture.height);
        }
        EXPECT_EQ(drawnGardens, gardens);
        std::uint64_t periods = 0;
        for (const BasinKind& kind : field.kinds) periods += kind.basin.period;
        EXPECT_EQ(cycleRows, periods);

        const auto places = DotsByPlace(picture);
        std::size_t treeLines = 0;
        for (const BasinLine& line : picture.lines) {
            // A line end that lies on no dot makes at() throw, which fails the test.
            const BasinDot* from = places.at({line.x1, line.y1});
            const BasinDot* to = places.at({line.x2, line.y2});
            EXPECT_EQ(step(from->row), to->row);
            // A line that leaves a row of height 0 runs along the cycle; any other must go exactly
            // one level down towards it.
            EXPECT_EQ(line.cycle, from->height == 0);
            if (!line.cycle) {
                EXPECT_EQ(from->height, to->height + 1);
            }
            treeLines += !line.cycle;
        }
        // Each row off the cycle has one step and so one line. For rule 0 with 6 cells that is 64
        // rows less 1 on the cycle, 63 lines.
        EXPECT_EQ(treeLines, rows - periods);
    }
}

// Wider fields: each attractor's rows on its ring, on a disc whose area
// grows with the basin.
TEST(BasinPictureTest, WideFieldsDrawAttractorsOnDiscsOfTheirBasinsSize) {
    const BasinField field = ComputeBasinField(110, 18, Edges::Ring);
    const BasinPicture picture = DrawBasinField(field);
    ASSERT_EQ(picture.discs.size(), field.kinds.size());
    std::uint64_t periods = 0;
    // A cycle longer than MostCycleDots is drawn without dots, so its rows are left out of the
    // expected number.
    for (const BasinKind& kind : field.kinds)
        if (kind.basin.period <= MostCycleDots) periods += kind.basin.period;
    EXPECT_EQ(picture.dots.size(), periods);
    const RowStep step(110, 18, Edges::Ring);
    std::set<std::uint64_t> rows;
    // All rows are gathered before any is checked, since the row a dot steps to may come later in
    // the list. Every step staying among the drawn rows means that cycles are drawn whole or not
    // at all.
    for (const BasinDot& dot : picture.dots) rows.insert(dot.row);
    for (const BasinDot& dot : picture.dots) {
        EXPECT_EQ(dot.height, 0u);
        EXPECT_EQ(rows.count(step(dot.row)), 1u);
    }
    // Discs must come in order of size, the largest first; equal ones may follow each other.
    for (std::size_t k = 1; k < picture.discs.size(); ++k)
        EXPECT_LE(picture.discs[k].radius, picture.discs[k - 1].radius);
}

TEST(BasinPictureTest, KindsBeyondTheLastPanelAreCountedBelow) {
    const BasinField field = ComputeBasinField(204, 14, Edges::Ring);  // the identity: a kind a necklace
    // Without more kinds than panels there would be no closing line to check.
    ASSERT_GT(field.kinds.size(), MaxBasinPanels);
    const BasinPicture picture = DrawBasinField(field);
    // Under the identity each basin is a single row, so each panel holds one dot.
    EXPECT_EQ(picture.dots.size(), MaxBasinPanels);
    // Adds up basins, not kinds: a necklace left out stands for all its rotations. The closing
    // line gives both numbers.
    std::uint64_t rest = 0;
    for (std::size_t k = MaxBasinPanels; k < field.kinds.size(); ++k) rest += field.kinds[k].count;
    EXPECT_EQ(picture.texts.back().text, "and " + std::to_string(rest) + " more basins, " +
                                             std::to_string(field.kinds.size() - MaxBasinPanels) + " kinds");
}

// Rule 204 keeps each row alone; under rule 4, between dead cells, rows of
// isolated live cells stay and the other three die out to all dead at once.
TEST(BasinPictureTest, CaptionsCountOneRowAsOne) {
    const struct {
        int rule;
        const char* caption;
    } cases[] = {{204, "1 row, height 0"}, {4, "4 rows, height 1"}};
    for (const auto& [rule, caption] : cases) {
        SCOPED_TRACE("rule " + std::to_string(rule));
        const BasinPicture picture = DrawBasinField(ComputeBasinField(rule, 3, Edges::Dead));
        // Compares whole lines, so a caption that merely contains the wanted words does not count.
        const auto has = [&](const std::string& text) {
            return std::any_of(picture.texts.begin(), picture.texts.end(),
                               [&](const BasinText& line) { return line.text == text; });
        };
        EXPECT_TRUE(has(caption));
        // This matters for rule 4 too, whose other basins hold one row each.
        EXPECT_FALSE(has("1 rows, height 0"));
    }
}

TEST(BasinPictureTest, PixelsAndSvgShowTheDots) {
    const BasinPicture picture = DrawBasinField(ComputeBasinField(110, 8, Edges::Ring));
    const std::vector<ColorValue> pixels = RasteriseBasinPicture(picture);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    const BasinDot& last = picture.dots.back();  // drawn over every line
    // Pixels are stored row after row, and the casts cut the dot's centre down to the pixel it
    // lies in: at (12.5, 3) in a picture 200 wide, the index is 3 * 200 + 12 = 612.
    const auto at =
        static_cast<std::size_t>(last.y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(last.x);
    EXPECT_EQ(pixels[at], BasinDotColor(last));
    // Half a pixel off the centre must still find the dot, and the result must be the picture's
    // own element, not a copy.
    EXPECT_EQ(DotAt(picture, last.x + 0.5f, last.y), &last);
    EXPECT_EQ(DotAt(picture, -50, -50), nullptr);

    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    EXPECT_EQ(WriteBasinSvg(out, picture, "rule <110> & friends"), 0);
    // The buffer and its size are only sure to be up to date after a flush or close, so the stream
    // is closed before they are read. The memory is then ours to free.
    std::fclose(out);
    const std::string svg(buffer, size);
    std::free(buffer);
    std::size_t circles = 0;
    // Searching on from one past the last match keeps the same tag from being found again.
    for (std::size_t at = svg.find("<circle"); at != std::string::npos; at = svg.find("<circle", at + 1)) ++circles;
    EXPECT_EQ(circles, picture.dots.size() + picture.discs.size());
    EXPECT_NE(svg.find("<desc>rule &lt;110&gt; &amp; friends</desc>"), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");

    // Every write to this device fails for lack of space, which shows that the writer returns the
    // error's number, where success gives 0.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Without a buffer the failure comes at the write itself. Otherwise it could wait until the
    // stream is closed, after the function has returned.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(WriteBasinSvg(full, picture, ""), ENOSPC);
    std::fclose(full);
}

}  // namespace
}  // namespace brindle
