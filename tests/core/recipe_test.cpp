// Recipe lines: what they read as, what they refuse, and that a written
// line reads back as the recipe it was written from.
#include "core/recipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

namespace brindle {
namespace {

// Works on its own copy and marks each of keys as given in it. ParseRecipe records which keys a
// line had, so an expected recipe needs the same marks to compare equal.
Recipe Giving(Recipe recipe, std::initializer_list<RecipeKey> keys) {
    for (const RecipeKey key : keys) recipe.Give(key);
    return recipe;
}

Recipe WithEveryKey(Recipe recipe) {
    for (const RecipeKey key : AllRecipeKeys) recipe.Give(key);
    return recipe;
}

// Density and seed are filled in for any mode, because a recipe keeps them even when start does
// not use them: "edges=mirror density=99" reads as a single cell with density 99.
FirstRow Row(FirstRow::Mode mode, int density, std::uint64_t seed, std::string pattern = "") {
    return {mode, density, seed, std::move(pattern)};
}

const FirstRow SingleCell = Row(FirstRow::Mode::SingleCell, 50, 0);

// A recipe that gives no key.
Recipe Of(int rule, int width = 372, Edges edges = Edges::Ring, FirstRow row = SingleCell, std::int64_t generation = 0,
          std::int64_t generations = 297, int zoom = 1) {
    // The default arguments are what a line is expected to read as for keys it leaves out:
    // "rule=30" has width 372, ring edges, a single cell and 297 generations at zoom 1. A default
    // changed in the reader must be changed here too.
    Recipe recipe;
    recipe.rule = rule;
    recipe.width = width;
    recipe.edges = edges;
    recipe.firstRow = std::move(row);
    recipe.generation = generation;
    recipe.generations = generations;
    recipe.zoom = zoom;
    return recipe;
}

// recipe with the keys a line has only when they are set.
Recipe Set(Recipe recipe, int wrap, std::optional<FlipAt> flip) {
    // A wrap of 0 stands for no wrap, which is what the cases with a flip alone pass. No line can
    // ask for it, since "wrap=0" is refused.
    recipe.wrap = wrap;
    recipe.flip = flip;
    return recipe;
}

TEST(RecipeTest, GoodLinesReadAsTheirKeysSayAndRecordWhichWereGiven) {
    using K = RecipeKey;
    // Keys may come in any order, and a limit that depends on another key holds for the line as a
    // whole: "flip=9@0 width=10" is read though the width comes after the column it bounds.
    // Several numbers sit right on their limits: 1099528404991 is 2^40 + 2^24 - 1, the highest
    // generation outside open edges plus the highest count of generations, less one.
    const struct {
        const char* line;
        Recipe recipe;
    } cases[] = {
        {"rule=110 width=372 edges=ring start=random density=50 seed=42 generation=1000",
         Giving(Of(110, 372, Edges::Ring, Row(FirstRow::Mode::Random, 50, 42), 1000),
                {K::Rule, K::Width, K::Edges, K::Start, K::Density, K::Seed, K::Generation})},
        {"rule=30", Giving(Of(30), {K::Rule})},
        {"  seed=18446744073709551615   start=random rule=0\n",
         Giving(Of(0, 372, Edges::Ring, Row(FirstRow::Mode::Random, 50, UINT64_MAX)), {K::Seed, K::Start, K::Rule})},
        {"zoom=1024 generations=16777216 generation=1099511627776 width=1048576 rule=255",
         Giving(Of(255, 1048576, Edges::Ring, SingleCell, std::int64_t{1} << 40, 16777216, 1024),
                {K::Zoom, K::Generations, K::Generation, K::Width, K::Rule})},
        {"start=0110 edges=open",
         Giving(Of(0, 372, Edges::Open, Row(FirstRow::Mode::Pattern, 50, 0, "0110")), {K::Start, K::Edges})},
        // Open edges reach generation 2^62, whichever key comes first.
        {"generation=4611686018427387904 edges=open",
         Giving(Of(0, 372, Edges::Open, SingleCell, std::int64_t{1} << 62), {K::Generation, K::Edges})},
        {"start=single density=1 seed=0 width=1 generations=1 zoom=1 generation=0",
         Giving(Of(0, 1, Edges::Ring, Row(FirstRow::Mode::SingleCell, 1, 0), 0, 1),
                {K::Start, K::Density, K::Seed, K::Width, K::Generations, K::Zoom, K::Generation})},
        {"\tedges=mirror density=99\r\n",
         Giving(Of(0, 372, Edges::Mirror, Row(FirstRow::Mode::SingleCell, 99, 0)), {K::Edges, K::Density})},
        // wrap and flip say themselves that they were given.
        {"rule=110 wrap=297 flip=5@704", Set(Giving(Of(110), {K::Rule}), 297, FlipAt::Cell(5, 704))},
        {"flip=0 width=1", Set(Giving(Of(0, 1), {K::Width}), 0, FlipAt::Cell(0, 0))},
        {"flip=9@0 width=10", Set(Giving(Of(0, 10), {K::Width}), 0, FlipAt::Cell(9, 0))},
        {"generations=297 wrap=297", Set(Giving(Of(0), {K::Generations}), 297, std::nullopt)},
        {"wrap=16777216 flip=1048575@1099528404991",
         Set(Giving(Of(0), {}), 16777216, FlipAt::Cell(1048575, 1099528404991))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto parsed = ParseRecipe(c.line);
        // The streamed message is evaluated only when the assertion fails, which is when the
        // variant holds the RecipeError that std::get asks for. A failure also leaves the test
        // here, so the std::get<Recipe> below cannot throw.
        ASSERT_TRUE(std::holds_alternative<Recipe>(parsed)) << std::get<RecipeError>(parsed).message;
        EXPECT_EQ(std::get<Recipe>(parsed), c.recipe);
    }
    // A seed left out still has a value, the default 0, so the value alone cannot tell whether the
    // line chose it. SeedGiven has to tell the two apart.
    EXPECT_TRUE(std::get<Recipe>(ParseRecipe("seed=7")).SeedGiven());
    EXPECT_FALSE(std::get<Recipe>(ParseRecipe("start=random")).SeedGiven());
}

TEST(RecipeTest, BadLinesAreRefusedNamingTheKey) {
    // Some limits move with other keys. generation stops at 2^40 unless edges=open raises it to
    // 2^62, generations stops at the wrap when there is one, and flip columns stop at width - 1. A
    // line without a width bounds flip by the largest width, 1048576, not by the default of 372. A
    // tab inside the line does not separate keys, so "30\twidth=5" is one value of rule, while
    // blanks at the ends are dropped.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"rule=300", "recipe: 'rule' must be a whole number from 0 to 255, not '300'"},
        {"rule=-1", "recipe: 'rule' must be a whole number from 0 to 255, not '-1'"},
        {"rule=-0", "recipe: 'rule' must be a whole number from 0 to 255, not '-0'"},
        {"generation=-0", "recipe: 'generation' must be a whole number from 0 to 1099511627776, not '-0'"},
        {"width=+5", "recipe: 'width' must be a whole number from 1 to 1048576, not '+5'"},
        {"rule=+30", "recipe: 'rule' must be a whole number from 0 to 255, not '+30'"},
        {"rule=3O", "recipe: 'rule' must be a whole number from 0 to 255, not '3O'"},
        {"width=0", "recipe: 'width' must be a whole number from 1 to 1048576, not '0'"},
        {"width=", "recipe: 'width' must be a whole number from 1 to 1048576, not ''"},
        {"width", "recipe: 'width' needs '=' and a value"},
        {"edges=wrap", "recipe: 'edges' must be ring, dead, live, mirror or open, not 'wrap'"},
        {"edges=Ring", "recipe: 'edges' must be ring, dead, live, mirror or open, not 'Ring'"},
        {"start=01a", "recipe: 'start' must be single, random or a pattern of 0 and 1, not '01a'"},
        {"start=", "recipe: 'start' must be single, random or a pattern of 0 and 1, not ''"},
        {"density=100", "recipe: 'density' must be a whole number from 1 to 99, not '100'"},
        {"seed=18446744073709551616",
         "recipe: 'seed' must be a whole number from 0 to 18446744073709551615, not "
         "'18446744073709551616'"},
        {"generation=1099511627777",
         "recipe: 'generation' must be a whole number from 0 to 1099511627776, not '1099511627777'"},
        {"generation=1099511627777 edges=live",
         "recipe: 'generation' must be a whole number from 0 to 1099511627776, not '1099511627777'"},
        {"edges=open generation=4611686018427387905",
         "recipe: 'generation' must be a whole number from 0 to 4611686018427387904, not '4611686018427387905'"},
        {"generations=0", "recipe: 'generations' must be a whole number from 1 to 16777216, not '0'"},
        {"zoom=1025", "recipe: 'zoom' must be a whole number from 1 to 1024, not '1025'"},
        {"rule=30 colour=red", "recipe: unknown key 'colour'"},
        {"Rule=30", "recipe: unknown key 'Rule'"},
        {"=30", "recipe: unknown key ''"},
        {"rule=30 seed=1 seed=1", "recipe: 'seed' is given twice"},
        {"rule=30\twidth=5", "recipe: 'rule' must be a whole number from 0 to 255, not '30\twidth=5'"},
        {"rule=30,width=5", "recipe: 'rule' must be a whole number from 0 to 255, not '30,width=5'"},
        {"wrap=0", "recipe: 'wrap' must be a whole number from 1 to 16777216, not '0'"},
        {"wrap=-0", "recipe: 'wrap' must be a whole number from 1 to 16777216, not '-0'"},
        {"wrap=16777217", "recipe: 'wrap' must be a whole number from 1 to 16777216, not '16777217'"},
        {"wrap", "recipe: 'wrap' needs '=' and a value"},
        {"wrap=5 generations=5 wrap=5", "recipe: 'wrap' is given twice"},
        {"flip=1 flip=1", "recipe: 'flip' is given twice"},
        {"generations=298 wrap=297",
         "recipe: 'generations' must be a whole number from 1 to 297 (the 'wrap'), not '298'"},
        {"wrap=297 generations=16777216",
         "recipe: 'generations' must be a whole number from 1 to 297 (the 'wrap'), not '16777216'"},
        {"width=10 flip=10",
         "recipe: 'flip' must be X, X,Y,... (columns from 0 to 9, each once) or random:D (D from 1 to 10), then @G for "
         "a generation G from 0 to 1099528404991, not "
         "'10'"},
        {"flip=10@3 width=10",
         "recipe: 'flip' must be X, X,Y,... (columns from 0 to 9, each once) or random:D (D from 1 to 10), then @G for "
         "a generation G from 0 to 1099528404991, not "
         "'10@3'"},
        {"flip=1048576",
         "recipe: 'flip' must be X, X,Y,... (columns from 0 to 1048575, each once) or random:D (D from 1 to 1048576), "
         "then @G for a generation G from 0 to 1099528404991, "
         "not '1048576'"},
        {"flip=",
         "recipe: 'flip' must be X, X,Y,... (columns from 0 to 1048575, each once) or random:D (D from 1 to 1048576), "
         "then @G for a generation G from 0 to 1099528404991, not ''"},
        {"flip=5@1099528404992",
         "recipe: 'flip' must be X, X,Y,... (columns from 0 to 1048575, each once) or random:D (D from 1 to 1048576), "
         "then @G for a generation G from 0 to 1099528404991, "
         "not '5@1099528404992'"},
        {"", "recipe: the line has no keys"},
        {" \r\n", "recipe: the line has no keys"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseRecipe(c.line);
        ASSERT_TRUE(std::holds_alternative<RecipeError>(parsed)) << c.line;
        // The whole message is compared, so a change to its wording, to a range or to how the
        // refused value is quoted has to be made in the table too.
        EXPECT_EQ(std::get<RecipeError>(parsed).message, c.message);
    }
}

TEST(RecipeTest, AFlipIsAColumnAndAGenerationInDigitsAlone) {
    // These texts are malformed whatever the width: a sign, a missing part, a second @, a column
    // named twice, a random count of 0.
    for (const char* text : {"x", "-1", "-0", "+1", "5@", "@5", "5@-0", "5@+1", "5@3@4", "5@x", "0x5", "5,5", "5,",
                             ",5", "5,,6", "random:0", "random:", "random:x", "random:1,2"}) {
        EXPECT_EQ(ParseFlip(text, 10), std::nullopt) << text;
        const auto parsed = ParseRecipe(std::string("flip=") + text);
        EXPECT_TRUE(std::holds_alternative<RecipeError>(parsed)) << text;
    }
    // These two are well formed and fail only on the bound of 10 columns, where 9 is the last
    // column and 10 the most random cells. They stay out of the loop because its lines give no
    // width, so 10 and 11 would be within bounds there.
    EXPECT_EQ(ParseFlip("5,10", 10), std::nullopt);
    EXPECT_EQ(ParseFlip("random:11", 10), std::nullopt);
    EXPECT_EQ(ParseFlip("7", 10), (FlipAt::Cell(7, 0)));
    EXPECT_EQ(ParseFlip("7@0", 10), (FlipAt::Cell(7, 0)));
    EXPECT_EQ(ParseFlip("0@1099528404991", 1), (FlipAt::Cell(0, 1099528404991)));
    // Generation 0 is left out of the text, so "7@0" is written back as "7".
    EXPECT_EQ(FlipText(FlipAt::Cell(7, 0)), "7");
    EXPECT_EQ(FlipText(FlipAt::Cell(7, 12)), "7@12");
    // Several columns, in any order but each once, are written in order.
    EXPECT_EQ(ParseFlip("9,3,7@100", 10), (FlipAt{{3, 7, 9}, 0, 100}));
    // FlipAt holds the named columns, the count of random cells and the generation, in that order.
    // With named columns the count is 0; for "random:4@8" the list is empty and the count is 4.
    EXPECT_EQ(FlipText(FlipAt{{3, 7, 9}, 0, 100}), "3,7,9@100");
    EXPECT_EQ(ParseFlip("random:10", 10), (FlipAt{{}, 10, 0}));
    EXPECT_EQ(FlipText(FlipAt{{}, 4, 8}), "random:4@8");
}

// Random cells are distinct columns of the ring, the same for the same
// seed, others for another; a first row that is not random draws them
// from seed 0, whatever its seed.
TEST(RecipeTest, RandomFlipCellsAreDrawnFromTheRunsSeed) {
    const FlipAt flip{{}, 5, 0};
    const FirstRow seeded{FirstRow::Mode::Random, 50, 42, ""};
    const std::vector<int> columns = FlipColumns(flip, 12, seeded);
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()));
    // adjacent_find sees only equal neighbours, so it proves the columns distinct only because the
    // check above has shown them sorted.
    EXPECT_EQ(std::adjacent_find(columns.begin(), columns.end()), columns.end());
    EXPECT_TRUE(std::all_of(columns.begin(), columns.end(), [](int c) { return c >= 0 && c < 12; }));
    EXPECT_EQ(FlipColumns(flip, 12, seeded), columns);
    // Two seeds may draw the same 5 of 12 columns by chance, there being 792 choices, so one
    // differing draw among seeds 0 to 7 is enough and the loop stops at the first.
    bool other = false;
    for (std::uint64_t seed = 0; seed < 8 && !other; ++seed)
        other = FlipColumns(flip, 12, {FirstRow::Mode::Random, 50, seed, ""}) != columns;
    EXPECT_TRUE(other);
    EXPECT_EQ(FlipColumns(flip, 12, {FirstRow::Mode::SingleCell, 50, 7, ""}),
              FlipColumns(flip, 12, {FirstRow::Mode::Pattern, 50, 0, "1"}));
    // Drawing 12 cells from 12 columns leaves one possible answer, whatever the seed, and the draw
    // must avoid repeats right up to the last free column.
    EXPECT_EQ(FlipColumns(FlipAt{{}, 12, 0}, 12, seeded), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(FlipColumns(FlipAt{{2, 5}, 0, 0}, 12, seeded), (std::vector<int>{2, 5}));
}

// brindle-measure --cycle reads a recipe's generations up to its own bound.
TEST(RecipeTest, TheGenerationsBoundIsTheReaders) {
    // The second argument replaces the upper bound of generations: 2^40 is 1099511627776, far over
    // the 16777216 allowed without it.
    const auto far = ParseRecipe("generations=1099511627776", std::int64_t{1} << 40);
    ASSERT_TRUE(std::holds_alternative<Recipe>(far));
    EXPECT_EQ(std::get<Recipe>(far).generations, std::int64_t{1} << 40);
    // One past the bound passed in is refused, and the message must quote that bound rather than
    // the usual one.
    const auto beyond = ParseRecipe("generations=1099511627777", std::int64_t{1} << 40);
    ASSERT_TRUE(std::holds_alternative<RecipeError>(beyond));
    EXPECT_EQ(std::get<RecipeError>(beyond).message,
              "recipe: 'generations' must be a whole number from 1 to 1099511627776, not '1099511627777'");
    EXPECT_TRUE(std::holds_alternative<RecipeError>(ParseRecipe("generations=16777217")));
}

TEST(RecipeTest, TheWrittenLineHasEveryKeyInItsOrderAndReadsBackTheSame) {
    // None of these recipes marks a key as given, yet the nine keys from rule to zoom are written
    // for each of them: the line depends on the values alone.
    const struct {
        Recipe recipe;
        const char* line;
    } cases[] = {
        {Of(0), "rule=0 width=372 edges=ring start=single density=50 seed=0 generation=0 generations=297 zoom=1"},
        {Of(110, 1000, Edges::Open, Row(FirstRow::Mode::Random, 7, UINT64_MAX), 1099511627776, 16777216, 1024),
         "rule=110 width=1000 edges=open start=random density=7 seed=18446744073709551615 generation=1099511627776 "
         "generations=16777216 zoom=1024"},
        {Of(90, 372, Edges::Live, Row(FirstRow::Mode::Pattern, 50, 3, "00101")),
         "rule=90 width=372 edges=live start=00101 density=50 seed=3 generation=0 generations=297 zoom=1"},
        // wrap and flip only when set, after the others.
        {Set(Of(110, 372, Edges::Ring, SingleCell, 704), 297, std::nullopt),
         "rule=110 width=372 edges=ring start=single density=50 seed=0 generation=704 generations=297 zoom=1 "
         "wrap=297"},
        {Set(Of(30), 0, FlipAt::Cell(190, 0)),
         "rule=30 width=372 edges=ring start=single density=50 seed=0 generation=0 generations=297 zoom=1 flip=190"},
        {Set(Of(30, 372, Edges::Ring, SingleCell, 704), 297, FlipAt::Cell(371, 1000)),
         "rule=30 width=372 edges=ring start=single density=50 seed=0 generation=704 generations=297 zoom=1 "
         "wrap=297 flip=371@1000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatRecipe(c.recipe), c.line);
        const auto parsed = ParseRecipe(FormatRecipe(c.recipe));
        ASSERT_TRUE(std::holds_alternative<Recipe>(parsed)) << c.line;
        // Compared with WithEveryKey rather than with the recipe itself, because the line names
        // keys that the recipe had not marked as given.
        EXPECT_EQ(std::get<Recipe>(parsed), WithEveryKey(c.recipe)) << c.line;
        // Writing the parsed recipe again must give the same line, so the marks added by reading
        // do not change what is written.
        EXPECT_EQ(FormatRecipe(std::get<Recipe>(parsed)), c.line);
    }
    // Walks AllEdges, so a kind added there is tried without a new case. A refused line makes
    // std::get throw, which fails the test.
    for (const Edges edges : AllEdges) {
        const Recipe complete = WithEveryKey(Of(54, 9, edges));
        EXPECT_EQ(std::get<Recipe>(ParseRecipe(FormatRecipe(complete))), complete) << EdgesName(edges);
    }
}

}  // namespace
}  // namespace brindle
