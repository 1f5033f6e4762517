"""What the benchmarks here share: the best time of repeated calls, calls
run in threads at once, and a table of many symbols' daily bars."""
import threading
import time

import numpy as np


def best_seconds(call, repeat=5):
    """The least time of repeat calls; a call's result is freed after its
    clock stops (a floor that writes into buffers it keeps frees nothing)."""
    best = float("inf")
    for _ in range(repeat):
        begin = time.perf_counter()
        result = call()
        best = min(best, time.perf_counter() - begin)
        del result
    return best


def in_threads(call, pieces):
    """Seconds from starting one thread per piece, each call(piece), to the last one's end."""
    threads = [threading.Thread(target=call, args=(piece,)) for piece in pieces]
    begin = time.perf_counter()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return time.perf_counter() - begin


def symbol_names(count):
    return np.array([f"S{number:04d}" for number in range(count)], dtype=object)


def walks(random, days, symbols):
    """Each symbol's closes, a random walk from 100: days x symbols, rows by date."""
    return 100.0 + np.cumsum(random.normal(0.0, 1.0, (days, symbols)), axis=0)
