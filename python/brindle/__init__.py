"""Brindle from Python: the 256 elementary cellular automata, run exactly as
the Brindle window and its command-line programs run them.

Every function takes the keywords of brindle-render and brindle-measure
(rule, width, generations, start, density, seed, edges, generation) or a
recipe line, means by them what the command line means, and refuses what
it refuses, with its message (ValueError; TypeError for a value of the
wrong type).

    >>> import brindle
    >>> cells = brindle.run(30, width=64, generations=32)
    >>> cells.shape, cells.dtype
    ((32, 64), dtype('uint8'))
    >>> brindle.cycle(110, width=12)
    (6, 9)

Long runs release the GIL; Ctrl+C stops one with KeyboardInterrupt.
"""

import numpy as _np

from . import _core

__all__ = [
    "Measures",
    "Picture",
    "Recipe",
    "Run",
    "basins",
    "cycle",
    "is_garden_of_eden",
    "measure",
    "png",
    "predecessors",
    "run",
]


class Recipe:
    """A recipe line: the one line of text that reproduces a picture in the
    window (Copy recipe, Paste recipe), in brindle-render and here.

    Its keys are attributes, None where the line does not give them:
    rule, width, edges, start, density, seed, generation, generations,
    zoom, wrap and flip. str() writes the line; Recipe.parse reads one.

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
            setattr(self, key, keys.get(key))
        _core.parse_recipe(self._line())  # refused as a line would be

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
    shows itself as a picture: black live cells on white."""

    def __array_finalize__(self, obj):
        self.seed = getattr(obj, "seed", None)
        self.recipe = getattr(obj, "recipe", None)

    def _repr_png_(self):
        if self.ndim != 2 or self.size == 0:
            return None
        return _core.cells_png(_np.asarray(self))


class Measures(dict):
    """brindle-measure's columns, each a numpy array a generation long:
    generation, live, density, entropy, and difference when a flip is
    given. `seed` is the random first row's seed, if any."""

    seed = None


class Picture(bytes):
    """A picture's bytes as brindle-render writes them; `seed` as for Run.
    A PNG shows itself in Jupyter."""

    seed = None

    def _repr_png_(self):
        return bytes(self) if self[:8] == b"\x89PNG\r\n\x1a\n" else None


def _whole(name, value):
    if isinstance(value, bool) or not isinstance(value, (int, _np.integer)):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    return str(int(value))


def _text(name, value):
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {type(value).__name__}")
    return value


def _cells(name, value):
    cells = _np.asarray(value)
    if cells.ndim != 1 or cells.size == 0:
        raise ValueError(f"{name} must be a non-empty row of 0 and 1")
    if cells.dtype.kind not in "biu" or ((cells != 0) & (cells != 1)).any():
        raise ValueError(f"{name} must hold only 0 and 1")
    return cells.astype(_np.uint8)


def _arguments(rule, output, recipe, width=None, generations=None, start=None, density=None, seed=None, edges=None,
               generation=None, **more):
    """The command line the keywords stand for."""
    words = []
    if rule is not None:
        words.append(_whole("rule", rule))
    if output is not None:
        words.append(output)
    if recipe is not None:
        if not isinstance(recipe, (str, Recipe)):
            raise TypeError("recipe must be a str or a Recipe, not " + type(recipe).__name__)
        words += ["--recipe", str(recipe)]
    if start is not None and not isinstance(start, str):
        cells = _cells("start", start)
        if width is None:
            width = len(cells)
        elif int(width) != len(cells):
            raise ValueError(f"start has {len(cells)} cells and width is {width}: give one of them, or both alike")
        start = _core.pattern_of_row(cells)
    for name, value in (("width", width), ("generations", generations), ("density", density), ("seed", seed),
                        ("generation", generation)):
        if value is not None:
            words += ["--" + name, _whole(name, value)]
    for name, value in (("start", start), ("edges", edges)):
        if value is not None:
            words += ["--" + name, _text(name, value)]
    for name, value in more.items():
        if value is not None:
            words += ["--" + name, value if isinstance(value, str) else _whole(name, value)]
    return words


def run(rule=None, *, width=None, generations=None, start=None, density=None, seed=None, edges=None, generation=None,
        recipe=None):
    """The cells of a run, as brindle-render draws them.

    rule: 0 to 255 (optional with a recipe that gives one).
    width: cells in the row (default 372); generations: rows (default 297).
    start: "single" (one live cell near the middle, the default), "random",
        a pattern of "0" and "1" laid around the middle, or the whole first
        row as a sequence or numpy array of 0 and 1 (the width its length).
    density: percent of live cells in a random row (default 50).
    seed: the random row's seed; a fresh one when not given.
    edges: "ring" (default), "dead", "live", "mirror" or "open".
    generation: the first generation returned; those before it are stepped
        (through whole cycles at once once the run repeats), not returned.
    recipe: a recipe line or Recipe; the keywords above override its keys.

    Returns a Run: a numpy array of shape (generations, width), dtype uint8,
    rows oldest first, with `seed` and `recipe` attributes. A run larger
    than the memory free is refused (ValueError) before anything is made.
    """
    cells, used, line = _core.run(
        _arguments(rule, "-", recipe, width, generations, start, density, seed, edges, generation))
    result = cells.view(Run)
    result.seed = used
    result.recipe = Recipe.parse(line)
    return result


def png(rule=None, *, width=None, generations=None, start=None, density=None, seed=None, edges=None, generation=None,
        zoom=None, recipe=None):
    """The PNG picture brindle-render writes for the same arguments (its
    recipe inside it), as bytes: a Picture, with `seed`. zoom: pixels a
    cell's side (default 1). Other arguments as for run()."""
    data, used = _core.picture(
        _arguments(rule, "picture.png", recipe, width, generations, start, density, seed, edges, generation,
                   zoom=zoom))
    picture = Picture(data)
    picture.seed = used
    return picture


def measure(rule=None, *, width=None, generations=None, start=None, density=None, seed=None, edges=None,
            generation=None, flip=None, recipe=None):
    """brindle-measure's table for the same arguments, as columns.

    flip: the column X (int) whose cell a second run flips in the first
        row, or "X@G" to flip it at generation G; adds the column
        `difference`, the cells in which the two runs differ.

    Returns a Measures: a dict of numpy arrays, one entry a generation,
    keyed generation (int64), live (int64), density (float64), entropy
    (float64, both to the double's precision, where the CSV rounds to six
    places) and, with a flip, difference (int64); `seed` as for run().
    Other arguments as for run().
    """
    if flip is not None and not isinstance(flip, str):
        flip = _whole("flip", flip)
    columns, used = _core.measure(
        _arguments(rule, None, recipe, width, generations, start, density, seed, edges, generation, flip=flip))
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
    found, _ = _core.cycle(
        _arguments(rule, None, recipe, width, generations, start, density, seed, edges, generation) + ["--cycle"])
    return found


def predecessors(rule, row, *, edges="ring", limit=16):
    """The rows that rule steps to `row` (a sequence or array of 0 and 1):
    (count, rows). count is exact, however large (a Python int); rows is
    a uint8 array of the first `limit` of them, shape (min(count, limit),
    len(row)), in the order of their cells read as binary digits from
    column 0. Edges "ring", "dead", "live" or "mirror"."""
    return _core.predecessors(int(_whole("rule", rule)), _cells("row", row), _text("edges", edges),
                              int(_whole("limit", limit)))


def is_garden_of_eden(rule, row, *, edges="ring"):
    """Whether no row steps to `row` under rule: a Garden of Eden."""
    return _core.is_garden_of_eden(int(_whole("rule", rule)), _cells("row", row), _text("edges", edges))


def basins(rule, width, *, edges="ring"):
    """The basin field of rule on rows of `width` cells (1 to 32): every
    attractor and the rows that reach it, as brindle-basins tables it.

    Returns a numpy structured array, one entry a kind of basin, largest
    first, with the fields count (basins of the kind: on the ring, those
    that are rotations of each other), period, size (rows in one basin),
    height (the most steps a row takes to its cycle), gardens (its Gardens
    of Eden) and attractor (its least row, cell x in bit x)."""
    return _core.basins(int(_whole("rule", rule)), int(_whole("width", width)), _text("edges", edges))
