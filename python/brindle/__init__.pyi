from typing import Any, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

Cells = Union[Sequence[int], npt.NDArray[Any]]
Cells2D = Union[Sequence[Sequence[int]], npt.NDArray[Any]]
RecipeLike = Union[str, "Recipe"]

class Recipe:
    KEYS: tuple[str, ...]
    rule: Optional[int]
    width: Optional[int]
    edges: Optional[str]
    start: Optional[str]
    density: Optional[int]
    seed: Optional[int]
    generation: Optional[int]
    generations: Optional[int]
    zoom: Optional[int]
    wrap: Optional[int]
    flip: Optional[str]
    def __init__(self, **keys: Any) -> None: ...
    @classmethod
    def parse(cls, line: str) -> "Recipe": ...

class Run(np.ndarray):
    SHOWN_SIDE: int
    seed: Optional[int]
    recipe: Optional[Recipe]
    @property
    def T(self) -> npt.NDArray[np.uint8]: ...
    def transpose(self, *axes: Any) -> npt.NDArray[np.uint8]: ...
    def swapaxes(self, axis1: int, axis2: int) -> npt.NDArray[np.uint8]: ...
    def _repr_png_(self) -> Optional[bytes]: ...

class Measures(dict[str, npt.NDArray[Any]]):
    seed: Optional[int]

class DerridaPlot(dict[str, npt.NDArray[np.float64]]):
    slope: Optional[float]
    seed: Optional[int]

class Picture(bytes):
    seed: Optional[int]
    def _repr_png_(self) -> Optional[bytes]: ...

def run(
    rule: Optional[int] = ...,
    *,
    width: Optional[int] = ...,
    generations: Optional[int] = ...,
    start: Union[str, Cells, None] = ...,
    density: Optional[int] = ...,
    seed: Optional[int] = ...,
    edges: Optional[str] = ...,
    generation: Optional[int] = ...,
    recipe: Optional[RecipeLike] = ...,
    threads: Optional[int] = ...,
) -> Run: ...
def png(
    rule: Optional[int] = ...,
    *,
    width: Optional[int] = ...,
    generations: Optional[int] = ...,
    start: Union[str, Cells, None] = ...,
    density: Optional[int] = ...,
    seed: Optional[int] = ...,
    edges: Optional[str] = ...,
    generation: Optional[int] = ...,
    zoom: Optional[int] = ...,
    recipe: Optional[RecipeLike] = ...,
    threads: Optional[int] = ...,
) -> Picture: ...
def measure(
    rule: Optional[int] = ...,
    *,
    width: Optional[int] = ...,
    generations: Optional[int] = ...,
    start: Union[str, Cells, None] = ...,
    density: Optional[int] = ...,
    seed: Optional[int] = ...,
    edges: Optional[str] = ...,
    generation: Optional[int] = ...,
    flip: Union[int, Sequence[int], str, None] = ...,
    recipe: Optional[RecipeLike] = ...,
    threads: Optional[int] = ...,
    whole_line: bool = ...,
) -> Measures: ...
def cycle(
    rule: Optional[int] = ...,
    *,
    width: Optional[int] = ...,
    generations: Optional[int] = ...,
    start: Union[str, Cells, None] = ...,
    density: Optional[int] = ...,
    seed: Optional[int] = ...,
    edges: Optional[str] = ...,
    generation: Optional[int] = ...,
    recipe: Optional[RecipeLike] = ...,
) -> Optional[tuple[int, int]]: ...
def derrida(
    rule: int,
    *,
    width: Optional[int] = ...,
    distances: Union[Sequence[float], npt.NDArray[Any], None] = ...,
    steps: int = ...,
    samples: int = ...,
    seed: Optional[int] = ...,
    edges: str = ...,
) -> DerridaPlot: ...
def predecessors(rule: int, row: Cells, *, edges: str = ..., limit: int = ...) -> tuple[int, npt.NDArray[np.uint8]]: ...
def is_garden_of_eden(rule: int, row: Cells, *, edges: str = ...) -> bool: ...
def basins(rule: int, width: int, *, edges: str = ..., stats: bool = ...,
           threads: Optional[int] = ...) -> npt.NDArray[np.void]: ...
def cell_entropy(cells: Cells2D) -> float: ...
def mutual_information(cells: Cells2D, distance: int = ...) -> float: ...
def langton_lambda(rule: int) -> float: ...
def in_degrees(rule: int, width: int, *, edges: str = ...) -> npt.NDArray[np.uint64]: ...
def basin_of(rule: int, row: Cells, *, edges: str = ..., threads: Optional[int] = ...) -> dict[str, Any]: ...
def jump_graph(rule: int, width: int, *, edges: str = ...) -> npt.NDArray[np.float64]: ...

class StateSpace:
    rule: int
    width: int
    edges: str
    successor: npt.NDArray[np.uint32]
    basin: npt.NDArray[np.uint32]
    height: npt.NDArray[np.uint32]
    garden: npt.NDArray[np.bool_]
    basin_kind: npt.NDArray[np.uint32]
    def to_networkx(self) -> Any: ...

def state_space(rule: int, width: int, *, edges: str = ...) -> StateSpace: ...
