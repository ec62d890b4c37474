"""brindle from Python against the command-line programs it shares its engine
and its readers with: the same cells, measures, cycles, pictures and
messages for the same arguments."""

import io
import os
import pickle
import re
import signal
import subprocess
import sys
import threading
import types
import _thread
import time

import numpy as np
import pytest
from PIL import Image

import brindle

BIN = os.environ["BRINDLE_BIN"]


def program(name, *arguments):
    return subprocess.run([os.path.join(BIN, name), *map(str, arguments)], capture_output=True, text=True)


def command_line(rule, **keys):
    words = [str(rule)]
    for key, value in keys.items():
        words += ["--" + key, str(value)]
    return words


# rule, keywords: edges, first rows and seeds, at widths on and off a word.
RUNS = [
    (30, dict(width=100, generations=60)),
    (110, dict(width=64, generations=40, start="random", seed=7, edges="mirror")),
    (90, dict(width=129, generations=33, start="1101", edges="dead")),
    (54, dict(width=70, generations=25, start="random", density=20, seed=99, edges="open")),
    (150, dict(width=31, generations=50, start="random", seed=3, edges="live", generation=1000)),
    (45, dict(width=372, generations=20, generation=123456789)),
]


@pytest.mark.parametrize("rule,keys", RUNS)
def test_run_is_what_render_draws(rule, keys, tmp_path):
    text = tmp_path / "run.txt"
    done = program("brindle-render", *command_line(rule, **keys)[:1], text, *command_line(rule, **keys)[1:])
    assert done.returncode == 0, done.stderr
    expected = np.array([[int(c) for c in line] for line in text.read_text().split()], dtype=np.uint8)
    cells = brindle.run(rule, **keys)
    assert cells.dtype == np.uint8 and cells.shape == (keys["generations"], keys["width"])
    assert np.array_equal(cells, expected)
    # The recipe that came with it draws it again.
    assert np.array_equal(brindle.run(recipe=cells.recipe), cells)


def test_a_flip_of_several_cells_is_the_run_with_each_of_them_flipped():
    keys = dict(width=40, generations=30, start="random", seed=5)
    rows = brindle.run(110, **keys)
    first = rows[0].copy()
    first[[3, 7, 39]] ^= 1
    other = brindle.run(110, width=40, generations=30, start=first)
    expected = (np.asarray(rows) != np.asarray(other)).sum(axis=1)
    for flip in ([39, 7, 3], "3,7,39", "39,3,7@0"):
        assert np.array_equal(brindle.measure(110, flip=flip, **keys)["difference"], expected), flip


def test_the_whole_line_is_measured_as_brindle_measure_measures_it():
    keys = dict(edges="open", width=64, generation=2**62 - 1, generations=3)
    csv = program("brindle-measure", *command_line(150, **keys), "--whole-line")
    assert csv.returncode == 0, csv.stderr
    header, *lines = csv.stdout.split()
    columns = brindle.measure(150, whole_line=True, **keys)
    assert list(columns) == header.split(",")
    for k, name in enumerate(header.split(",")[4:], start=4):
        assert [int(line.split(",")[k]) for line in lines] == list(columns[name]), name
    assert list(columns["line_left"]) == [32 - 2**62 + 1, 32 - 2**62, 32 - 2**62 - 1]
    assert "line_live" not in brindle.measure(150, **keys)
    # Rule 60 takes cell x to x and x + 1: at 2^62 one cell is live again.
    rows = brindle.run(60, edges="open", width=9, generation=2**62, generations=2)
    assert [list(row) for row in np.asarray(rows)] == [[0, 0, 0, 0, 1, 0, 0, 0, 0], [0, 0, 0, 0, 1, 1, 0, 0, 0]]
    with pytest.raises(ValueError, match="generation must be a whole number from 0 to 4611686018427387904"):
        brindle.run(60, edges="open", generation=2**62 + 1)


@pytest.mark.parametrize("rule,keys", RUNS)
def test_measure_and_cycle_are_what_measure_writes(rule, keys):
    keys = dict(keys, generation=keys.get("generation", 0) % 100000)
    csv = program("brindle-measure", *command_line(rule, flip=5, **keys))
    assert csv.returncode == 0, csv.stderr
    header, *lines = csv.stdout.split()
    table = np.array([[float(v) for v in line.split(",")] for line in lines])
    columns = brindle.measure(rule, flip=5, **keys)
    assert list(columns) == header.split(",")
    for k, name in enumerate(header.split(",")):
        if columns[name].dtype == np.float64:  # the CSV rounds to six places
            assert np.allclose(columns[name], table[:, k], rtol=0, atol=5e-7), name
        else:
            assert np.array_equal(columns[name], table[:, k]), name
    if keys.get("edges") == "open":
        return
    keys.pop("generations")  # the cycle's own default
    line = program("brindle-measure", *command_line(rule, **keys), "--cycle").stdout.split()
    found = brindle.cycle(rule, **keys)
    assert found == ((int(line[1]), int(line[3])) if line[0] == "transient" else None)


def test_a_first_row_as_cells_is_the_whole_row():
    first = [1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0]
    cells = brindle.run(110, start=np.array(first), generations=5)
    assert cells.shape == (5, 12)
    assert cells[0].tolist() == first
    assert np.array_equal(brindle.run(110, start=first, width=12, generations=5), cells)
    with pytest.raises(ValueError, match="start has 12 cells and width is 13"):
        brindle.run(110, start=first, width=13)
    with pytest.raises(ValueError, match="only 0 and 1"):
        brindle.run(110, start=[0, 2, 1])


def test_a_pattern_as_wide_as_the_ring_is_that_row_and_a_wider_one_is_refused():
    # The same row as a string: column 0 first, not shifted; rule 184's
    # all-live attractor given back stays a fixed point.
    for pattern in ("00000011", "100000000001", "1" * 12):
        cells = brindle.run(184, start=pattern, width=len(pattern), generations=2)
        assert "".join(map(str, cells[0])) == pattern
    assert brindle.run(184, start="1" * 12, width=12, generations=3).all()
    with pytest.raises(ValueError, match="the pattern is 13 cells wide, the ring 12"):
        brindle.run(30, start="1" * 13, width=12)


def test_png_is_what_render_writes_and_a_run_shows_itself(tmp_path):
    keys = dict(width=50, generations=30, start="random", seed=11, zoom=3)
    out = tmp_path / "run.png"
    done = program("brindle-render", 30, out, *command_line(30, **keys)[1:])
    assert done.returncode == 0, done.stderr
    picture = brindle.png(30, **keys)
    assert bytes(picture) == out.read_bytes()
    assert picture.seed == 11


# A run's width and generations, and the pixels a cell its inline picture
# takes: small runs scaled up to a whole number of pixels, at most 400 on
# the long side, large ones a pixel a cell.
SHOWN = [(20, 10, 20), (50, 30, 8), (7, 150, 2), (372, 297, 1), (1000, 5, 1)]


@pytest.mark.parametrize("width,generations,zoom", SHOWN)
def test_a_run_shows_itself_scaled_up_when_small(width, generations, zoom):
    cells = brindle.run(30, width=width, generations=generations, start="random", seed=11)
    shown = np.array(Image.open(io.BytesIO(cells._repr_png_())).convert("L"))
    assert shown.shape == (generations * zoom, width * zoom)
    assert np.array_equal(shown == 0, np.kron(cells, np.ones((zoom, zoom), np.uint8)) == 1)


def test_random_rows_report_their_seed():
    cells = brindle.run(30, width=40, generations=3, start="random")
    assert isinstance(cells.seed, int)
    assert np.array_equal(brindle.run(30, width=40, generations=3, start="random", seed=cells.seed), cells)
    assert brindle.run(30, width=40, generations=3).seed is None
    assert cells.recipe.seed == cells.seed


# Keywords the command line refuses too, and the message: the command
# line's, its options named as the keywords are.
REFUSED_BY_BOTH = [
    (dict(rule=300), "rule must be a whole number from 0 to 255, not 300"),
    (dict(rule=30, width=0), "width must be a whole number from 1 to 1048576, not 0"),
    (dict(rule=30, generations=0), "generations must be a whole number from 1 to 16777216, not 0"),
    (dict(rule=30, generation=2**40 + 1), "generation must be a whole number from 0 to 1099511627776, not 1099511627777"),
    (dict(rule=30, density=100, start="random"), "density must be a whole number from 1 to 99, not 100"),
    (dict(rule=30, edges="wrap"), "edges must be ring, dead, live, mirror or open, not 'wrap'"),
    (dict(rule=30, start="01x"), "start must be single, random or a pattern of 0 and 1, not '01x'"),
    (dict(rule=30, density=50), 'density needs start="random"'),
    (dict(rule=30, start="single", seed=3), 'seed needs start="random"'),
    (dict(rule=30, recipe="rule=30 colour=red"), "recipe: unknown key 'colour'"),
]


@pytest.mark.parametrize("keys,message", REFUSED_BY_BOTH)
def test_bad_arguments_are_refused_in_the_words_of_the_call(keys, message):
    rule = keys.pop("rule")
    words = command_line(rule, **{k: v for k, v in keys.items() if k != "recipe"})
    if "recipe" in keys:
        words += ["--recipe", keys["recipe"]]
    assert program("brindle-render", words[0], "-", *words[1:]).returncode == 2
    with pytest.raises(ValueError) as raised:
        brindle.run(rule, **keys)
    assert str(raised.value) == message


# Calls refused before the engine is asked, the error and its message.
REFUSED_CALLS = [
    (lambda: brindle.basins(110, 2**40), ValueError, "width must be a whole number from 1 to 32, not 1099511627776"),
    (lambda: brindle.basins(110, 0), ValueError, "width must be a whole number from 1 to 32, not 0"),
    (lambda: brindle.basins(256, 8), ValueError, "rule must be a whole number from 0 to 255, not 256"),
    (lambda: brindle.predecessors(30, [0, 1], limit=-1), ValueError, "limit must be a whole number from 0 up, not -1"),
    (lambda: brindle.predecessors(-1, [0, 1]), ValueError, "rule must be a whole number from 0 to 255, not -1"),
    (lambda: brindle.run(30, width=-5), ValueError, "width must be a whole number from 1 to 1048576, not -5"),
    (lambda: brindle.run(30, seed=2**64, start="random"), ValueError,
     "seed must be a whole number from 0 to 18446744073709551615, not 18446744073709551616"),
    (lambda: brindle.cycle(30, generations=2**40 + 1), ValueError,
     "generations must be a whole number from 1 to 1099511627776, not 1099511627777"),
    (lambda: brindle.cycle(30, edges="open"), ValueError,
     'cycle() cannot be used with edges="open": an unbounded line need never repeat'),
    (lambda: brindle.measure(30, flip=500), ValueError,
     "flip must be X, X,Y,... (columns from 0 to 371, each once) or random:D (D from 1 to 372), then @G for a "
     "generation G from 0 to 1099528404991, not 500"),
    (lambda: brindle.measure(30, flip=[3, 3]), ValueError,
     "flip must be X, X,Y,... (columns from 0 to 371, each once) or random:D (D from 1 to 372), then @G for a "
     "generation G from 0 to 1099528404991, not 3,3"),
    (lambda: brindle.measure(30, flip=[]), TypeError,
     'flip must be a column (an int), a list of them or "X@G", not []'),
    (lambda: brindle.measure(recipe="width=5"), ValueError, "rule is needed: give it, or a recipe that gives one"),
    (lambda: brindle.run(30, width=float("nan"), start=[0, 1]), TypeError,
     "width must be a whole number from 1 to 1048576, not nan"),
    (lambda: brindle.run(30, width=10.0), TypeError, "width must be a whole number from 1 to 1048576, not 10.0"),
    (lambda: brindle.run(True), TypeError, "rule must be a whole number from 0 to 255, not True"),
    (lambda: brindle.run(30, generations=False), TypeError,
     "generations must be a whole number from 1 to 16777216, not False"),
    (lambda: brindle.basins(110, True), TypeError, "width must be a whole number from 1 to 32, not True"),
    (lambda: brindle.predecessors(30, [0, 1], limit=True), TypeError, "limit must be a whole number from 0 up, not True"),
    (lambda: brindle.predecessors(30, [0.0, 1.0]), TypeError, "row must hold the integers 0 and 1, not float64 values"),
    (lambda: brindle.is_garden_of_eden(30, [True, False]), TypeError,
     "row must hold the integers 0 and 1, not bool values"),
    (lambda: brindle.run(30, start=np.array(["0", "1"])), TypeError,
     "start must hold the integers 0 and 1, not <U1 values"),
    (lambda: brindle.cell_entropy(np.zeros(3, np.uint8)), ValueError,
     "cells must be a non-empty two-dimensional array of 0 and 1 (generations x cells), not one of shape (3,)"),
    (lambda: brindle.mutual_information(np.zeros((0, 3), np.uint8)), ValueError,
     "cells must be a non-empty two-dimensional array of 0 and 1 (generations x cells), not one of shape (0, 3)"),
    (lambda: brindle.cell_entropy(np.zeros((2, 2, 2), np.uint8)), ValueError,
     "cells must be a non-empty two-dimensional array of 0 and 1 (generations x cells), not one of shape (2, 2, 2)"),
    (lambda: brindle.cell_entropy([[0, 1], [2, 0]]), ValueError,
     "cells must hold only 0 and 1, not 2 (generation 1, cell 0)"),
    (lambda: brindle.mutual_information(np.array([[0, 1], [1, -1]], np.int8)), ValueError,
     "cells must hold only 0 and 1, not -1 (generation 1, cell 1)"),
    (lambda: brindle.cell_entropy(np.array([[0, 1], [1, 256]], ">u2")), ValueError,
     "cells must hold only 0 and 1, not 256 (generation 1, cell 1)"),
    (lambda: brindle.cell_entropy([[0.0, 1.0]]), TypeError, "cells must hold the integers 0 and 1, not float64 values"),
    (lambda: brindle.cell_entropy(np.ones((3, 3), bool)), TypeError,
     "cells must hold the integers 0 and 1, not bool values"),
    (lambda: brindle.mutual_information([[0, 1]] * 4, distance=4), ValueError,
     "distance must be a whole number from 1 to 3, not 4"),
    (lambda: brindle.mutual_information([[0, 1]] * 4, distance=0), ValueError,
     "distance must be a whole number from 1 to 3, not 0"),
    (lambda: brindle.mutual_information([[0, 1]] * 4, distance=1.0), TypeError,
     "distance must be a whole number from 1 to 3, not 1.0"),
    (lambda: brindle.mutual_information([[0, 1, 1]]), ValueError,
     "mutual_information needs cells of 2 generations or more, not 1"),
    (lambda: brindle.langton_lambda(256), ValueError, "rule must be a whole number from 0 to 255, not 256"),
    (lambda: brindle.langton_lambda(True), TypeError, "rule must be a whole number from 0 to 255, not True"),
    (lambda: brindle.predecessors(30, [0, 2, 1]), ValueError, "row must hold only 0 and 1, not 2"),
    (lambda: brindle.derrida(30, samples=0), ValueError, "samples must be a whole number from 1 to 1073741824, not 0"),
    (lambda: brindle.derrida(30, steps=-1), ValueError, "steps must be a whole number from 0 to 16777216, not -1"),
    (lambda: brindle.derrida(30, width=0), ValueError, "width must be a whole number from 1 to 1048576, not 0"),
    (lambda: brindle.derrida(30, edges="wrap"), ValueError, "edges must be ring, dead, live, mirror or open, not 'wrap'"),
    (lambda: brindle.derrida(30, distances=[0.5, 1.5]), ValueError, "distances must be numbers from 0 to 1, not 1.5"),
    (lambda: brindle.derrida(30, distances=[float("nan")]), ValueError, "distances must be numbers from 0 to 1, not nan"),
    (lambda: brindle.derrida(30, distances=[]), ValueError, "distances must hold one distance at least"),
    (lambda: brindle.derrida(30, distances=[True]), TypeError, "distances must be numbers from 0 to 1, not True"),
    (lambda: brindle.derrida(30, distances=["0.5"]), TypeError, "distances must be numbers from 0 to 1, not '0.5'"),
    (lambda: brindle.derrida(30, distances="0.5"), TypeError, "distances must be a sequence of numbers from 0 to 1, not str"),
    (lambda: brindle.derrida(30, samples=1.5), TypeError, "samples must be a whole number from 1 to 1073741824, not 1.5"),
]


@pytest.mark.parametrize("call,error,message", REFUSED_CALLS)
def test_refusals_name_the_keyword_as_the_call_wrote_it(call, error, message):
    with pytest.raises(error) as raised:
        call()
    assert type(raised.value) is error
    assert str(raised.value) == message


@pytest.mark.parametrize("call", [
    lambda: brindle.run("30"),
    lambda: brindle.run(30, width=10.5),
    lambda: brindle.run(30, edges=1),
    lambda: brindle.run(30, recipe=5),
    lambda: brindle.predecessors(30, [0, 1], edges=None),
])
def test_values_of_the_wrong_type_are_type_errors(call):
    with pytest.raises(TypeError):
        call()


def test_a_run_larger_than_memory_is_refused_before_anything_is_made():
    with pytest.raises(ValueError, match="needs 17592186044416 bytes"):
        brindle.run(30, width=1 << 20, generations=1 << 24)


@pytest.mark.parametrize("call", [
    lambda: brindle.cycle(30, width=2**20, generations=2**40),
    lambda: brindle.cycle(30, width=2**20, generation=2**40),
    lambda: brindle.measure(30, width=2**20, generation=2**40, generations=1),
    lambda: brindle.predecessors(0, np.zeros(10**6, np.uint8)),
    lambda: brindle.predecessors(0, np.zeros(2000, np.uint8), limit=10**6),
    lambda: brindle.is_garden_of_eden(30, np.ones(3 * 10**7, np.uint8)),
    lambda: brindle.basins(30, 30),
    # Billions of cells that are one row seen again, read where they lie.
    lambda: brindle.cell_entropy(np.broadcast_to(np.zeros(1 << 16, np.uint8), (1 << 16, 1 << 16))),
    lambda: brindle.mutual_information(np.broadcast_to(np.zeros(1 << 16, np.int32), (1 << 16, 1 << 16))),
    lambda: brindle.derrida(30, width=2**20, samples=2**30),
    lambda: brindle.derrida(30, width=2**20, steps=2**24, samples=1, distances=[0.5]),
    lambda: brindle.basins(30, 30, stats=True),
    lambda: brindle.in_degrees(30, 27, edges="dead"),
    lambda: brindle.jump_graph(30, 24),
    lambda: brindle.state_space(30, 24),
    lambda: brindle.basin_of(30, [1] + [0] * 63),
    lambda: brindle.png(30, width=2**20, generations=2**22, threads=4),
    lambda: brindle.measure(30, width=2**20, generations=2**22, threads=4),
    # Open edges far: the memoising line, given all the time the packed
    # line would take.
    lambda: brindle.run(30, edges="open", width=64, generation=2**40 - 1, generations=1),
    lambda: brindle.measure(30, edges="open", width=64, generation=2**40 - 1, generations=1, whole_line=True),
])
def test_ctrl_c_stops_every_long_call(call):
    # How each call into the engine ended: stopped inside ("c_exception"),
    # or returned and only then interrupted ("c_return").
    ended = []

    def watch(frame, event, function):
        if event in ("c_return", "c_exception") and getattr(function, "__module__", None) == "brindle._core":
            ended.append(event)

    timer = threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT))
    sys.setprofile(watch)
    try:
        timer.start()
        with pytest.raises(KeyboardInterrupt):
            call()
    finally:
        sys.setprofile(None)
    timer.join()
    assert ended[-1] == "c_exception"


# Widths not a multiple of 64 and smaller than the threads, every edges
# the bands step, rules with a live background and odd ones.
@pytest.mark.parametrize("rule,keys", [
    (30, dict(width=20031, generations=300)),
    (110, dict(width=16385, generations=777, edges="dead")),
    (1, dict(width=777, generations=500, edges="live")),
    (105, dict(width=8193, generations=333, edges="mirror")),
    (255, dict(width=130, generations=200)),
    (90, dict(width=3, generations=50, edges="mirror")),
])
def test_threads_make_the_same_run_table_and_picture(rule, keys):
    keys = dict(keys, start="random", seed=5)
    one = dict(keys, threads=1)
    for threads in (3, 8):
        many = dict(keys, threads=threads)
        assert np.array_equal(brindle.run(rule, **many), brindle.run(rule, **one))
        assert bytes(brindle.png(rule, **many)) == bytes(brindle.png(rule, **one))
        table, expected = brindle.measure(rule, **many), brindle.measure(rule, **one)
        assert table.keys() == expected.keys()
        for column in expected:
            assert np.array_equal(table[column], expected[column]), column


@pytest.mark.parametrize("threads,error", [(0, ValueError), (-1, ValueError), (257, ValueError), (2**70, ValueError),
                                           (1.5, TypeError), (True, TypeError)])
def test_bad_thread_counts_are_refused(threads, error):
    for call in (brindle.run, brindle.png, brindle.measure):
        with pytest.raises(error, match=r"^threads must be a whole number from 1 to 256, not "):
            call(30, threads=threads)


def test_ctrl_c_stops_a_long_run():
    for call in (lambda: brindle.run(30, width=1 << 16, generations=4, generation=1 << 40),
                 lambda: brindle.png(30, width=1 << 16, generations=4, generation=1 << 40)):
        timer = threading.Timer(0.2, _thread.interrupt_main)
        timer.start()
        with pytest.raises(KeyboardInterrupt):
            call()
            time.sleep(60)  # only reached when the interrupt was not seen
        timer.join()


def test_a_long_run_lets_other_threads_run():
    started = threading.Event()
    done = threading.Event()

    def long_run():
        started.set()
        brindle.run(30, width=1 << 16, generations=2, generation=40000)
        done.set()

    worker = threading.Thread(target=long_run)
    worker.start()
    started.wait()
    turns = 0
    while not done.is_set():
        turns += 1
        time.sleep(0.001)
    worker.join()
    assert turns > 10  # the GIL held throughout would give one or two


# rule, keywords: edges, steps, widths on and off a word, given distances
# (rounded to whole cells, one given twice) and the usual ones.
DERRIDA_PLOTS = [
    (30, dict(width=100, seed=5, steps=2, edges="mirror", samples=50, distances=[0, 0.013, 0.5, 0.5, 1])),
    (110, dict(width=1000, seed=9, samples=20)),
    (54, dict(width=8, seed=3, edges="open", steps=5, samples=100, distances=np.array([0.3, 0.0]))),
]


@pytest.mark.parametrize("rule,keys", DERRIDA_PLOTS)
def test_derrida_is_what_measure_writes(rule, keys):
    plot = brindle.derrida(rule, **keys)
    words = command_line(rule, **{k: v for k, v in keys.items() if k != "distances"}) + ["--derrida"]
    listed = [] if "distances" not in keys else ["--distances", ",".join(repr(float(d)) for d in keys["distances"])]
    done = program("brindle-measure", *words, *listed)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "distance,after"
    assert isinstance(plot, brindle.DerridaPlot) and set(plot) == {"before", "after"}
    assert plot["before"].dtype == plot["after"].dtype == np.float64
    assert [f"{b:.6f},{a:.6f}" for b, a in zip(plot["before"], plot["after"])] == lines[1:]
    slope = program("brindle-measure", *words, "--slope")
    assert slope.stdout == f"{plot.slope:.6f}\n"
    assert plot.seed == keys["seed"]


def test_a_derrida_plots_seed_draws_the_same_pairs_again():
    plot = brindle.derrida(30, width=64, samples=30)
    assert isinstance(plot.seed, int)
    again = brindle.derrida(30, width=64, samples=30, seed=plot.seed)
    assert np.array_equal(again["after"], plot["after"]) and again.slope == plot.slope
    assert not np.array_equal(brindle.derrida(30, width=64, samples=30, seed=plot.seed + 1)["after"], plot["after"])
    # Rule 204 keeps every row: each pair ends as far apart as it began.
    kept = brindle.derrida(204, width=1000, samples=5)
    assert np.array_equal(kept["after"], kept["before"]) and kept.slope == 1


def test_predecessors_gardens_and_basins_are_what_basins_writes():
    listing = program("brindle-basins", 30, "--predecessors", "0110110", "--limit", "4").stdout.split()
    count, rows = brindle.predecessors(30, [0, 1, 1, 0, 1, 1, 0], limit=4)
    assert listing[:2] == ["predecessors", str(count)]
    assert ["".join(map(str, row)) for row in rows] == listing[2:]
    count, rows = brindle.predecessors(0, [0] * 1000, limit=1)
    assert count == 2 ** 1000 and rows.shape == (1, 1000)
    # Rows read as integers, column 0 the most significant digit, rise.
    _, rows = brindle.predecessors(90, [0, 1, 1, 0, 1, 0, 0, 1], edges="dead")
    assert [int("".join(map(str, row)), 2) for row in rows] == sorted(int("".join(map(str, row)), 2) for row in rows)
    assert brindle.is_garden_of_eden(0, [1, 0, 0])
    assert not brindle.is_garden_of_eden(30, [0, 1, 1], edges="dead")

    table = program("brindle-basins", 110, "--width", 12).stdout.splitlines()
    lines = [line.split() for line in table[4:table.index("", 4)]]
    kinds = brindle.basins(110, 12)
    assert len(kinds) == len(lines)
    for kind, line in zip(kinds, lines):
        assert [int(kind[f]) for f in ("count", "period", "size", "height", "gardens")] == list(map(int, line[:5]))
        assert kind["attractor"].dtype == np.uint8 and "".join(map(str, kind["attractor"])) == line[5]
    with pytest.raises(ValueError, match="open edges"):
        brindle.basins(110, 12, edges="open")


def test_recipes_read_and_write_as_the_window_and_render_do():
    recipe = brindle.Recipe.parse("rule=110 width=64 start=random seed=7 flip=3@10")
    assert (recipe.rule, recipe.width, recipe.start, recipe.seed, recipe.flip) == (110, 64, "random", 7, "3@10")
    assert brindle.Recipe.parse(str(recipe)) == recipe
    with pytest.raises(ValueError, match="'rule'"):
        brindle.Recipe.parse("rule=300")
    with pytest.raises(ValueError):
        brindle.Recipe(rule=30, width=0)
    assert np.array_equal(brindle.run(recipe="rule=90 width=33 generations=9"),
                          brindle.run(90, width=33, generations=9))


@pytest.mark.parametrize("rule,width,edges", [(110, 12, "ring"), (184, 8, "ring"), (30, 9, "dead"), (54, 10, "mirror")])
def test_a_basins_attractor_is_a_row_its_run_goes_around(rule, width, edges):
    kinds = brindle.basins(rule, width, edges=edges)
    assert kinds["attractor"].shape == (len(kinds), width)
    for kind in kinds:
        period = int(kind["period"])
        cells = brindle.run(rule, start=kind["attractor"], generations=period + 1, edges=edges)
        assert np.array_equal(cells[0], kind["attractor"]) and np.array_equal(cells[period], cells[0])
        assert not any(np.array_equal(row, cells[0]) for row in cells[1:period])


def test_counts_of_any_size_are_exact():
    count, rows = brindle.predecessors(0, np.zeros(14300, np.uint8), limit=0)
    assert count == 1 << 14300 and rows.shape == (0, 14300)
    row = np.random.default_rng(3).integers(0, 2, 14301, dtype=np.uint8)
    count, rows = brindle.predecessors(204, row, limit=2**80)  # a limit beyond the count lists them all
    assert count == 1 and np.array_equal(rows, [row])


def test_predecessors_that_would_not_fit_are_refused_with_the_figure():
    with pytest.raises(ValueError, match="listing 1000000000000 predecessors of 40 cells needs 40000000000000 bytes"):
        brindle.predecessors(0, np.zeros(40, np.uint8), limit=10**12)


# Indices of a run of 8 rows, and whether what they take keeps a recipe
# (whole rows, in order) or carries none.
INDICES = [
    (slice(3, 7), True),
    (slice(None), True),
    (slice(-2, None), True),
    (5, True),
    (-1, True),
    ((slice(1, 4), slice(None)), True),
    ((slice(None), slice(0, 5)), False),
    (slice(None, None, 2), False),
    (slice(5, 2), False),
    ([1, 2], False),
]


@pytest.mark.parametrize("index,kept", INDICES)
def test_rows_taken_from_a_run_keep_a_recipe_that_draws_them(index, kept):
    cells = brindle.run(110, width=40, generations=8, start="random", seed=5, generation=100)
    part = cells[index]
    if not kept:
        assert part.recipe is None and part.seed is None
        return
    assert part.seed == 5
    assert np.array_equal(brindle.run(recipe=part.recipe), np.atleast_2d(part))


def test_what_numpy_computes_from_a_run_is_no_run():
    cells = brindle.run(30, width=40, generations=8)
    assert type(cells.T) is np.ndarray and cells.reshape(40, 8).recipe is None
    assert type(cells.sum(axis=1)) is np.ndarray and type(cells ^ 1) is np.ndarray
    assert cells.sum() == np.asarray(cells).sum() and np.isscalar(cells.sum())
    assert cells.copy().recipe == cells.recipe


def test_a_pickled_run_keeps_its_seed_and_recipe():
    cells = brindle.run(110, width=40, generations=8, start="random", seed=5)
    back = pickle.loads(pickle.dumps(cells))
    assert type(back) is brindle.Run and np.array_equal(back, cells)
    assert back.seed == 5 and back.recipe == cells.recipe


@pytest.mark.parametrize("key,value", [
    ("start", "1 rule=90"),
    ("rule", "30 width=7"),
    ("edges", "ring width=5"),
    ("flip", "3 seed=4"),
    ("rule", True),
    ("width", 7.0),
])
def test_a_recipes_fields_are_read_as_its_keys_are(key, value):
    with pytest.raises(ValueError, match=f"recipe: '{key}'"):
        brindle.Recipe(**{key: value})


def test_a_recipe_made_of_fields_is_the_line_they_write():
    made = brindle.Recipe(rule="30", width=np.int64(7), flip="3@0")
    assert made == brindle.Recipe.parse("rule=30 width=7 flip=3") and str(made) == "rule=30 width=7 flip=3"


def test_the_readmes_example_measures_the_run_it_plots(tmp_path, monkeypatch):
    readme = open(os.path.join(os.path.dirname(__file__), "..", "..", "README.md")).read()
    example = re.search(r"## From Python.*?```python\n(.*?)```", readme, re.S).group(1)
    plt = types.ModuleType("matplotlib.pyplot")
    plt.subplots = lambda *a, **k: (None, [types.SimpleNamespace(imshow=lambda *a, **k: None,
                                                                 plot=lambda *a, **k: None,
                                                                 legend=lambda *a, **k: None)] * 2)
    monkeypatch.setitem(sys.modules, "matplotlib", types.ModuleType("matplotlib"))
    monkeypatch.setitem(sys.modules, "matplotlib.pyplot", plt)
    monkeypatch.chdir(tmp_path)
    names = {}
    exec(example, names)
    wild, m = names["wild"], names["m"]
    assert np.array_equal(m["live"][:len(wild)], wild.sum(axis=1))
    assert np.array_equal(m["generation"][:len(wild)], np.arange(len(wild)))


def plain_entropy(states):
    """The entropy in bits of the rows of `states` (one state a row) as
    counted."""
    _, counts = np.unique(states, axis=0, return_counts=True)
    p = counts / counts.sum()
    return float(-(p * np.log2(p)).sum())


def plain_measures(cells, distance):
    """Each column's entropy and H(a) + H(b) - H(a, b) of its pairs at the
    distance, counted column by column, averaged."""
    cells = np.asarray(cells).astype(np.int64)
    entropy = information = 0.0
    for column in cells.T:
        a, b = column[:len(column) - distance], column[distance:]
        entropy += plain_entropy(column[:, None])
        information += plain_entropy(a[:, None]) + plain_entropy(b[:, None]) - plain_entropy(np.stack([a, b], 1))
    return entropy / cells.shape[1], information / cells.shape[1]


_random = np.random.default_rng(5)
# Small runs, brindle's and random arrays, in any type and layout: in
# place, transposed, reversed, strided, big-endian.
TIME_SERIES = [
    (brindle.run(30, width=40, generations=30), 1),
    (brindle.run(110, width=70, generations=25, start="random", seed=4), 3),
    (brindle.run(90, width=65, generations=40, edges="open")[5:, ::2], 2),
    (_random.integers(0, 2, (50, 9)).astype(np.int16)[::-1], 7),
    (np.asfortranarray(_random.integers(0, 2, (33, 12))), 1),
    (_random.integers(0, 2, (12, 33)).astype(np.uint64).T, 11),
    (_random.integers(0, 2, (20, 5)).astype(">i4"), 19),
    ([[0, 1, 1], [1, 1, 0], [0, 1, 1]], 2),
]


@pytest.mark.parametrize("cells,distance", TIME_SERIES)
def test_time_series_measures_are_the_plain_count(cells, distance):
    entropy, information = plain_measures(cells, distance)
    assert brindle.cell_entropy(cells) == pytest.approx(entropy, abs=1e-12)
    assert brindle.mutual_information(cells, distance) == pytest.approx(information, abs=1e-12)
    if distance == 1:
        assert brindle.mutual_information(cells) == brindle.mutual_information(cells, 1)


def alternating(generations):
    return (np.arange(generations) % 2).astype(np.uint8)[:, None]


# Closed forms: a constant column tells nothing and is told nothing; an
# alternating one is half live, and tells its next state whole; fair coins
# have full entropy and tell nothing, within the sample's reach (about
# 1 / (2 G ln 2) bits a column over G generations).
CLOSED_FORMS = [
    (np.zeros((10, 4), np.uint8), 1, 0.0, 0.0),
    (np.broadcast_to(_random.integers(0, 2, 300).astype(np.uint8), (200, 300)), 5, 0.0, 0.0),
    (brindle.run(204, width=300, generations=50, start="random", seed=8), 1, 0.0, 0.0),
    (alternating(10), 2, 1.0, 1.0),
    (alternating(9), 1, plain_entropy(alternating(9)), 1.0),
    (np.hstack([alternating(8), np.ones((8, 1), np.uint8)]), 2, 0.5, 0.5),
]


@pytest.mark.parametrize("cells,distance,entropy,information", CLOSED_FORMS)
def test_time_series_measures_of_closed_forms(cells, distance, entropy, information):
    assert brindle.cell_entropy(cells) == pytest.approx(entropy, abs=1e-15)
    assert brindle.mutual_information(cells, distance) == pytest.approx(information, abs=1e-15)


def test_fair_coins_have_full_entropy_and_tell_nothing():
    generations = 1 << 15
    cells = np.random.default_rng(11).integers(0, 2, (generations, 32), dtype=np.uint8)
    reach = 50 / (2 * generations * np.log(2))
    assert brindle.cell_entropy(cells) == pytest.approx(1, abs=reach)
    for distance in (1, 3, 100):
        assert 0 <= brindle.mutual_information(cells, distance) < reach


@pytest.mark.parametrize("rule,keys", RUNS)
def test_the_summary_is_what_measure_writes(rule, keys):
    done = program("brindle-measure", *command_line(rule, **keys), "--summary")
    assert done.returncode == 0, done.stderr
    cells = brindle.run(rule, **keys)
    assert done.stdout == (f"cell_entropy {brindle.cell_entropy(cells):.6f}\n"
                           f"mutual_information {brindle.mutual_information(cells):.6f}\n")


@pytest.mark.parametrize("rule,share", [(0, 0.0), (255, 1.0), (30, 0.5), (110, 0.625), (1, 0.125), (np.uint8(254), 0.875)])
def test_langton_lambda_is_the_share_of_live_outputs(rule, share):
    assert brindle.langton_lambda(rule) == share
