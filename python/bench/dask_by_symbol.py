"""The README's Dask example against pandas, end to end (read_csv and
indicators by symbol), as ratios measured in one run.

  build/python-venv/bin/python python/bench/dask_by_symbol.py [ROWS] [WORKERS]

ROWS (default 2e6) bars of 2,000 symbols in 8 CSV files, written to a
temporary directory: once as files of consecutive dates (every symbol in
every file), once as files of whole symbols. Dask runs on a local cluster of
WORKERS (default 4) single-threaded worker processes; its results stay on
the workers (persist), as before a to_csv or a reduction.
"""
import sys
import tempfile
import time
from pathlib import Path

import numpy as np
import pandas as pd

import tavrel
from timing import best_seconds, symbol_names, walks

SYMBOLS, FILES = 2_000, 8


def write_bars(directory, rows):
    bars_per_symbol = rows // SYMBOLS
    random = np.random.default_rng(7)
    closes = walks(random, bars_per_symbol, SYMBOLS)
    dates = pd.date_range("2000-01-03", periods=bars_per_symbol, freq="B")
    table = pd.DataFrame({
        "Date": np.repeat(dates.strftime("%Y-%m-%d").to_numpy(), SYMBOLS),
        "Symbol": np.tile(symbol_names(SYMBOLS), bars_per_symbol),
        "Close": closes.ravel().round(4),
        "Volume": random.integers(0, 100_000, bars_per_symbol * SYMBOLS)})
    by_date, by_symbol = Path(directory, "by-date"), Path(directory, "by-symbol")
    by_date.mkdir()
    by_symbol.mkdir()
    for number, piece in enumerate(np.array_split(np.arange(len(table)), FILES)):
        table.iloc[piece].to_csv(by_date / f"bars-{number}.csv", index=False)
    grouped = table.sort_values("Symbol", kind="stable")
    for number, piece in enumerate(np.array_split(np.arange(len(grouped)), FILES)):
        # whole symbols per file: cut at a symbol boundary
        grouped.iloc[piece].to_csv(by_symbol / f"bars-{number}.csv", index=False)
    return by_date, by_symbol, len(table)


def main():
    rows = int(float(sys.argv[1])) if len(sys.argv) > 1 else 2_000_000
    workers = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    import dask.dataframe as dd
    from distributed import Client, LocalCluster, wait

    with tempfile.TemporaryDirectory() as directory:
        by_date, by_symbol, rows = write_bars(directory, rows)
        assert SYMBOLS * (rows // SYMBOLS) == rows and (rows // FILES) % (rows // SYMBOLS) == 0, \
            "each by-symbol file must hold whole symbols"
        print(f"tavrel {tavrel.__version__}: {rows:.1e} rows, {SYMBOLS} symbols, {FILES} files; "
              f"Dask on {workers} worker processes (x: against pandas)")

        def pandas_route(folder):
            bars = pd.concat([pd.read_csv(path, parse_dates=["Date"])
                              for path in sorted(folder.glob("*.csv"))],
                             ignore_index=True)
            return tavrel.indicators(bars, by="Symbol")

        reference = best_seconds(lambda: pandas_route(by_date), 3)
        print(f"  {'pandas: read_csv + indicators(by=)':60s} {reference:7.2f} s   1.00x")
        cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                               host="127.0.0.1", dashboard_address="127.0.0.1:0")
        with Client(cluster) as client:
            def dask_route(folder, **options):
                """Seconds to read and compute, the results left on the workers."""
                # One partition a file where the files hold whole symbols.
                blocks = {"blocksize": None} if options.get("partitioned") else {}
                begin = time.perf_counter()
                bars = dd.read_csv(str(folder / "*.csv"), parse_dates=["Date"], **blocks)
                result = tavrel.indicators(bars, by="Symbol", **options).persist()
                wait(result)
                took = time.perf_counter() - begin
                assert len(result) == rows
                # Identical graphs would find the last run's results still held.
                client.cancel(result)
                del result
                while any(client.has_what().values()):
                    time.sleep(0.01)
                return took

            for label, folder, options in [
                    ("Dask, dates per file: one narrow shuffle (default)", by_date, {}),
                    ("Dask, symbols per file: partitioned=True (none)", by_symbol,
                     {"partitioned": True})]:
                dask_route(folder, **options)  # the workers' imports and first tasks
                took = min(dask_route(folder, **options) for _ in range(3))
                print(f"  {label:60s} {took:7.2f} s   {took / reference:5.2f}x")
            client.close()
        cluster.close()


if __name__ == "__main__":
    main()
