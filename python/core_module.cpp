// brindle._core: the engine, the command lines' readers and the pictures,
// for the Python package brindle, which gives them their Python shape.
//
// Every run is read from the same arguments brindle-render and
// brindle-measure take, so a keyword means what its option means and a
// fault gives the command line's message (which the package words for the
// keyword; it checks each number against BOUNDS first). Long work runs
// without the GIL and looks for Ctrl+C now and then.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/available_memory.h"
#include "core/banded_run.h"
#include "core/basin_field.h"
#include "core/big_count.h"
#include "core/bit_ring.h"
#include "core/cell_bytes.h"
#include "core/derrida.h"
#include "core/first_row.h"
#include "core/line_engine.h"
#include "core/predecessors.h"
#include "core/recipe.h"
#include "core/rule_facts.h"
#include "core/time_series.h"
#include "export/bit_picture.h"
#include "measure/derrida_plot.h"
#include "measure/measure_run.h"
#include "measure/options.h"
#include "python/basin_bindings.h"
#include "python/module_support.h"
#include "render/options.h"
#include "render/render_run.h"

namespace py = pybind11;

namespace brindle {
namespace {

// The seed of a random first row, or None.
py::object SeedOf(const FirstRow& row) {
    // Both branches are spelled out as py::object because the conditional needs one common type
    // for an integer and None.
    return row.mode == FirstRow::Mode::Random ? py::object(py::int_(row.seed)) : py::object(py::none());
}

// Each draw of random_device gives 32 bits, so two make the 64-bit seed: draws of 1 and 2 give
// 4294967298, the first in the high half.
std::uint64_t FreshSeed() {
    std::random_device device;
    return (std::uint64_t{device()} << 32) | device();
}

// The options a program's reader made of the arguments, a random row's
// seed drawn when none was given; ValueError with the reader's message.
template <class Options, class UsageError, class Parsed>
Options TakeOptions(const Parsed& parsed) {
    // The parsed value holds one of three things: the options, a ProgramRequest or a usage error.
    // The two that are not options are turned away first, since std::get on the wrong alternative
    // would throw bad_variant_access instead of a message meant for the caller.
    if (const auto* error = std::get_if<UsageError>(&parsed)) throw py::value_error(error->message);
    if (std::holds_alternative<ProgramRequest>(parsed)) throw py::value_error("not a run");
    Options options = std::get<Options>(parsed);
    // The drawn seed goes into the options themselves, so the run, its recipe and the seed handed
    // back to Python are one number and the run can be repeated. Marking it as given keeps later
    // code from drawing another.
    if (options.firstRow.mode == FirstRow::Mode::Random && !options.seedGiven) {
        options.firstRow.seed = FreshSeed();
        options.seedGiven = true;
    }
    return options;
}

RenderOptions ReadRender(const std::vector<std::string>& arguments) {
    return TakeOptions<RenderOptions, RenderUsageError>(ParseRenderArguments(arguments));
}

MeasureOptions ReadMeasure(const std::vector<std::string>& arguments) {
    return TakeOptions<MeasureOptions, MeasureUsageError>(ParseMeasureArguments(arguments));
}

// The threads run() makes its rows on: brindle-render's for a picture.
int RunThreads(const RenderOptions& options) {
    // Works on a copy, because Run still needs the caller's format and zoom for the recipe. With
    // both fixed here, the picture asked for has no influence on how many threads make the rows.
    RenderOptions cells = options;
    cells.format = BitPictureFormat::Pbm;  // a row's bytes as many as its cells' words
    cells.zoom = 1;
    return RenderThreads(cells);
}

// The rows brindle-render draws for the arguments, oldest first, one byte
// a cell; and the seed of a random first row.
py::tuple Run(const std::vector<std::string>& arguments) {
    const RenderOptions options = ReadRender(arguments);
    const auto rows = static_cast<std::uint64_t>(options.generations);
    const auto width = static_cast<std::uint64_t>(options.width);
    // The array takes one byte a cell, so 1000 generations of 500 cells ask for 500000 bytes. The
    // refusal comes before anything is allocated.
    RefuseUnlessItFits(rows * width,
                       "a run of " + std::to_string(rows) + " generations of " + std::to_string(width) + " cells");
    const int threads = RunThreads(options);
    const BandedRunPlan plan = PlanBandedRun(options.width, threads, options.generations);
    // On several threads the plan's own working memory exists at the same time as the result, so
    // the sum of the two must fit, not just the cells checked above.
    if (threads > 1) RefuseUnlessItFits(plan.bytes + rows * width, "a run of " + std::to_string(rows) + " generations of " + std::to_string(width) + " cells on " + std::to_string(threads) + " threads");
    // The array is a Python object and must be made while the GIL is held; the work below touches
    // only the raw pointer into it.
    py::array_t<std::uint8_t> cells({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(width)});
    std::uint8_t* out = cells.mutable_data();
    WithoutTheGil([&](InterruptCheck& check) {
        BitRing ring(options.width, options.edges);
        // The argument is the last generation the run reaches: starting at generation 100 with 50
        // rows, the rows are generations 100 to 149.
        ring.LookAhead(options.generation + options.generations - 1);
        ring.SetCells(FirstRowCells(options.firstRow, options.width));
        // The ring is moved into the engine and must not be used afterwards; the current row is
        // read through engine.Line().
        LineEngine engine(std::move(ring), options.rule);
        // Brings the first row, generation 0, forward to the first generation wanted without
        // writing any row on the way.
        engine.StepOn(options.generation, {}, [&](std::int64_t) { check(); });
        if (threads > 1) {
            // The banded run starts from this line and yields only the rows after it, so row 0 is
            // written here and the loop begins at 1.
            UnpackCells(engine.Line().Words().data(), options.width, out);
            BandedRun run(engine.Line(), options.rule, plan);
            // The variable row counts the rows already written. With 100 rows and blocks of 32 it
            // goes 1, 33, 65, 97, and the last block is cut to 3 generations so that nothing is
            // written past the array.
            for (std::uint64_t row = 1; row < rows;) {
                const int block = static_cast<int>(std::min<std::uint64_t>(rows - row, run.BlockGenerations()));
                run.StepBlock(block);
                // Row k of the block goes to row + k of the result, a stretch of width bytes no
                // other k shares, so the ranges do not depend on each other's order. The callback
                // reads row by reference, so row may move on only after the call returns.
                run.ForRowRanges(block, [&](int first, int end) {
                    for (int k = first; k < end; ++k)
                        UnpackCells(run.Row(k), options.width, out + (row + static_cast<std::uint64_t>(k)) * width);
                });
                row += static_cast<std::uint64_t>(block);
                check();
            }
            // Leaves only the lambda; Run goes on to build its result.
            return;
        }
        for (std::uint64_t row = 0; row < rows; ++row) {
            // The engine already stands on the first wanted generation, so it steps before each
            // row except row 0: 50 rows take 49 steps.
            if (row > 0) engine.Step();
            UnpackCells(engine.Line().Words().data(), options.width, out + row * width);
            if (row % 64 == 0) check();
        }
    });
    return py::make_tuple(cells, SeedOf(options.firstRow), FormatRecipe(RecipeOf(options)));
}

// The picture brindle-render writes for the arguments (its OUTPUT's
// extension choosing the format) as bytes, and the seed.
py::tuple Picture(const std::vector<std::string>& arguments) {
    const RenderOptions options = ReadRender(arguments);
    // Some pictures may have no size known beforehand; then this check is passed over and only the
    // memory check on the next lines can refuse.
    const auto bytes = BitPictureBytes(options.format, options.width, PictureRows(options), options.zoom);
    if (bytes) RefuseUnlessItFits(*bytes, "the picture");
    if (const auto refusal = RenderMemoryRefusal(options)) throw py::value_error(*refusal);
    // open_memstream writes these two through the pointers it is given, and they are dependable
    // only after a flush or close. The buffer comes from malloc and is this function's to release
    // with free, on failure too.
    char* buffer = nullptr;
    std::size_t size = 0;
    int cause = 0;
    WithoutTheGil([&](InterruptCheck& check) {
        std::FILE* file = open_memstream(&buffer, &size);
        if (file == nullptr) throw std::bad_alloc();
        // An interrupt raised by check() leaves as an exception. The stream is closed before the
        // buffer is freed, because the stream still uses the buffer until then, and closing
        // settles its final address.
        try {
            cause = WriteRenderPicture(options, file, [&](std::int64_t) { check(); });
        } catch (...) {
            std::fclose(file);
            std::free(buffer);
            throw;
        }
        // Closing flushes what is left and can itself fail. Its error is kept only when the
        // writing reported none, so the first cause is the one Python sees.
        if (std::fclose(file) != 0 && cause == 0) cause = errno;
    });
    // Python's bytes object takes its own copy, so the buffer can be freed at once, and before the
    // throw below, which would otherwise skip the free.
    py::bytes picture(buffer, size);
    std::free(buffer);
    if (cause != 0) throw std::system_error(cause, std::generic_category(), "the picture could not be made");
    return py::make_tuple(picture, SeedOf(options.firstRow));
}

// brindle-measure's table as columns, and the seed.
py::tuple Measure(const std::vector<std::string>& arguments) {
    MeasureOptions options = ReadMeasure(arguments);
    if (options.cycle) throw py::value_error("--cycle is cycle()'s");
    const auto rows = static_cast<py::ssize_t>(options.generations);
    // The 32 bytes a generation are the four columns every run has, generation, live, density and
    // entropy, at eight bytes each.
    RefuseUnlessItFits(static_cast<std::uint64_t>(rows) * 32,
                       "the measures of " + std::to_string(rows) + " generations");
    if (const auto refusal = MeasureMemoryRefusal(options)) throw py::value_error(*refusal);
    // The difference column has room only when a flip was asked for; otherwise it is empty and its
    // pointer must not be written through.
    py::array_t<std::int64_t> generation(rows), live(rows), difference(options.flip ? rows : 0);
    py::array_t<double> density(rows), entropy(rows);
    // The three whole-line columns follow the same rule: full length when asked for, else no
    // elements.
    const py::ssize_t lines = options.wholeLine ? rows : 0;
    py::array_t<std::int64_t> lineLive(lines), lineLeft(lines), lineRight(lines);
    std::int64_t* ll = lineLive.mutable_data();
    std::int64_t* lf = lineLeft.mutable_data();
    std::int64_t* lr = lineRight.mutable_data();
    std::int64_t* g = generation.mutable_data();
    std::int64_t* l = live.mutable_data();
    std::int64_t* d = difference.mutable_data();
    double* de = density.mutable_data();
    double* en = entropy.mutable_data();
    WithoutTheGil([&](InterruptCheck& check) {
        // The row being filled, shared by all the columns and advanced once a point. The arrays
        // hold exactly the generations asked for, so MeasureRun must not report more points than
        // that.
        std::size_t k = 0;
        MeasureRun(
            options,
            [&](const MeasurePoint& point, const WholeLine* line) {
                g[k] = point.generation;
                l[k] = point.live;
                de[k] = point.density;
                en[k] = point.entropy;
                if (point.difference) d[k] = *point.difference;
                // The line is a pointer that may be null, and the whole-line columns are written
                // only when it is not.
                if (line) {
                    ll[k] = static_cast<std::int64_t>(line->live);
                    lf[k] = line->left;
                    lr[k] = line->right;
                }
                // Advances the index and looks for an interrupt after every 1024th point; the
                // callback below does so as well while the run is working.
                if (++k % 1024 == 0) check();
                return true;
            },
            [&](std::int64_t) { check(); });
    });
    py::dict columns;
    columns["generation"] = generation;
    columns["live"] = live;
    columns["density"] = density;
    columns["entropy"] = entropy;
    // Columns that were not asked for are left out of the dict, rather than handed over empty.
    if (options.flip) columns["difference"] = difference;
    if (options.wholeLine) {
        columns["line_live"] = lineLive;
        columns["line_left"] = lineLeft;
        columns["line_right"] = lineRight;
    }
    return py::make_tuple(columns, SeedOf(options.firstRow));
}

// brindle-measure --cycle's answer: (transient, period) or None, and the
// seed.
py::tuple FindRunCycle(const std::vector<std::string>& arguments) {
    const MeasureOptions options = ReadMeasure(arguments);
    // The lambda returns a plain C++ value; the Python tuple is made from it only after the GIL is
    // held again.
    const std::optional<Cycle> cycle =
        WithoutTheGil([&](InterruptCheck& check) { return RunCycle(options, [&](std::int64_t) { check(); }); });
    py::object found = py::none();
    if (cycle) found = py::make_tuple(cycle->transient, cycle->period);
    return py::make_tuple(found, SeedOf(options.firstRow));
}

// brindle-measure --derrida's plot and --slope's coefficient, both: the
// distances before and after as arrays, the slope, and the pairs' seed.
py::tuple MeasureDerrida(const std::vector<std::string>& arguments) {
    MeasureOptions options = ReadMeasure(arguments);
    if (!options.derrida) throw py::value_error("not a Derrida plot");
    // TakeOptions draws a seed only for a random first row, but the pairs need one whatever the
    // first row is. If it already drew one, seedGiven is set and that seed stays.
    if (!options.seedGiven) options.firstRow.seed = FreshSeed();
    const DerridaPairs pairs = DerridaPairsOf(options);
    const std::vector<int> cells = DerridaCellsOf(options);
    std::vector<DerridaPoint> points;
    // The lambda can return only one value, so the slope comes back as its result and the points
    // through the captured vector. Both are computed from the same pairs, and so from the same
    // seed.
    const DerridaSlope slope = WithoutTheGil([&](InterruptCheck& check) {
        const auto checked = [&](std::int64_t) { check(); };
        points = DerridaCurve(pairs, cells, checked);
        return DerridaCoefficient(pairs, checked);
    });
    const auto count = static_cast<py::ssize_t>(points.size());
    py::array_t<double> before(count), after(count);
    for (py::ssize_t k = 0; k < count; ++k) {
        before.mutable_data()[k] = points[static_cast<std::size_t>(k)].before;
        after.mutable_data()[k] = points[static_cast<std::size_t>(k)].after;
    }
    return py::make_tuple(before, after, slope.slope, py::int_(options.firstRow.seed));
}

// Whether no row steps to the row.
bool IsGarden(int rule, const py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>& cells,
              const std::string& edges) {
    // The arguments are turned into C++ values while the GIL is held. The search then only asks
    // whether there are no predecessors, so nothing is counted or listed as in FindPredecessors.
    const CellRow row = RowOf(cells);
    const int checkedRule = RuleOf(rule);
    const Edges checkedEdges = EndedEdgesOf(edges);
    return WithoutTheGil([&](InterruptCheck& check) {
        return Predecessors(checkedRule, row, checkedEdges, [&](std::size_t) { check(); }).None();
    });
}

// The count as a Python int, from its binary digits: exact at any size,
// in time linear in them.
py::int_ PythonInt(const BigCount& count) {
    // Four bytes a limb, lowest first, which is what from_bytes reads as little-endian: a limb of
    // 258 becomes the bytes 2, 1, 0, 0, and the limbs 0 and 1 together make 4294967296. With no
    // limbs the bytes are empty and Python gives 0.
    std::string bytes;
    bytes.reserve(count.Limbs().size() * 4);
    for (const std::uint32_t limb : count.Limbs())
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((limb >> shift) & 0xFF));
    // Read as unsigned, so a set top bit in the last limb does not make the count negative.
    return py::int_(py::module_::import("builtins")
                        .attr("int")
                        .attr("from_bytes")(py::bytes(bytes), "little", py::arg("signed") = false));
}

// a * b, or the largest uint64 when it is larger.
std::uint64_t SaturatedProduct(std::uint64_t a, std::uint64_t b) {
    // A wrapped product would slip past a memory check: 2^62 rows of 8 cells is 2^65, which wraps
    // to 0. The largest value is returned instead, so the request is still seen as huge.
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// The number of predecessors (a Python int, exact) and the first `limit`,
// refused before they are listed when they would not fit in memory.
py::tuple FindPredecessors(int rule, const py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>& cells,
                           const std::string& edges, std::uint64_t limit) {
    const CellRow row = RowOf(cells);
    const int checkedRule = RuleOf(rule);
    const Edges checkedEdges = EndedEdgesOf(edges);
    // Kept outside the lambda because the same object is used twice without the GIL, first to
    // count and later to list, with the memory check and the array's creation between.
    std::optional<Predecessors> predecessors;
    BigCount count;
    WithoutTheGil([&](InterruptCheck& check) {
        predecessors.emplace(checkedRule, row, checkedEdges, [&](std::size_t) { check(); });
        count = predecessors->Count([&](std::size_t) { check(); });
    });
    // A count too large for 64 bits is taken as the largest uint64, so the limit decides: 2^70
    // predecessors with a limit of 10 list 10, while 3 predecessors with the same limit list 3.
    const std::uint64_t listed = std::min(count.ToUint64().value_or(UINT64_MAX), limit);
    const std::uint64_t width = row.size();
    RefuseUnlessItFits(SaturatedProduct(listed, width),
                       "listing " + std::to_string(listed) + " predecessors of " + std::to_string(width) + " cells");
    py::array_t<std::uint8_t> rows({static_cast<py::ssize_t>(listed), static_cast<py::ssize_t>(width)});
    std::uint8_t* out = rows.mutable_data();
    WithoutTheGil([&](InterruptCheck& check) {
        // std::copy returns the place after the last cell written, so each visit continues where
        // the one before stopped. The array holds exactly the number of rows passed to Visit.
        predecessors->Visit(listed, [&](const CellRow& cells) {
            out = std::copy(cells.begin(), cells.end(), out);
            check();
            return true;
        });
    });
    // The count is the whole number of predecessors, even when the limit cut the list short.
    return py::make_tuple(PythonInt(count), rows);
}

// A recipe line's keys as a dict, those it gives only; ValueError with the
// reader's message.
py::dict ParseRecipeLine(const std::string& line) {
    const auto parsed = ParseRecipe(line);
    if (const auto* error = std::get_if<RecipeError>(&parsed)) throw py::value_error(error->message);
    const Recipe& recipe = std::get<Recipe>(parsed);
    py::dict keys;
    if (recipe.Gives(RecipeKey::Rule)) keys["rule"] = recipe.rule;
    if (recipe.Gives(RecipeKey::Width)) keys["width"] = recipe.width;
    if (recipe.Gives(RecipeKey::Edges)) keys["edges"] = std::string(EdgesName(recipe.edges));
    if (recipe.Gives(RecipeKey::Start)) {
        const FirstRow& row = recipe.firstRow;
        // The start is one string in Python: the word single or random for those modes, and
        // otherwise the pattern itself.
        keys["start"] = row.mode == FirstRow::Mode::SingleCell ? std::string("single")
                        : row.mode == FirstRow::Mode::Random   ? std::string("random")
                                                               : row.pattern;
    }
    if (recipe.Gives(RecipeKey::Density)) keys["density"] = recipe.firstRow.density;
    if (recipe.Gives(RecipeKey::Seed)) keys["seed"] = recipe.firstRow.seed;
    if (recipe.Gives(RecipeKey::Generation)) keys["generation"] = recipe.generation;
    if (recipe.Gives(RecipeKey::Generations)) keys["generations"] = recipe.generations;
    if (recipe.Gives(RecipeKey::Zoom)) keys["zoom"] = recipe.zoom;
    // The wrap and the flip are not asked about through Gives: a wrap of 0 and an empty flip stand
    // for a line without them.
    if (recipe.wrap > 0) keys["wrap"] = recipe.wrap;
    if (recipe.flip) keys["flip"] = FlipText(*recipe.flip);
    return keys;
}

// Black live cells on white, zoom x zoom pixels a cell, as brindle-render
// draws.
py::bytes CellsPng(const py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>& cells, int zoom) {
    // The number of dimensions is tested first, since shape(1) of a one-dimensional array would
    // raise an index error instead of this message.
    if (cells.ndim() != 2 || cells.shape(0) == 0 || cells.shape(1) == 0)
        throw py::value_error("cells must be a non-empty two-dimensional array");
    const auto rows = cells.shape(0);
    const auto width = static_cast<int>(cells.shape(1));
    if (zoom < 1 || zoom > MaxRunZoom) throw py::value_error("zoom must be a whole number from 1 to 1024");
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&buffer, &size);
    int cause = 0;
    {
        // The inner block ends the writer's life before the file it writes to is closed.
        const auto writer = StartBitPicture(BitPictureFormat::Png, file, width, rows, zoom, cause, {});
        // One bit a cell, rounded up to whole 64-bit words: 64 cells take one word, 65 take two.
        std::vector<std::uint64_t> words(static_cast<std::size_t>((width + 63) / 64));
        for (py::ssize_t y = 0; writer && cause == 0 && y < rows; ++y) {
            // The loop below only sets bits, so without clearing, live cells of the row above
            // would remain. Cell 70 is bit 6 of word 1, and any value but 0 counts as live.
            std::fill(words.begin(), words.end(), 0);
            const std::uint8_t* row = cells.data(y, 0);
            for (int x = 0; x < width; ++x)
                if (row[x] != 0) words[static_cast<std::size_t>(x / 64)] |= std::uint64_t{1} << (x % 64);
            cause = writer->WriteRow(words);
        }
        // The picture is finished only when every row was written; after a failure the first cause
        // is kept.
        if (writer && cause == 0) cause = writer->Finish();
    }
    std::fclose(file);
    py::bytes png(buffer, size);
    std::free(buffer);
    if (cause != 0) throw std::system_error(cause, std::generic_category(), "the picture could not be made");
    return png;
}

// The average over the columns of a run's cell entropy (distance 0) or of
// its mutual information at the distance, read where the array lies: its
// cells of type Cell, checked to be 0 and 1 first.
template <class Cell>
double ColumnMeasureOf(const py::array& cells, std::int64_t distance) {
    // NumPy gives strides in bytes and the grid wants them in cells, so they must divide evenly. A
    // packed 3 by 5 array of 4-byte cells has strides 20 and 4, hence steps 5 and 1; its transpose
    // has steps 1 and 5 and is read in place without a copy.
    const auto itemSize = static_cast<py::ssize_t>(sizeof(Cell));
    if (cells.strides(0) % itemSize != 0 || cells.strides(1) % itemSize != 0)
        throw py::value_error("cells must lie aligned in memory");
    const CellGrid<Cell> grid{static_cast<const Cell*>(cells.data()), cells.shape(0), cells.shape(1),
                              cells.strides(0) / itemSize, cells.strides(1) / itemSize};
    std::optional<GridCell> wrong;
    const double measure = WithoutTheGil([&](InterruptCheck& check) {
        const auto working = [&](std::int64_t) { check(); };
        // The check comes first because the measures are meant for 0 and 1 only. The 0.0 returned
        // for a wrong cell never reaches the caller, as the test after the lambda throws.
        wrong = FirstCellNeither0Nor1(grid, working);
        if (wrong) return 0.0;
        return distance == 0 ? AverageCellEntropy(grid, working) : AverageMutualInformation(grid, distance, working);
    });
    if (wrong) {
        const Cell value = grid.data[wrong->generation * grid.generationStep + wrong->column * grid.columnStep];
        // std::to_string takes the one-byte types as integers, so an int8 of -1 is reported as -1
        // and not as a character.
        throw py::value_error("cells must hold only 0 and 1, not " + std::to_string(value) + " (generation " +
                              std::to_string(wrong->generation) + ", cell " + std::to_string(wrong->column) + ")");
    }
    return measure;
}

// As ColumnMeasureOf for a non-empty two-dimensional array of integers in
// the machine's byte order (the package makes it so), read as its type is.
double ColumnMeasure(const py::array& cells, std::int64_t distance) {
    if (cells.ndim() != 2 || cells.size() == 0)
        throw py::value_error("cells must be a non-empty two-dimensional array of 0 and 1");
    // Distance 0 asks for the entropy and is allowed even for a single generation. A larger one
    // needs two rows that far apart: 10 generations allow 1 to 9.
    if (distance < 0 || (distance > 0 && distance >= cells.shape(0)))
        throw py::value_error("distance must be from 1 to the generations less 1");
    // The reader is chosen by kind and size rather than by the type's name, so differently named
    // integer types of one width share a reader. Booleans and floats have other kinds and end at
    // the type error.
    const char kind = cells.dtype().kind();
    const auto size = cells.itemsize();
    if (kind == 'u' && size == 1) return ColumnMeasureOf<std::uint8_t>(cells, distance);
    if (kind == 'i' && size == 1) return ColumnMeasureOf<std::int8_t>(cells, distance);
    if (kind == 'i' && size == 2) return ColumnMeasureOf<std::int16_t>(cells, distance);
    if (kind == 'u' && size == 2) return ColumnMeasureOf<std::uint16_t>(cells, distance);
    if (kind == 'i' && size == 4) return ColumnMeasureOf<std::int32_t>(cells, distance);
    if (kind == 'u' && size == 4) return ColumnMeasureOf<std::uint32_t>(cells, distance);
    if (kind == 'i' && size == 8) return ColumnMeasureOf<std::int64_t>(cells, distance);
    if (kind == 'u' && size == 8) return ColumnMeasureOf<std::uint64_t>(cells, distance);
    throw py::type_error("cells must hold the integers 0 and 1");
}

}  // namespace
}  // namespace brindle

PYBIND11_MODULE(_core, module) {
    using namespace brindle;
    module.doc() = "Brindle's engine; use the package brindle, which gives it its Python shape.";
    module.def("run", &Run);
    module.def("picture", &Picture);
    module.def("measure", &Measure);
    module.def("cycle", &FindRunCycle);
    module.def("derrida", &MeasureDerrida);
    module.def("predecessors", &FindPredecessors);
    module.def("is_garden_of_eden", &IsGarden);
    module.def("parse_recipe", &ParseRecipeLine);
    module.def("cells_png", &CellsPng);
    module.def("column_measure", &ColumnMeasure);
    module.def("langton_lambda", [](int rule) { return LangtonLambda(RuleOf(rule)); });
    // The bounds of the numbers the readers take, by keyword: (least, most).
    py::dict bounds;
    // A rule has one output bit for each of the eight neighbourhoods of three cells, which makes
    // 256 rules.
    bounds["rule"] = py::make_tuple(0, 255);
    bounds["width"] = py::make_tuple(1, MaxRunWidth);
    bounds["generations"] = py::make_tuple(1, MaxRunGenerations);
    bounds["cycle_generations"] = py::make_tuple(1, MaxCycleGenerations);
    bounds["generation"] = py::make_tuple(0, MaxStartGeneration);
    bounds["open_generation"] = py::make_tuple(0, MaxOpenStartGeneration);
    bounds["density"] = py::make_tuple(FirstRow::MinDensity, FirstRow::MaxDensity);
    // The full range of uint64, so any seed FreshSeed draws can be passed back in.
    bounds["seed"] = py::make_tuple(0, UINT64_MAX);
    bounds["zoom"] = py::make_tuple(1, MaxRunZoom);
    bounds["steps"] = py::make_tuple(0, MaxDerridaSteps);
    bounds["samples"] = py::make_tuple(1, MaxDerridaSamples);
    bounds["threads"] = py::make_tuple(1, MaxThreads);
    // Adds the basin functions to the module and their width bounds to the same dict, which is
    // then published whole as BOUNDS.
    DefineBasins(module, bounds);
    module.attr("BOUNDS") = bounds;
    // The width and generations entries above serve both functions but are taken from the run's
    // constants. If the measure's constants came to differ, the build would stop here instead of
    // the package checking against the wrong limit.
    static_assert(MaxMeasureWidth == MaxRunWidth && MaxMeasureGenerations == MaxRunGenerations,
                  "run() and measure() share their bounds");
    module.def("pattern_of_row", [](const py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>& cells) {
        const CellRow row = RowOf(cells);
        return PatternOfRow(row);
    });
}
