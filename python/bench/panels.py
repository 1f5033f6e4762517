"""Many series in one call: 4,000 series of 10^4 samples, as ratios measured
in one run.

  build/python-venv/bin/python python/bench/panels.py   (after scripts/test.sh python)

The floor is the library called straight from C once per series (floor.c,
compiled here with cc). Against it: one tavrel call over the whole panel in
each layout (its series in vector lanes), a Python loop of one call per
series, and the panel split over 8 threads against one thread. The cost per
sample compares with the lanes' own in the C benchmarks (the *Panel ones).
"""
import ctypes
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np
import pandas as pd

import tavrel
from timing import best_seconds, in_threads

COUNT, LENGTH = 4_000, 10_000
PERIOD, HP_PERIOD = 10, 48


def compiled_floor(directory):
    library = Path(directory) / "floor.so"
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", str(library),
                    str(Path(__file__).with_name("floor.c"))], check=True)
    floor = ctypes.CDLL(str(library))
    pointer, count, int32 = ctypes.c_void_p, ctypes.c_int64, ctypes.c_int32
    floor.filter_each.argtypes = (pointer, pointer, count, int32, int32, pointer)
    floor.oscillator_each.argtypes = (pointer, pointer, count, int32, int32, int32, pointer)
    return floor


def seconds_on(routine, prices, repeat=5):
    """best_seconds of routine(prices); the copy made for it is freed on return."""
    return best_seconds(lambda: routine(prices), repeat)


def report(label, seconds, reference):
    per_sample = seconds / (COUNT * LENGTH) * 1e9
    print(f"  {label:58s} {seconds * 1e3:9.1f} ms {per_sample:6.3f} ns/sample "
          f"{seconds / reference:6.2f}x")


def main():
    random = np.random.default_rng(1)
    rows = (1000.0 + np.cumsum(random.normal(0.0, 1.0, (COUNT, LENGTH)), axis=1)).astype(np.float32)
    result = np.empty_like(rows)
    library = ctypes.CDLL(tavrel.library_path)
    with tempfile.TemporaryDirectory() as directory:
        floor = compiled_floor(directory)
        filter_address = ctypes.cast(library.TavrelFilter, ctypes.c_void_p).value
        oscillator_address = ctypes.cast(library.TavrelOscillator, ctypes.c_void_p).value
        print(f"tavrel {tavrel.__version__}: {COUNT} series x {LENGTH} samples, on "
              f"{sys.platform}")
        for name, routine, straight in [
                ("filter", tavrel.filter,
                 lambda: floor.filter_each(filter_address, rows.ctypes.data, COUNT, LENGTH,
                                           PERIOD, result.ctypes.data)),
                ("oscillator", tavrel.oscillator,
                 lambda: floor.oscillator_each(oscillator_address, rows.ctypes.data, COUNT,
                                               LENGTH, PERIOD, HP_PERIOD, result.ctypes.data))]:
            print(f"\n{name} (x: against the floor)")
            floor_seconds = best_seconds(straight)
            report("floor: the library called from C once per series", floor_seconds,
                   floor_seconds)
            report("tavrel, float32 rows (axis=1), one call",
                   best_seconds(lambda: routine(rows, axis=1)), floor_seconds)
            report("tavrel, float32 columns (axis=0, C order), one call",
                   seconds_on(routine, np.ascontiguousarray(rows.T)), floor_seconds)
            report("tavrel, DataFrame of float64 columns, one call",
                   seconds_on(routine, pd.DataFrame(rows.T.astype(np.float64)), 3),
                   floor_seconds)
            report("Python loop, one tavrel call per series",
                   best_seconds(lambda: [routine(series) for series in rows], 3), floor_seconds)

    print("\n8 threads against 1, the oscillator over all series (x: the work of one thread "
          "per unit of time)")
    eighths = np.array_split(rows, 8)
    for label, call in [
            ("one panel call per thread", lambda piece: tavrel.oscillator(piece, axis=1)),
            ("one call per series in each thread",
             lambda piece: [tavrel.oscillator(series) for series in piece])]:
        one = min(in_threads(lambda _: [call(piece) for piece in eighths], [None])
                  for _ in range(3))
        eight = min(in_threads(call, eighths) for _ in range(3))
        print(f"  {label:40s} 1 thread {one * 1e3:8.1f} ms, 8 threads {eight * 1e3:8.1f} ms: "
              f"{one / eight:5.2f}x")


if __name__ == "__main__":
    main()
