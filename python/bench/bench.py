"""The package's speed, as ratios measured in one run.

  build/python-venv/bin/python python/bench/bench.py   (after scripts/test.sh python)

SciPy is needed only here (scripts/packages/python-bench.txt).

Per-call overhead at 10 samples; 1e6 samples against the library called
straight through ctypes (float64's rounding to singles timed apart); the
same filter built from SciPy and from pandas; 8 threads against one; the
streams, a price or a bar of 5,000 series at a time, against the batch.
"""
import ctypes
import itertools
import timeit

import numpy as np
import pandas as pd

import tavrel
from tavrel._series import as_singles
from timing import in_threads

SAMPLES = 1_000_000
PERIOD, HP_PERIOD = 10, 48


def best_seconds(call, number, repeat=7):
    return min(timeit.repeat(call, number=number, repeat=repeat)) / number


def coefficient(period, factor=1.0):
    angle = ((0.017453292519444445 * factor) * 360.0) / period
    return ((np.sin(angle) + np.cos(angle)) - 1.0) / np.cos(angle)


class Raw:
    """The library's two functions with prepared pointers: the floor a Python call can reach."""

    def __init__(self, prices):
        library = ctypes.CDLL(tavrel.library_path)
        self.prices, self.result = prices, np.empty_like(prices)
        self.filter_function, self.oscillator_function = library.TavrelFilter, library.TavrelOscillator
        for function in (self.filter_function, self.oscillator_function):
            function.restype = None
        self.arguments = (ctypes.c_void_p(prices.ctypes.data), ctypes.c_int32(PERIOD))
        self.length, self.out = ctypes.c_int32(prices.size), ctypes.c_void_p(self.result.ctypes.data)

    def filter(self):
        self.filter_function(*self.arguments, self.length, self.out)

    def oscillator(self):
        self.oscillator_function(*self.arguments, ctypes.c_int32(HP_PERIOD), self.length, self.out)


def scipy_route(prices):
    from scipy.ndimage import median_filter
    from scipy.signal import lfilter

    a1 = coefficient(PERIOD)
    median = median_filter(prices, size=5, origin=2, mode="nearest").astype(np.float64)
    return lfilter([a1], [1.0, -(1.0 - a1)], median)


def scipy_oscillator(prices):
    from scipy.signal import lfilter

    a2 = coefficient(HP_PERIOD, 0.707)
    k = (1.0 - a2 / 2.0) ** 2
    smoothed = scipy_route(prices)
    return lfilter([k, -2.0 * k, k], [1.0, -2.0 * (1.0 - a2), (1.0 - a2) ** 2], smoothed)


def numpy_route(prices):
    from scipy.signal import lfilter

    a1 = coefficient(PERIOD)
    median = np.median(np.lib.stride_tricks.sliding_window_view(prices, 5), axis=1)
    return lfilter([a1], [1.0, -(1.0 - a1)], median)


def pandas_route(series):
    return series.rolling(5).median().ewm(alpha=coefficient(PERIOD), adjust=False).mean()


def threads_seconds(count, prices, outs):
    return in_threads(lambda out: tavrel.oscillator(prices, out=out), outs[:count])


def report(label, seconds, reference, unit="ns/sample", scale=1e9 / SAMPLES):
    print(f"  {label:48s} {seconds * scale:9.2f} {unit}   {seconds / reference:6.2f}x")


def main():
    random = np.random.default_rng(1)
    walk64 = 1000.0 + np.cumsum(random.normal(0.0, 1.0, SAMPLES))
    walk = walk64.astype(np.float32)
    short = walk[:10].copy()
    short_out = np.empty_like(short)
    raw_short = Raw(short)

    print(f"tavrel {tavrel.__version__} from {tavrel.library_path}")
    print("per call at 10 samples (x: against the library called with prepared ctypes arguments)")
    floor = best_seconds(raw_short.filter, 100_000)
    us = {"unit": "us/call", "scale": 1e6}
    report("library through ctypes, prepared arguments", floor, floor, **us)
    report("tavrel.filter(float32 x10)", best_seconds(lambda: tavrel.filter(short), 100_000), floor, **us)
    report("tavrel.filter(float32 x10, out=...)",
           best_seconds(lambda: tavrel.filter(short, out=short_out), 100_000), floor, **us)
    report("tavrel.oscillator(float32 x10)",
           best_seconds(lambda: tavrel.oscillator(short), 100_000), floor, **us)
    report("tavrel.filter(list of 10 floats)",
           best_seconds(lambda: tavrel.filter(short.tolist()), 100_000), floor, **us)

    raw = Raw(walk)
    series = pd.Series(walk64)
    print(f"\n{SAMPLES:.0e} samples, filter (x: against the library called straight)")
    c_filter = best_seconds(raw.filter, 20)
    report("library, straight", c_filter, c_filter)
    report("tavrel.filter(float32)", best_seconds(lambda: tavrel.filter(walk), 20), c_filter)
    report("tavrel.filter(float32, out=...)",
           best_seconds(lambda: tavrel.filter(walk, out=raw.result), 20), c_filter)
    report("rounding float64 to singles alone", best_seconds(lambda: as_singles(walk64), 20), c_filter)
    report("tavrel.filter(float64), rounding included",
           best_seconds(lambda: tavrel.filter(walk64), 20), c_filter)
    report("tavrel.filter(pandas Series of float64)",
           best_seconds(lambda: tavrel.filter(series), 20), c_filter)
    report("scipy.ndimage.median_filter + scipy.signal.lfilter",
           best_seconds(lambda: scipy_route(walk), 5), c_filter)
    report("numpy sliding-window median + lfilter", best_seconds(lambda: numpy_route(walk), 3), c_filter)
    report("pandas rolling(5).median().ewm().mean()",
           best_seconds(lambda: pandas_route(series), 3), c_filter)

    print(f"\n{SAMPLES:.0e} samples, oscillator")
    c_oscillator = best_seconds(raw.oscillator, 20)
    report("library, straight", c_oscillator, c_oscillator)
    report("tavrel.oscillator(float32)", best_seconds(lambda: tavrel.oscillator(walk), 20), c_oscillator)
    ours, theirs = tavrel.oscillator(walk)[4:], scipy_oscillator(walk)[4:].astype(np.float32)
    differ = np.flatnonzero(ours != theirs)
    print(f"  SciPy route's oscillator: {differ.size} of {ours.size} singles differ from the library's"
          + (f" (the first at index {differ[0] + 4})" if differ.size else ""))

    outs = [np.empty_like(walk) for _ in range(8)]
    for _ in range(2):
        threads_seconds(8, walk, outs)
    one = min(threads_seconds(1, walk, outs) for _ in range(7))
    eight = min(threads_seconds(8, walk, outs) for _ in range(7))
    print(f"\n8 threads, each an oscillator over {SAMPLES:.0e} samples, against one such call")
    print(f"  1 thread {one * 1e3:.2f} ms, 8 threads {eight * 1e3:.2f} ms: "
          f"{8 * one / eight:.2f}x the work of one thread per unit of time")
    streams(walk)


def streams(walk):
    print("\nstreams (x: against the batch's filter and oscillator together, per sample, over 1e5)")
    prices = walk[:100_000]
    both = best_seconds(lambda: (tavrel.filter(prices), tavrel.oscillator(prices)), 20) / prices.size
    per = {"unit": "ns", "scale": 1e9}
    report("filter + oscillator, per sample", both, both, **per)
    floats = prices.tolist()

    def updates():
        update = tavrel.Stream(PERIOD, HP_PERIOD).update
        for price in floats:
            update(price)
    report("Stream.update, per call", best_seconds(updates, 1, 5) / len(floats), both, **per)
    report("Stream.update_many, per price",
           best_seconds(lambda: tavrel.Stream(PERIOD, HP_PERIOD).update_many(prices), 5, 5) / prices.size,
           both, **per)
    # Bars of 5000 walks, one after another, as a live feed brings them (the same bar again and again
    # would drive every oscillator into the subnormals within a thousand updates).
    panel, bars = tavrel.StreamPanel(5000, PERIOD, HP_PERIOD), walk[:200 * 5000].reshape(200, 5000)
    rows = itertools.cycle(list(bars))
    report("StreamPanel(5000).update, per series",
           best_seconds(lambda: panel.update(next(rows)), 200) / bars.shape[1], both, **per)


if __name__ == "__main__":
    main()
