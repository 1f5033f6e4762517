"""indicators(by="Symbol") on one long table of interleaved bars, against
the floor: the library called once per symbol on that symbol's prices,
already contiguous, straight through ctypes (no grouping, no checks).

    python python/bench/by_symbol.py [rows]     (default 2,380,000)
"""
import ctypes
import sys

import numpy as np
import pandas as pd

import tavrel
from timing import best_seconds, symbol_names, walks

SYMBOLS = 2000


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 2_380_000
    days = rows // SYMBOLS
    random = np.random.default_rng(1)
    names = symbol_names(SYMBOLS)
    frame = pd.DataFrame({
        "Date": np.repeat(pd.date_range("2000-01-03", periods=days, freq="B"), SYMBOLS),
        "Symbol": np.tile(names, days),
        "Close": walks(random, days, SYMBOLS).ravel(),
    })
    as_category = frame.assign(Symbol=frame["Symbol"].astype("category"))

    library = ctypes.CDLL(tavrel.library_path)
    pieces = [np.ascontiguousarray(frame["Close"].to_numpy()[number::SYMBOLS], dtype=np.float32)
              for number in range(SYMBOLS)]
    outs = [np.empty_like(piece) for piece in pieces]

    def floor():
        for piece, out in zip(pieces, outs):
            library.TavrelFilter(ctypes.c_void_p(piece.ctypes.data), 10, len(piece),
                                 ctypes.c_void_p(out.ctypes.data))
            library.TavrelOscillator(ctypes.c_void_p(piece.ctypes.data), 10, 48, len(piece),
                                     ctypes.c_void_p(out.ctypes.data))

    timings = {
        "floor (one C call per routine and symbol)": best_seconds(floor),
        "object keys": best_seconds(lambda: tavrel.indicators(frame, by="Symbol")),
        "categorical keys": best_seconds(lambda: tavrel.indicators(as_category, by="Symbol")),
        "object keys, order='file'": best_seconds(
            lambda: tavrel.indicators(frame, by="Symbol", order="file")),
        "object keys, copy=False": best_seconds(
            lambda: tavrel.indicators(frame, by="Symbol", copy=False)),
        "pd.factorize of the keys alone": best_seconds(lambda: pd.factorize(frame["Symbol"])),
    }
    floor_seconds = timings["floor (one C call per routine and symbol)"]
    print(f"{len(frame):,} rows, {SYMBOLS} symbols")
    for label, seconds in timings.items():
        print(f"  {label:45s} {seconds * 1e3:8.1f} ms  {seconds / floor_seconds:5.2f}x floor")


if __name__ == "__main__":
    main()
