"""Brindle from Python: the 256 elementary cellular automata, run exactly as
the Brindle window and its command-line programs run them.

Every function takes the keywords of brindle-render and brindle-measure
(rule, width, generations, start, density, seed, edges, generation) or a
recipe line, means by them what the command line means, and refuses what
it refuses, with its message worded for the keyword (ValueError; TypeError
for a value of the wrong type): a number is an int (not a bool), a row's
cells are integers.

Rows: every row brindle hands out or takes is a numpy uint8 array of
cells, column 0 first, 1 live and 0 dead (a sequence of the integers 0 and
1 is taken as one); a run is such rows, oldest first. Where a row stands
as one integer (the order predecessors come in), it is the row written in
binary, one digit a cell, column 0 first: column 0 is its most significant
digit.

    >>> import brindle
    >>> cells = brindle.run(30, width=64, generations=32)
    >>> cells.shape, cells.dtype
    ((32, 64), dtype('uint8'))
    >>> brindle.cycle(110, width=12)
    (6, 9)

Long work releases the GIL, and Ctrl+C stops it with KeyboardInterrupt.
"""

import re as _re

import numpy as _np

from . import _core

__all__ = [
    "DerridaPlot",
    "Measures",
    "Picture",
    "Recipe",
    "Run",
    "StateSpace",
    "basin_of",
    "basins",
    "cell_entropy",
    "cycle",
    "derrida",
    "in_degrees",
    "is_garden_of_eden",
    "jump_graph",
    "langton_lambda",
    "measure",
    "mutual_information",
    "png",
    "predecessors",
    "run",
    "state_space",
]


class Recipe:
    """A recipe line: the one line of text that reproduces a picture in the
    window (Copy recipe, Paste recipe), in brindle-render and here.

    Its keys are attributes, None where the line does not give them:
    rule, width, edges, start, density, seed, generation, generations,
    zoom, wrap and flip. str() writes the line; Recipe.parse reads one.
    Recipe(key=value, ...) reads each value as the line's key=value is
    read (ValueError, naming the key, when it is not one), so that
    Recipe(rule="30") == Recipe(rule=30) == Recipe.parse("rule=30").

    >>> r = Recipe.parse("rule=110 width=64 start=random seed=7")
    >>> r.rule, r.seed
    (110, 7)
    >>> str(r)
    'rule=110 width=64 start=random seed=7'
    """

    KEYS = ("rule", "width", "edges", "start", "density", "seed", "generation", "generations", "zoom", "wrap", "flip")

    def __init__(self, **keys):
        unknown = set(keys) - set(self.KEYS)
        if unknown:
            raise TypeError("unknown recipe keys: " + ", ".join(sorted(unknown)))
        for key in self.KEYS:
            value = keys.get(key)
            setattr(self, key, None if value is None else self._read_key(key, value))
        _core.parse_recipe(self._line())  # what only the whole line tells: the flip's column, the wrap

    @staticmethod
    def _read_key(key, value):
        """The value as the line's key=value reads it, alone: one word, never
        a second key."""
        text = str(int(value) if isinstance(value, _np.integer) else value)
        if any(c.isspace() for c in text):
            raise ValueError(f"recipe: {key!r} must be one word, not {_shown(text)}")
        # A generation alone is read as open edges read it; the whole line
        # is then read against its own edges.
        context = " edges=open" if key == "generation" else ""
        return _core.parse_recipe(f"{key}={text}{context}")[key]

    @classmethod
    def parse(cls, line):
        """The recipe a line gives; ValueError, naming the key, when it is not one."""
        if not isinstance(line, str):
            raise TypeError("a recipe line must be a str, not " + type(line).__name__)
        return cls(**_core.parse_recipe(line))

    def _line(self):
        return " ".join(f"{key}={getattr(self, key)}" for key in self.KEYS if getattr(self, key) is not None)

    def __str__(self):
        return self._line()

    def __repr__(self):
        return f"Recipe.parse({self._line()!r})"

    def __eq__(self, other):
        return isinstance(other, Recipe) and all(getattr(self, k) == getattr(other, k) for k in self.KEYS)


class Run(_np.ndarray):
    """The cells of a run: rows oldest first, one byte a cell, 1 live and 0
    dead. `seed` is the seed its random first row was drawn from (None for
    other first rows), `recipe` the line that draws it again. In Jupyter it
    shows itself as a picture: black live cells on white, small runs scaled
    up.

    A Run keeps them only where it holds the run's rows: a copy, a pickled
    Run, and rows taken by index or slice (run[3:7], run[5]) keep a recipe
    that draws those rows; anything else taken from it (columns, a step
    other than 1, a reshape) carries none, and what numpy computes from it
    (a transpose, a sum, a comparison) is a plain array."""

    # The long side, in pixels, the inline picture of a small run reaches.
    SHOWN_SIDE = 400

    def __array_finalize__(self, obj):
        same = getattr(obj, "shape", None) == self.shape
        self.seed = getattr(obj, "seed", None) if same else None
        self.recipe = getattr(obj, "recipe", None) if same else None

    def __array_wrap__(self, array, context=None, return_scalar=False):
        array = _np.asarray(array)
        return array[()] if array.ndim == 0 else array

    def transpose(self, *axes):
        return _np.asarray(self).transpose(*axes)

    def swapaxes(self, axis1, axis2):
        return _np.asarray(self).swapaxes(axis1, axis2)

    @property
    def T(self):
        return self.transpose()

    def __getitem__(self, index):
        part = super().__getitem__(index)
        if isinstance(part, Run):
            rows = self._rows(index)
            part.seed = self.seed if rows else None
            part.recipe = self._recipe_of(*rows) if rows else None
        return part

    def _rows(self, index):
        """(first, end) when index takes whole rows first to end - 1 of a run,
        in order; None otherwise."""
        if self.ndim != 2:
            return None
        if isinstance(index, tuple):
            if len(index) == 2 and isinstance(index[1], slice) and index[1] == slice(None):
                index = index[0]
            elif len(index) == 1:
                index = index[0]
            else:
                return None
        if isinstance(index, (int, _np.integer)) and not isinstance(index, bool):
            first = int(index) + len(self) if index < 0 else int(index)
            return first, first + 1
        if isinstance(index, slice):
            first, end, step = index.indices(len(self))
            return (first, end) if step == 1 and end > first else None
        return None

    def _recipe_of(self, first, end):
        if self.recipe is None:
            return None
        keys = {key: getattr(self.recipe, key) for key in Recipe.KEYS}
        keys["generation"] = (keys["generation"] or 0) + first
        keys["generations"] = end - first
        try:
            return Recipe(**keys)
        except ValueError:  # beyond the generations a recipe reaches
            return None

    def __reduce__(self):
        constructor, arguments, state = super().__reduce__()
        return constructor, arguments, (state, self.seed, self.recipe)

    def __setstate__(self, state):
        array, self.seed, self.recipe = state
        super().__setstate__(array)

    def _repr_png_(self):
        if self.ndim != 2 or self.size == 0:
            return None
        return _core.cells_png(_np.asarray(self), max(1, self.SHOWN_SIDE // max(self.shape)))


class Measures(dict):
    """brindle-measure's columns, each a numpy array a generation long:
    generation, live, density, entropy, and difference when a flip is
    given. `seed` is the random first row's seed, if any."""

    seed = None


class DerridaPlot(dict):
    """A Derrida plot as brindle-measure --derrida writes it, as columns,
    numpy float64 arrays a distance long: before, the distance of the pairs
    (cells flipped / width), and after, their mean distance after the steps
    (unrounded, where the CSV rounds to six places). `slope` is the Derrida
    coefficient, as brindle-measure --derrida --slope writes it; `seed` the
    seed the pairs were drawn from."""

    slope = None
    seed = None


class Picture(bytes):
    """A picture's bytes as brindle-render writes them; `seed` as for Run.
    A PNG shows itself in Jupyter."""

    seed = None

    def _repr_png_(self):
        return bytes(self) if self[:8] == b"\x89PNG\r\n\x1a\n" else None


_BOUNDS = _core.BOUNDS


def _shown(value):
    """A caller's value as a message shows it: its repr, shortened when long."""
    if isinstance(value, int) and value.bit_length() > 256:
        return f"a number of {value.bit_length()} binary digits"
    text = repr(value)
    return text if len(text) <= 60 else text[:40] + "..." + text[-15:]


def _whole(name, value, bound=None, low=None, high=None):
    """value, an int from low to high (the engine's bounds for `bound`,
    `name`'s by default; no high: any from low up)."""
    if low is None:
        low, high = _BOUNDS[bound or name]
    span = f"from {low} to {high}" if high is not None else f"from {low} up"
    message = f"{name} must be a whole number {span}, not "
    if isinstance(value, bool) or not isinstance(value, (int, _np.integer)):
        raise TypeError(message + _shown(value))
    value = int(value)
    if value < low or (high is not None and value > high):
        raise ValueError(message + _shown(value))
    return value


def _text(name, value):
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {type(value).__name__}")
    return value


def _cells(name, value):
    """value as a row of cells: uint8, column 0 first."""
    cells = _np.asarray(value)
    if cells.ndim != 1 or cells.size == 0:
        raise ValueError(f"{name} must be a non-empty row of 0 and 1")
    if cells.dtype.kind not in "iu":
        raise TypeError(f"{name} must hold the integers 0 and 1, not {cells.dtype} values")
    wrong = (cells != 0) & (cells != 1)
    if wrong.any():
        raise ValueError(f"{name} must hold only 0 and 1, not {cells[wrong.argmax()]}")
    return cells.astype(_np.uint8)


def _spoken(message, flip=None):
    """A reader's message in the words of a Python call: its options named
    as the keywords are ("--seed needs --start random" is 'seed needs
    start="random"'). Only the words before the first quoted value are
    the reader's own; an int flip is shown unquoted."""
    words, quote, value = message.partition("'")
    words = words.replace("--start random", 'start="random"').replace("--edges open", 'edges="open"')
    words = _re.sub(r"--cycle\b", "cycle()", words)
    words = _re.sub(r"--([a-z]+)\b", r"\1", words)
    words = _re.sub(r"\bRULE\b", "rule", words)
    if flip is not None and quote and value == f"{flip}'":
        return words + flip
    return words + quote + value


def _read(reader, words, flip=None):
    """What a reader of the engine answers for the words, its refusals
    spoken as Python's."""
    try:
        return reader(words)
    except ValueError as refused:
        raise ValueError(_spoken(str(refused), flip)) from None


def _arguments(rule, output, recipe, width=None, generations=None, start=None, density=None, seed=None, edges=None,
               generation=None, most_generations="generations", **more):
    """The command line the keywords stand for, each number checked against
    its bounds."""
    words = []
    if recipe is not None:
        if not isinstance(recipe, (str, Recipe)):
            raise TypeError("recipe must be a str or a Recipe, not " + type(recipe).__name__)
    if rule is not None:
        words.append(str(_whole("rule", rule)))
    elif recipe is None or _read(_core.parse_recipe, str(recipe)).get("rule") is None:
        raise ValueError("rule is needed: give it, or a recipe that gives one")
    if output is not None:
        words.append(output)
    if recipe is not None:
        words += ["--recipe", str(recipe)]
    if width is not None:
        width = _whole("width", width)
    if start is not None and not isinstance(start, str):
        cells = _cells("start", start)
        if width is None:
            width = len(cells)
        elif width != len(cells):
            raise ValueError(f"start has {len(cells)} cells and width is {width}: give one of them, or both alike")
        start = _core.pattern_of_row(cells)
    # Open edges reach generation 2^62; a recipe's edges are its reader's to
    # weigh.
    first_bound = "open_generation" if edges == "open" or (edges is None and recipe is not None) else "generation"
    for name, value, bound in (("width", width, "width"), ("generations", generations, most_generations),
                               ("density", density, "density"), ("seed", seed, "seed"),
                               ("generation", generation, first_bound)):
        if value is not None:
            words += ["--" + name, str(_whole(name, value, bound))]
    for name, value in (("start", start), ("edges", edges)):
        if value is not None:
            words += ["--" + name, _text(name, value)]
    for name, value in more.items():
        if value is not None:
            words += ["--" + name, value if isinstance(value, str) else str(_whole(name, value))]
    return words


def run(rule=None, *, width=None, generations=None, start=None, density=None, seed=None, edges=None, generation=None,
        recipe=None, threads=None):
    """The cells of a run, as brindle-render draws them.

    rule: 0 to 255 (optional with a recipe that gives one).
    width: cells in the row (default 372); generations: rows (default 297).
    start: "single" (one live cell near the middle, the default), "random",
        a pattern of "0" and "1" laid around the middle, or the whole first
        row as a sequence or numpy array of 0 and 1 (the width its length).
    density: percent of live cells in a random row (default 50).
    seed: the random row's seed; a fresh one when not given.
    edges: "ring" (default), "dead", "live", "mirror" or "open".
    generation: the first generation returned, up to 2**40 (2**62 with
        edges="open"); those before it are stepped (through whole cycles at
        once once the run repeats, far on open edges by the memoising line
        where the pattern is regular), not returned.
    recipe: a recipe line or Recipe; the keywords above override its keys.
    threads: the threads the run is made on, 1 to 256, at most one a 4096
        cells of the width (default: every core this program may use, at
        most 32, for runs of 268,435,456 cells or more on rows of 262,144
        or more, else one; open edges take one). The cells are the same on
        any.

    Returns a Run: a numpy array of shape (generations, width), dtype uint8,
    rows oldest first, with `seed` and `recipe` attributes. A run larger
    than the memory free is refused (ValueError) before anything is made.
    """
    cells, used, line = _read(
        _core.run,
        _arguments(rule, "-", recipe, width, generations, start, density, seed, edges, generation, threads=threads))
    result = cells.view(Run)
    result.seed = used
    result.recipe = Recipe.parse(line)
    return result


def png(rule=None, *, width=None, generations=None, start=None, density=None, seed=None, edges=None, generation=None,
        zoom=None, recipe=None, threads=None):
    """The PNG picture brindle-render writes for the same arguments (its
    recipe inside it), as bytes: a Picture, with `seed`. zoom: pixels a
    cell's side (default 1). Other arguments, threads among them, as for
    run()."""
    data, used = _read(
        _core.picture,
        _arguments(rule, "picture.png", recipe, width, generations, start, density, seed, edges, generation,
                   zoom=zoom, threads=threads))
    picture = Picture(data)
    picture.seed = used
    return picture


def measure(rule=None, *, width=None, generations=None, start=None, density=None, seed=None, edges=None,
            generation=None, flip=None, recipe=None, threads=None, whole_line=False):
    """brindle-measure's table for the same arguments, as columns.

    flip: the column X (int) whose cell a second run flips in the first
        row, or several columns (a list of ints), or a text as --flip takes
        it: "X@G" to flip it at generation G, "3,7,9@100", "random:D@G" for
        D columns drawn from the run's seed; adds the column `difference`,
        the cells in which the two runs differ.

    Returns a Measures: a dict of numpy arrays, one entry a generation,
    keyed generation (int64), live (int64), density (float64), entropy
    (float64, both to the double's precision, where the CSV rounds to six
    places) and, with a flip, difference (int64); `seed` as for run().
    whole_line=True adds line_live, line_left and line_right (int64), as
    brindle-measure --whole-line writes them: with edges="open" the cells of
    the whole unbounded line unlike its far background and the outermost
    of them from the row's column 0 (0 and -1 when there are none); on
    other edges those of the row (on one thread).
    Other arguments as for run(); threads as there, and a flip's table on
    one.
    """
    column = None
    if flip is not None and not isinstance(flip, str):
        cells = list(flip) if isinstance(flip, (list, tuple)) else [flip]
        if not cells or any(isinstance(c, bool) or not isinstance(c, (int, _np.integer)) for c in cells):
            raise TypeError(f"flip must be a column (an int), a list of them or \"X@G\", not {_shown(flip)}")
        flip = column = ",".join(str(int(c)) for c in cells)
    if not isinstance(whole_line, bool):
        raise TypeError(f"whole_line must be True or False, not {_shown(whole_line)}")
    words = _arguments(rule, None, recipe, width, generations, start, density, seed, edges, generation, flip=flip,
                       threads=threads)
    columns, used = _read(_core.measure, words + (["--whole-line"] if whole_line else []), column)
    result = Measures(columns)
    result.seed = used
    return result


def cycle(rule=None, *, width=None, generations=None, start=None, density=None, seed=None, edges=None,
          generation=None, recipe=None):
    """The run's cycle as brindle-measure --cycle finds it: (transient,
    period), the generation it starts at counted from 0 and its length, or
    None when no row repeats within `generations` generations from
    `generation` on (default 1,000,000). Any edges but open. Other
    arguments as for run(); give a seed to know a random row's."""
    found, _ = _read(
        _core.cycle,
        _arguments(rule, None, recipe, width, generations, start, density, seed, edges, generation,
                   "cycle_generations") + ["--cycle"])
    return found


def _distances(values):
    """A sequence of distances as --distances takes them: each exactly, as
    Python writes a float."""
    if isinstance(values, (str, bytes)):
        raise TypeError("distances must be a sequence of numbers from 0 to 1, not " + type(values).__name__)
    words = []
    for value in _np.asarray(values, dtype=object).ravel():
        message = f"distances must be numbers from 0 to 1, not {_shown(value)}"
        if isinstance(value, bool) or not isinstance(value, (int, float, _np.integer, _np.floating)):
            raise TypeError(message)
        if not 0 <= value <= 1:
            raise ValueError(message)
        words.append(repr(float(value)))
    if not words:
        raise ValueError("distances must hold one distance at least")
    return ",".join(words)


def derrida(rule, *, width=None, distances=None, steps=1, samples=1000, seed=None, edges="ring"):
    """The Derrida plot of rule, as brindle-measure --derrida writes it, and
    its slope at the origin.

    For each distance d, `samples` pairs of rows of `width` cells (default
    372) are drawn: a random row and its copy with round(d * width) cells
    flipped; both are stepped `steps` times (0 to 16777216) on the edges
    ("ring", "dead", "live", "mirror" or "open"), and the cells they then
    differ in, over the width, are averaged. distances: numbers from 0 to 1
    (default 0, 0.05 .. 1, each rounded to whole cells, none twice). seed:
    the pairs' seed, a fresh one when not given; the same seed draws the
    same pairs.

    Returns a DerridaPlot: a dict of numpy arrays `before` (the pairs'
    distance, cells flipped / width) and `after` (their mean distance after
    the steps), with `slope`, the Derrida coefficient (width times `after`
    at the distance 1 / width: the mean cells one flipped cell changes), and
    `seed`. Ctrl+C stops it.

    >>> plot = derrida(90, width=1000, distances=[0, 0.5], seed=1)
    >>> plot["before"].tolist(), plot.slope
    ([0.0, 0.5], 2.0)
    """
    words = _arguments(_whole("rule", rule), None, None, width, seed=seed, edges=_text("edges", edges),
                       steps=steps, samples=samples,
                       distances=None if distances is None else _distances(distances))
    before, after, slope, used = _read(_core.derrida, words + ["--derrida"])
    result = DerridaPlot(before=before, after=after)
    result.slope = slope
    result.seed = used
    return result


def predecessors(rule, row, *, edges="ring", limit=16):
    """The rows that rule steps to `row` (a row of 0 and 1): (count, rows).
    count is exact, however large (a Python int); rows is a uint8 array of
    the first `limit` of them (0 or more), shape (min(count, limit),
    len(row)), in the order of the rows as integers (see the module's
    Rows). Edges "ring", "dead", "live" or "mirror". Rows that would not
    fit in the memory free are refused (ValueError) before any is listed;
    Ctrl+C stops the count or the listing."""
    limit = min(_whole("limit", limit, low=0), 2**64 - 1)
    return _core.predecessors(_whole("rule", rule), _cells("row", row), _text("edges", edges), limit)


def is_garden_of_eden(rule, row, *, edges="ring"):
    """Whether no row steps to `row` (a row of 0 and 1) under rule: a
    Garden of Eden."""
    return _core.is_garden_of_eden(_whole("rule", rule), _cells("row", row), _text("edges", edges))


_BASIN_FIGURES = ("count", "period", "size", "height", "gardens")
_SHAPE_FIGURES = ("most_predecessors", "trees", "largest_tree")
_SHARES = ("share", "garden_share", "mean_height")


def _threads(threads):
    """threads for the engine: 0 (every core) for None."""
    return 0 if threads is None else _whole("threads", threads)


def basins(rule, width, *, edges="ring", stats=False, threads=None):
    """The basin field of rule on rows of `width` cells (1 to 32): every
    attractor and the rows that reach it, as brindle-basins tables it.

    Returns a numpy structured array, one entry a kind of basin, largest
    first, with the fields count (basins of the kind: on the ring, those
    that are rotations of each other), period, size (rows in one basin),
    height (the most steps a row takes to its cycle), gardens (its Gardens
    of Eden), all uint64, and attractor: a row of its cycle, the one
    brindle-basins prints (on the ring, shared by the kind's rotations), a
    uint8 row of `width` cells like any other, so that
    basins(...)["attractor"] has one row a kind and run(start=kind["attractor"])
    runs from it. Ctrl+C stops it while its rows are walked. threads: how
    many threads compute it, 1 to 256, every core when None; the field is
    the same whatever the count.

    stats=True adds what brindle-basins --stats prints (widths 1 to 32; it
    takes up to 84 bytes a necklace on the ring, 0.08 GB at 24 cells, and
    about 84 a row on other edges, refused with the figure when that is
    not free),
    alike for every basin of a kind: share (float64, the rows of all the
    kind's basins over all 2^width rows), garden_share (float64, its
    Gardens of Eden over its rows), most_predecessors (uint64, the largest
    in-degree of one of its rows), trees (uint64, the rows of its cycle
    whose tree, the rows that reach the cycle first at them, holds more
    than themselves), largest_tree (uint64, the rows of its largest tree,
    the root included) and mean_height (float64, its rows' mean height).
    """
    rule = _whole("rule", rule)
    edges = _text("edges", edges)
    if not isinstance(stats, bool):
        raise TypeError("stats must be True or False, not " + _shown(stats))
    threads = _threads(threads)
    width = _whole("width", width, "basin_width")
    if not stats:
        figures, attractors = _core.basins(rule, width, edges, threads)
        shape, shares = (), ()
    else:
        figures, shares, attractors = _core.basin_stats(rule, width, edges, threads)
        shape, shares = figures[:, 5:], shares
        figures = figures[:, :5]
    fields = [(name, "<u8") for name in _BASIN_FIGURES] + [("attractor", "u1", (width,))]
    if stats:
        fields += [(name, "<u8") for name in _SHAPE_FIGURES] + [(name, "<f8") for name in _SHARES]
    kinds = _np.empty(len(figures), dtype=fields)
    for k, name in enumerate(_BASIN_FIGURES):
        kinds[name] = figures[:, k]
    kinds["attractor"] = attractors
    if stats:
        for k, name in enumerate(_SHAPE_FIGURES):
            kinds[name] = shape[:, k]
        for k, name in enumerate(_SHARES):
            kinds[name] = shares[:, k]
    return kinds


def _run_cells(cells):
    """cells as a two-dimensional array of integers that the engine reads
    where it lies: copied only when it cannot be (another byte order, cells
    not aligned)."""
    array = _np.asarray(cells)
    if array.ndim != 2 or array.size == 0:
        raise ValueError("cells must be a non-empty two-dimensional array of 0 and 1 (generations x cells), "
                         f"not one of shape {array.shape}")
    if array.dtype.kind not in "iu":
        raise TypeError(f"cells must hold the integers 0 and 1, not {array.dtype} values")
    if not array.dtype.isnative or not array.flags.aligned:
        array = array.astype(array.dtype.newbyteorder("="))
    return array


def cell_entropy(cells):
    """The average cell entropy of a run, in bits (0 to 1): for each column
    of `cells`, the Shannon entropy of its states over the generations,
    -p log2 p - (1-p) log2 (1-p) for the share p of them live (0 for p 0
    or 1), averaged over the columns.

    cells: a two-dimensional array of 0 and 1, generations x cells, as
    run() returns, or any numpy array of integers of any layout (read
    where it lies, not copied). Ctrl+C stops it.

    >>> cell_entropy([[0, 1], [1, 1], [0, 1], [1, 1]])
    0.5
    """
    return _core.column_measure(_run_cells(cells), 0)


def mutual_information(cells, distance=1):
    """The average mutual information of a run's cells across `distance`
    generations, in bits (0 to 1): for each column of `cells`, H(a) + H(b)
    - H(a, b) for its state a at generation t and b at t + distance, over
    the pairs t = 0 .. G-1-distance of its G generations, averaged over the
    columns. distance: 1 to G - 1. cells as for cell_entropy().

    >>> mutual_information([[0], [1], [0], [1], [0]])
    1.0
    """
    array = _run_cells(cells)
    generations = array.shape[0]
    if generations < 2:
        raise ValueError(f"mutual_information needs cells of 2 generations or more, not {generations}")
    return _core.column_measure(array, _whole("distance", distance, low=1, high=generations - 1))


def langton_lambda(rule):
    """Langton's lambda of rule (0 to 255): the share of the eight
    neighbourhoods to which it gives a live cell, popcount(rule) / 8.

    >>> langton_lambda(110)
    0.625
    """
    return _core.langton_lambda(_whole("rule", rule))


def in_degrees(rule, width, *, edges="ring"):
    """How many rows of `width` cells (1 to 31) have each number of
    predecessors under rule: a numpy uint64 array whose element k counts
    the rows that exactly k rows step to (element 0 the Gardens of Eden),
    as long as the most predecessors any row has, plus one. Every row is
    stepped; it takes 4 bytes a row, refused with the figure when that is
    not free. Edges "ring", "dead", "live" or "mirror"; Ctrl+C stops it."""
    return _core.in_degrees(_whole("rule", rule), _whole("width", width, "state_space_width"), _text("edges", edges))


def basin_of(rule, row, *, edges="ring", threads=None):
    """Where `row` (a row of 0 and 1, 1 to 64 cells) goes under rule, as
    brindle-basins --basin-of says: a dict with period (the rows of the
    cycle it ends on), transient (its steps to the cycle), attractor (the
    cycle's least row, on the ring the least rotation, as brindle.basins
    gives it: a uint8 row), and, while the basin field of that width fits
    in the memory free (up to 32 cells), size and height: its basin's rows
    and their largest height. Edges "ring", "dead", "live" or "mirror". The
    cycle is found in a few rows however long it is; Ctrl+C stops it. The
    field takes `threads` as basins() does."""
    return _core.basin_of(_whole("rule", rule), _cells("row", row), _text("edges", edges), _threads(threads))


def jump_graph(rule, width, *, edges="ring"):
    """Where the attractors go when one cell is flipped, as brindle-basins
    --jumps writes it: a square numpy float64 array, one row and one column
    a kind of basin in the order brindle.basins lists them, whose element
    [a, b] is the share of the one-cell flips of kind a's attractor (every
    row of one of its cycles, every cell) that drain into a basin of kind b
    (on the ring, a rotation of a's own basin counts as a); each row adds up
    to 1. Widths 1 to 31: the rows' state space takes about 42 bytes a row
    on the ring (0.71 GB at 24 cells; about 180 on other edges) and the square 8 bytes a pair of
    kinds, each refused with its figure when it would not fit. Edges
    "ring", "dead", "live" or "mirror"; Ctrl+C stops it."""
    return _core.jump_graph(_whole("rule", rule), _whole("width", width, "state_space_width"),
                            _text("edges", edges))


class StateSpace:
    """Every row of `width` cells under a rule and where it goes, from
    state_space(). The arrays are indexed by the row as an integer, written
    in binary one digit a cell, column 0 first (column 0 the most
    significant digit, as the module's Rows say: row 0b0110 of 4 cells is
    [0, 1, 1, 0]):

    successor: the row it steps to, so written (uint32);
    basin: the number of the basin it drains into (uint32), the same for
        every row that reaches one cycle, numbered from 0 in the order of
        their first rows (basin[0] is 0); per basin, not per kind;
    height: its steps to the cycle, 0 on it (uint32);
    garden: whether no row steps to it (bool);
    basin_kind: for each basin number, the index of its kind in what
        brindle.basins(rule, width, edges=edges) lists (uint32).

    rule, width and edges are those it was made for."""

    def __init__(self, rule, width, edges, successor, basin, height, garden, basin_kind):
        self.rule, self.width, self.edges = rule, width, edges
        self.successor, self.basin, self.height, self.garden = successor, basin, height, garden
        self.basin_kind = basin_kind

    def __repr__(self):
        return (f"<StateSpace of rule {self.rule} on {self.width} cells, edges {self.edges}: "
                f"{len(self.basin_kind)} basins>")

    def to_networkx(self):
        """The state space as a networkx DiGraph: a node a row (its integer,
        as the arrays index it) with the attributes basin, height and garden
        (Python ints and a bool), and an edge from each row to its
        successor. Needs networkx (Debian's python3-networkx); a graph of
        2^width nodes takes some hundreds of bytes a node, so keep to small
        widths (2^20 nodes take seconds and about a gigabyte)."""
        try:
            import networkx
        except ImportError:
            raise ImportError("to_networkx needs networkx (Debian: python3-networkx)") from None
        graph = networkx.DiGraph(rule=self.rule, width=self.width, edges=self.edges)
        graph.add_nodes_from((row, {"basin": basin, "height": height, "garden": garden})
                             for row, (basin, height, garden) in
                             enumerate(zip(self.basin.tolist(), self.height.tolist(), self.garden.tolist())))
        graph.add_edges_from(enumerate(self.successor.tolist()))
        return graph


def state_space(rule, width, *, edges="ring"):
    """Every row of `width` cells under rule and where it goes: a
    StateSpace whose numpy arrays successor, basin, height and garden are
    indexed by the row as an integer (see StateSpace). Widths 1 to 31, as
    far as memory allows: it takes about 54 bytes a row on the ring (0.91 GB
    at 24 cells, 14 GB at 28) and more between dead, live or mirror edges
    (about 155 bytes a row: 2.6 GB at 24 cells), refused with the figure
    when that is not free. Edges "ring", "dead", "live" or "mirror"; Ctrl+C
    stops it."""
    rule = _whole("rule", rule)
    width = _whole("width", width, "state_space_width")
    edges = _text("edges", edges)
    return StateSpace(rule, width, edges, *_core.state_space(rule, width, edges))
