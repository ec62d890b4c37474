"""brindle from Python against the command-line programs it shares its engine
and its readers with: the same cells, measures, cycles, pictures and
messages for the same arguments."""

import io
import os
import subprocess
import threading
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


def test_png_is_what_render_writes_and_a_run_shows_itself(tmp_path):
    keys = dict(width=50, generations=30, start="random", seed=11, zoom=3)
    out = tmp_path / "run.png"
    done = program("brindle-render", 30, out, *command_line(30, **keys)[1:])
    assert done.returncode == 0, done.stderr
    picture = brindle.png(30, **keys)
    assert bytes(picture) == out.read_bytes()
    assert picture.seed == 11
    cells = brindle.run(30, width=50, generations=30, start="random", seed=11)
    shown = np.array(Image.open(io.BytesIO(cells._repr_png_())).convert("L"))
    assert np.array_equal(shown == 0, cells == 1)


def test_random_rows_report_their_seed():
    cells = brindle.run(30, width=40, generations=3, start="random")
    assert isinstance(cells.seed, int)
    assert np.array_equal(brindle.run(30, width=40, generations=3, start="random", seed=cells.seed), cells)
    assert brindle.run(30, width=40, generations=3).seed is None
    assert cells.recipe.seed == cells.seed


@pytest.mark.parametrize("keys", [
    dict(rule=300),
    dict(rule=30, width=0),
    dict(rule=30, generations=0),
    dict(rule=30, edges="wrap"),
    dict(rule=30, start="01x"),
    dict(rule=30, density=50),
    dict(rule=30, recipe="rule=30 colour=red"),
])
def test_bad_arguments_give_the_command_lines_message(keys):
    rule = keys.pop("rule")
    words = command_line(rule, **{k: v for k, v in keys.items() if k != "recipe"})
    if "recipe" in keys:
        words += ["--recipe", keys["recipe"]]
    done = program("brindle-render", words[0], "-", *words[1:])
    assert done.returncode == 2
    message = done.stderr.splitlines()[0].removeprefix("brindle-render: ")
    with pytest.raises(ValueError) as raised:
        brindle.run(rule, **keys)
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


def test_predecessors_gardens_and_basins_are_what_basins_writes():
    listing = program("brindle-basins", 30, "--predecessors", "0110110", "--limit", "4").stdout.split()
    count, rows = brindle.predecessors(30, [0, 1, 1, 0, 1, 1, 0], limit=4)
    assert listing[:2] == ["predecessors", str(count)]
    assert ["".join(map(str, row)) for row in rows] == listing[2:]
    count, rows = brindle.predecessors(0, [0] * 1000, limit=1)
    assert count == 2 ** 1000 and rows.shape == (1, 1000)
    assert brindle.is_garden_of_eden(0, [1, 0, 0])
    assert not brindle.is_garden_of_eden(30, [0, 1, 1], edges="dead")

    table = program("brindle-basins", 110, "--width", 12).stdout.splitlines()
    lines = [line.split() for line in table[4:table.index("", 4)]]
    kinds = brindle.basins(110, 12)
    assert len(kinds) == len(lines)
    for kind, line in zip(kinds, lines):
        assert [int(kind[f]) for f in ("count", "period", "size", "height", "gardens")] == list(map(int, line[:5]))
        assert "".join(str((int(kind["attractor"]) >> x) & 1) for x in range(12)) == line[5]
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
