#!/usr/bin/python3
"""The script a Python user would write: rule RULE from a single cell on a
ring of WIDTH cells, numpy's roll for the neighbours each generation, Pillow
saving a 1-bit PNG.  numpy_render.py RULE WIDTH GENERATIONS OUT.png"""
import sys

import numpy as np


def numpy_run(rule, width, generations):
    """The generations as a numpy array, a byte a cell, oldest row first."""
    table = np.array([(rule >> k) & 1 for k in range(8)], dtype=np.uint8)
    row = np.zeros(width, dtype=np.uint8)
    row[width // 2] = 1
    picture = np.empty((generations, width), dtype=np.uint8)
    for g in range(generations):
        picture[g] = row
        row = table[4 * np.roll(row, 1) + 2 * row + np.roll(row, -1)]
    return picture


if __name__ == "__main__":
    from PIL import Image

    rule, width, generations, out = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    Image.fromarray(numpy_run(rule, width, generations) == 0).save(out)
