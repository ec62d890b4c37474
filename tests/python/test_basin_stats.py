"""brindle's basin statistics, in-degrees and state space against a
brute-force model of every row, and against what brindle-basins writes."""

import os
import subprocess

import numpy as np
import pytest

import brindle

BIN = os.environ["BRINDLE_BIN"]
EDGES = ["ring", "dead", "live", "mirror"]


def program(*arguments):
    return subprocess.run([os.path.join(BIN, "brindle-basins"), *map(str, arguments)], capture_output=True,
                          text=True)


def cells_of(rows, width):
    """The cells of rows as integers, column 0 the most significant digit."""
    return (np.asarray(rows)[:, None] >> (width - 1 - np.arange(width))) & 1


def number_of(cells):
    """The row of cells as an integer, column 0 the most significant digit."""
    return int("".join(map(str, cells)), 2)


def core_number(cells):
    """The row as the engine names it, cell x in bit x."""
    return sum(int(c) << x for x, c in enumerate(cells))


def model_successors(rule, width, edges):
    """Every row stepped, rows as integers with column 0 the most significant digit."""
    cells = cells_of(np.arange(2**width), width)
    left_end, right_end = {"ring": (cells[:, -1:], cells[:, :1]), "dead": (0 * cells[:, :1], 0 * cells[:, :1]),
                           "live": (0 * cells[:, :1] + 1, 0 * cells[:, :1] + 1),
                           "mirror": (cells[:, :1], cells[:, -1:])}[edges]
    padded = np.hstack([left_end, cells, right_end])
    pattern = 4 * padded[:, :-2] + 2 * padded[:, 1:-1] + padded[:, 2:]
    nxt = (rule >> pattern) & 1
    return nxt @ (1 << (width - 1 - np.arange(width)))


class Model:
    """Every row's height, root (the cycle's row its walk reaches first) and
    predecessors, by walking."""

    def __init__(self, rule, width, edges):
        self.width, self.edges = width, edges
        nxt = self.successor = model_successors(rule, width, edges)
        rows = len(nxt)
        on_cycle = np.ones(rows, bool)
        while True:
            image = np.zeros(rows, bool)
            image[nxt[on_cycle]] = True
            if (image == on_cycle).all():
                break
            on_cycle = image
        self.height = np.zeros(rows, np.int64)
        self.root = np.zeros(rows, np.int64)
        for row in range(rows):
            on, steps = row, 0
            while not on_cycle[on]:
                on, steps = nxt[on], steps + 1
            self.height[row], self.root[row] = steps, on
        self.predecessors = np.bincount(nxt, minlength=rows)
        self.cycle = {}  # a root's cycle, by its least row
        for row in np.flatnonzero(on_cycle):
            members, on = [row], nxt[row]
            while on != row:
                members.append(on)
                on = nxt[on]
            self.cycle[row] = min(members)

    def name(self, row):
        """The kind of the row's cycle: its least row as brindle.basins
        prints it (on the ring, of all rotations, as the engine orders rows)."""
        members, on = [self.root[row]], self.successor[self.root[row]]
        while on != self.root[row]:
            members.append(on)
            on = self.successor[on]
        named = []
        for member in members:
            cells = list(cells_of([member], self.width)[0])
            turns = [cells[k:] + cells[:k] for k in range(self.width)] if self.edges == "ring" else [cells]
            named.append(min(turns, key=core_number))
        return tuple(min(named, key=core_number))


@pytest.mark.parametrize("edges", EDGES)
@pytest.mark.parametrize("rule,width", [(110, 9), (30, 8), (193, 7), (90, 8), (0, 5), (204, 6), (54, 10)])
def test_basin_stats_are_the_models(rule, width, edges):
    m = Model(rule, width, edges)
    kinds = brindle.basins(rule, width, edges=edges, stats=True)
    plain = brindle.basins(rule, width, edges=edges)
    for name in ("count", "period", "size", "height", "gardens", "attractor"):
        assert np.array_equal(kinds[name], plain[name])
    by_name = {}
    tree_rows = np.bincount(m.root, minlength=len(m.successor))
    for row in range(len(m.successor)):
        summed = by_name.setdefault(m.name(row), dict(rows=0, gardens=0, most=0, heights=0, trees=0, largest=0))
        summed["rows"] += 1
        summed["gardens"] += m.predecessors[row] == 0
        summed["most"] = max(summed["most"], m.predecessors[row])
        summed["heights"] += m.height[row]
        if m.height[row] == 0:
            summed["trees"] += tree_rows[row] > 1
            summed["largest"] = max(summed["largest"], tree_rows[row])
    assert len(by_name) == len(kinds)
    for kind in kinds:
        summed = by_name[tuple(kind["attractor"])]
        count = int(kind["count"])
        assert kind["share"] == summed["rows"] / 2**width
        assert kind["garden_share"] == summed["gardens"] / summed["rows"]
        assert kind["most_predecessors"] == summed["most"]
        assert kind["trees"] * count == summed["trees"]
        assert kind["largest_tree"] == summed["largest"]
        assert kind["mean_height"] == pytest.approx(summed["heights"] / summed["rows"], rel=1e-15)


def test_basin_stats_are_what_basins_stats_writes():
    lines = program(110, "--width", 14, "--stats", "--csv").stdout.splitlines()
    assert lines[0] == ("basins,period,size,share,garden_share,most_predecessors,trees,largest_tree,mean_height,"
                        "height,attractor")
    kinds = brindle.basins(110, 14, stats=True)
    assert len(lines) == len(kinds) + 1
    for kind, line in zip(kinds, lines[1:]):
        words = line.split(",")
        numbers = [kind[f] for f in ("count", "period", "size", "share", "garden_share", "most_predecessors",
                                     "trees", "largest_tree", "mean_height", "height")]
        assert [type(n)(w) for n, w in zip(numbers, words)] == numbers  # the CSV's decimals read back exactly
        assert words[-1] == "".join(map(str, kind["attractor"]))


@pytest.mark.parametrize("edges", EDGES)
def test_in_degrees_count_the_rows_by_their_predecessors(edges):
    for rule in (30, 110, 193, 0):
        histogram = brindle.in_degrees(rule, 9, edges=edges)
        assert histogram.dtype == np.uint64
        assert np.array_equal(histogram, np.bincount(np.bincount(model_successors(rule, 9, edges), minlength=512)))


def test_rule_193s_dead_ring_of_12_has_29_predecessors():
    # Published: the dead row's 29 predecessors fall in rotation classes of
    # 3, 12, 12 and 2 rows.
    histogram = brindle.in_degrees(193, 12)
    assert len(histogram) == 30 and histogram[29] == 1
    count, rows = brindle.predecessors(193, [0] * 12, limit=100)
    assert count == 29
    classes = {min(number_of(np.roll(row, k)) for k in range(12)) for row in rows}
    sizes = sorted(sum(1 for row in rows if min(number_of(np.roll(row, k)) for k in range(12)) == c) for c in classes)
    assert sizes == [2, 3, 12, 12]


@pytest.mark.parametrize("call,error,message", [
    (lambda: brindle.basins(110, 33, stats=True), ValueError, "width must be a whole number from 1 to 32, not 33"),
    (lambda: brindle.basins(110, 8, threads=0), ValueError, "threads must be a whole number from 1 to 256, not 0"),
    (lambda: brindle.basins(110, 8, threads=257), ValueError,
     "threads must be a whole number from 1 to 256, not 257"),
    (lambda: brindle.basins(110, 8, stats=True, threads=2.0), TypeError,
     "threads must be a whole number from 1 to 256, not 2.0"),
    (lambda: brindle.basins(110, 8, stats=1), TypeError, "stats must be True or False, not 1"),
    (lambda: brindle.in_degrees(110, 0), ValueError, "width must be a whole number from 1 to 31, not 0"),
    (lambda: brindle.in_degrees(110, 8, edges="open"), ValueError,
     "open edges have no end to their rows: use ring, dead, live or mirror"),
])
def test_refusals(call, error, message):
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value) == message


@pytest.mark.parametrize("edges", EDGES)
@pytest.mark.parametrize("rule,width", [(110, 8), (30, 7), (54, 9), (193, 6)])
def test_basin_of_a_row_is_the_models(rule, width, edges):
    m = Model(rule, width, edges)
    kinds = {tuple(kind["attractor"]): kind for kind in brindle.basins(rule, width, edges=edges)}
    for row in range(0, 2**width, 3):
        cells = cells_of([row], width)[0]
        found = brindle.basin_of(rule, cells, edges=edges)
        kind = kinds[m.name(row)]
        assert found["transient"] == m.height[row]
        assert tuple(found["attractor"]) == m.name(row) and found["attractor"].dtype == np.uint8
        assert (found["period"], found["size"], found["height"]) == (kind["period"], kind["size"], kind["height"])


def test_basin_of_a_wide_row_is_what_basins_writes():
    row = "1100000000001100000000001100000000001100000000001"
    lines = program(110, "--basin-of", row).stdout.split()
    found = brindle.basin_of(110, [int(c) for c in row])
    assert lines == ["period", str(found["period"]), "transient", str(found["transient"]), "attractor",
                     "".join(map(str, found["attractor"]))]
    assert "size" not in found and "height" not in found
    # Rule 110 runs the row into its cycle of 1470 rows after 266 steps.
    assert (found["period"], found["transient"]) == (1470, 266)
    with pytest.raises(ValueError, match="row must have 1 to 64 cells, not 65"):
        brindle.basin_of(110, [0] * 65)


@pytest.mark.parametrize("edges", EDGES)
@pytest.mark.parametrize("rule,width", [(110, 9), (30, 8), (54, 7), (204, 5), (90, 8)])
def test_jump_graph_is_the_models(rule, width, edges):
    m = Model(rule, width, edges)
    kinds = brindle.basins(rule, width, edges=edges)
    index = {tuple(kind["attractor"]): k for k, kind in enumerate(kinds)}
    graph = brindle.jump_graph(rule, width, edges=edges)
    assert graph.shape == (len(kinds), len(kinds)) and graph.dtype == np.float64
    for a, kind in enumerate(kinds):
        start = number_of(kind["attractor"])
        expected = np.zeros(len(kinds))
        on = start
        while True:
            for x in range(width):
                expected[index[m.name(on ^ (1 << (width - 1 - x)))]] += 1
            on = m.successor[on]
            if on == start:
                break
        assert np.array_equal(graph[a], expected / expected.sum())
    assert np.allclose(graph.sum(axis=1), 1)


def test_jump_graph_is_what_basins_jumps_writes():
    lines = program(54, "--width", 13, "--jumps").stdout.splitlines()
    assert lines[0] == "from,to,flips,fraction"
    kinds = brindle.basins(54, 13)
    names = ["".join(map(str, kind["attractor"])) for kind in kinds]
    graph = brindle.jump_graph(54, 13)
    written = np.zeros_like(graph)
    for line in lines[1:]:
        a, b, flips, fraction = line.split(",")
        written[names.index(a), names.index(b)] = float(fraction)
        assert int(flips) / (int(kinds[names.index(a)]["period"]) * 13) == float(fraction)
    assert np.array_equal(written, graph)


@pytest.mark.parametrize("edges", EDGES)
@pytest.mark.parametrize("rule,width", [(110, 9), (30, 8), (54, 10), (204, 4), (0, 6), (193, 7)])
def test_state_space_is_the_models(rule, width, edges):
    m = Model(rule, width, edges)
    space = brindle.state_space(rule, width, edges=edges)
    assert (space.rule, space.width, space.edges) == (rule, width, edges)
    for name, dtype in (("successor", np.uint32), ("basin", np.uint32), ("height", np.uint32), ("garden", bool)):
        assert getattr(space, name).dtype == dtype and getattr(space, name).shape == (2**width,)
    assert np.array_equal(space.successor, m.successor)
    assert np.array_equal(space.height, m.height)
    assert np.array_equal(space.garden, m.predecessors == 0)
    # A number a cycle, given in the order of the rows.
    cycles = [m.cycle[root] for root in m.root]
    first = {}
    for row, cycle in enumerate(cycles):
        first.setdefault(cycle, len(first))
        assert space.basin[row] == first[cycle]
    kinds = brindle.basins(rule, width, edges=edges)
    assert len(space.basin_kind) == len(first) == kinds["count"].sum()
    for row in range(2**width):
        assert tuple(kinds[space.basin_kind[space.basin[row]]]["attractor"]) == m.name(row)


def test_state_space_of_rule_193_holds_the_dead_rows_29_predecessors():
    space = brindle.state_space(193, 12)
    rows = np.flatnonzero(space.successor == 0)
    assert len(rows) == 29
    classes = {}
    for row in rows:
        cells = cells_of([row], 12)[0]
        classes.setdefault(min(number_of(np.roll(cells, k)) for k in range(12)), []).append(row)
    assert sorted(map(len, classes.values())) == [2, 3, 12, 12]


def test_state_space_as_a_networkx_graph():
    import networkx

    space = brindle.state_space(110, 10, edges="mirror")
    graph = space.to_networkx()
    assert isinstance(graph, networkx.DiGraph) and graph.number_of_nodes() == 1024
    assert sorted(graph.edges()) == sorted(enumerate(space.successor.tolist()))
    for row in (0, 5, 1023):
        assert graph.nodes[row] == {"basin": int(space.basin[row]), "height": int(space.height[row]),
                                    "garden": bool(space.garden[row])}
    assert networkx.number_weakly_connected_components(graph) == len(space.basin_kind)
    assert graph.graph == {"rule": 110, "width": 10, "edges": "mirror"}


@pytest.mark.parametrize("call,message", [
    (lambda: brindle.state_space(110, 32), "width must be a whole number from 1 to 31, not 32"),
    (lambda: brindle.state_space(110, 8, edges="open"),
     "open edges have no end to their rows: use ring, dead, live or mirror"),
    (lambda: brindle.jump_graph(110, 32), "width must be a whole number from 1 to 31, not 32"),
    (lambda: brindle.state_space(204, 31, edges="dead"), "the state space of 31 cells takes up to"),
    # Every row its own basin: a square of 2^40 shares.
    (lambda: brindle.jump_graph(204, 20, edges="dead"),
     "the jump graph of 1048576 kinds of basin needs 8796093022208 bytes"),
])
def test_state_space_refusals(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value).startswith(message)


@pytest.mark.parametrize("rule,width,edges", [(30, 23, "ring"), (110, 20, "dead"), (54, 21, "mirror")])
def test_basins_on_any_count_of_threads_are_those_of_one(rule, width, edges):
    for stats in (False, True):
        alone = brindle.basins(rule, width, edges=edges, stats=stats, threads=1)
        for threads in (3, None):
            assert brindle.basins(rule, width, edges=edges, stats=stats, threads=threads).tobytes() == alone.tobytes()
    assert brindle.basin_of(30, [1] + [0] * 19, threads=2)["size"] == brindle.basin_of(30, [1] + [0] * 19)["size"]
