"""Threads against one thread, as ratios measured in one run.

  build/python-venv/bin/python python/bench/threads.py   (after scripts/test.sh python)

Eight series of 10^6 samples, as float32 arrays, float64 arrays and float64
Series: each of 8 threads filters one of them, against one thread filtering
all eight in turn (the rounding of float64 to singles holds no lock). Then
one panel call over the same samples as 64 series (a 2-D array and a wide
DataFrame of float64, and 64 by= groups) with threads=8 against threads=1:
a thread takes whole groups of 8 series, which share vectors.
"""
import os

import numpy as np
import pandas as pd

import tavrel
from timing import best_seconds, in_threads

COUNT, LENGTH = 8, 1_000_000


def main():
    random = np.random.default_rng(1)
    doubles = 1000.0 + np.cumsum(random.normal(0.0, 1.0, (COUNT, LENGTH)), axis=1)
    inputs = {"float32 arrays": list(doubles.astype(np.float32)),
              "float64 arrays": list(doubles),
              "float64 Series": [pd.Series(row) for row in doubles]}
    print(f"tavrel {tavrel.__version__}: {COUNT} series x {LENGTH} samples, "
          f"{os.cpu_count()} cores")
    print("\nOne series per thread, tavrel.filter (x: 1 thread's time over 8 threads')")
    for label, series in inputs.items():
        one = best_seconds(lambda: [tavrel.filter(piece) for piece in series])
        eight = best_seconds(lambda: in_threads(tavrel.filter, series))
        print(f"  {label:16s} 1 thread {one * 1e3:7.1f} ms, 8 threads {eight * 1e3:7.1f} ms: "
              f"{one / eight:5.2f}x")
    try:
        tavrel.filter(doubles[:, :10], axis=1, threads=1)
    except TypeError:
        print("\n(no threads= in this version)")
        return
    panel = doubles.reshape(64, -1)
    frame = pd.DataFrame(panel.T)
    long = pd.DataFrame({"Symbol": np.repeat(np.arange(64), panel.shape[1]),
                         "Close": doubles.ravel()})
    print("\nOne panel call, threads=8 against threads=1 (x: the ratio)")
    for label, call in [
            ("2-D float64, series in rows (axis=1)",
             lambda threads: tavrel.filter(panel, axis=1, threads=threads)),
            ("wide DataFrame of float64 columns",
             lambda threads: tavrel.filter(frame, threads=threads)),
            ("indicators(by='Symbol'), 64 groups",
             lambda threads: tavrel.indicators(long, by="Symbol", threads=threads))]:
        one = best_seconds(lambda: call(1), 3)
        eight = best_seconds(lambda: call(8), 3)
        print(f"  {label:40s} threads=1 {one * 1e3:7.1f} ms, threads=8 {eight * 1e3:7.1f} ms: "
              f"{one / eight:5.2f}x")


if __name__ == "__main__":
    main()
