"""The golden cases every build and binding reproduces, through every path of
the package: one series, a 2-D panel either way round, a DataFrame,
indicators by symbol, and Dask with and without a shuffle."""
import numpy as np
import pandas as pd
import pytest

import tavrel
from tavrel._routines import filter_singles, oscillator_singles
from conftest import SOURCE_ROOT

CANONICAL_NAN = 0x7FC00000
# The offset basis of the data file's writer (tests/golden/GoldenCases.h):
# 1469598103934665603, which is not FNV's published 14695981039346656037.
OFFSET_BASIS = 1469598103934665603
FNV_PRIME = 0x100000001B3


def fnv1a64(entries):
    words = np.where(np.isnan(entries), np.uint32(CANONICAL_NAN), entries.view(np.uint32))
    digest = OFFSET_BASIS
    for byte in words.astype("<u4").tobytes():
        digest = ((digest ^ byte) * FNV_PRIME) & 0xFFFFFFFFFFFFFFFF
    return digest


def read_cases():
    series, cases = {}, []
    with open(SOURCE_ROOT / "tests" / "golden" / "cases.txt", encoding="ascii") as lines:
        for line in lines:
            fields = line.split()
            if not fields or fields[0].startswith("#"):
                continue
            if fields[0] == "series":
                series[fields[1]] = np.array([int(word, 16) for word in fields[2:]],
                                             dtype=np.uint32).view(np.float32)
            else:
                routine, name, period, hp_period, digest = fields[1:]
                cases.append((routine, name, int(period), int(hp_period), int(digest, 16)))
    return series, cases


SERIES, CASES = read_cases()
NAMES = sorted(SERIES)


def case_name(routine, name, period, hp_period):
    return f"{routine} {name} p{period}" + (f"/{hp_period}" if routine == "oscillator" else "")


def within_floors(period, hp_period):
    return period >= 4 and hp_period >= 3


def result_of(routine, singles, period, hp_period):
    """Periods the package accepts go through its API (NaN windows carried on,
    as the library does); those below its floors through its binding."""
    if routine == "filter" and within_floors(period, 48):
        return tavrel.filter(singles, period, nan_policy="propagate")
    if routine == "oscillator" and within_floors(period, hp_period):
        return tavrel.oscillator(singles, period, hp_period, nan_policy="propagate")
    result = np.full(len(singles), np.nan, dtype=np.float32)
    if routine == "filter":
        filter_singles(singles, period, result)
    else:
        oscillator_singles(singles, period, hp_period, result)
    return result


def test_the_data_file_has_cases_of_both_routines_and_series_without_nan_at_their_ends():
    assert {case[0] for case in CASES} == {"filter", "oscillator"}
    assert len(CASES) > 100
    # The padded panels below rely on every series' span being all of it.
    assert not any(np.isnan(values[[0, -1]]).any() for values in SERIES.values())


@pytest.mark.parametrize("routine, name, period, hp_period, digest", CASES,
                         ids=[case_name(*case[:4]) for case in CASES])
def test_golden_digest(routine, name, period, hp_period, digest):
    result = result_of(routine, SERIES[name], period, hp_period)
    assert np.isnan(result[:4]).all()
    assert f"{fnv1a64(result[4:]):016x}" == f"{digest:016x}"


# The period pairs of the data file the package accepts, each with the
# digests of all series.
PAIRS = sorted({(routine, period, hp_period) for routine, _, period, hp_period, _ in CASES
                if within_floors(period, hp_period if routine == "oscillator" else 48)})
DIGESTS = {(routine, name, period, hp_period): digest
           for routine, name, period, hp_period, digest in CASES}


def digests_of(routine, period, hp_period, results):
    """results: name -> the series' result; each is checked against its case."""
    wrong = [name for name in NAMES
             if fnv1a64(np.asarray(results[name], dtype=np.float32)[4:])
             != DIGESTS[(routine, name, period, hp_period)]]
    assert not wrong, f"{routine} p{period}/{hp_period}: {wrong}"


def padded_panel():
    """Every series a column, NaN after its end (outside its span)."""
    longest = max(len(values) for values in SERIES.values())
    panel = np.full((longest, len(NAMES)), np.nan, dtype=np.float32)
    for column, name in enumerate(NAMES):
        panel[:len(SERIES[name]), column] = SERIES[name]
    return panel


def long_table():
    """All series one after another, interleaved with each other."""
    rows = [(name, step, value) for name in NAMES for step, value in enumerate(SERIES[name])]
    table = pd.DataFrame(rows, columns=["Symbol", "Step", "Close"])
    return table.sort_values(["Step", "Symbol"], kind="stable").reset_index(drop=True)


def routine_of(routine):
    return tavrel.filter if routine == "filter" else tavrel.oscillator


def periods_of(routine, period, hp_period):
    return (period,) if routine == "filter" else (period, hp_period)


@pytest.mark.parametrize("routine, period, hp_period", PAIRS)
def test_golden_panels(routine, period, hp_period):
    panel, call = padded_panel(), routine_of(routine)
    periods = periods_of(routine, period, hp_period)
    by_columns = call(panel, *periods, nan_policy="propagate")
    by_rows = call(np.ascontiguousarray(panel.T), *periods, axis=1, nan_policy="propagate")
    frame = call(pd.DataFrame(panel, columns=NAMES), *periods, nan_policy="propagate")
    for results in (by_columns, by_rows.T, frame.to_numpy()):
        digests_of(routine, period, hp_period,
                   {name: results[:len(SERIES[name]), column]
                    for column, name in enumerate(NAMES)})


def by_symbol(result, routine):
    return {name: rows.sort_values("Step")[routine].to_numpy()
            for name, rows in result.groupby("Symbol")}


@pytest.mark.parametrize("routine, period, hp_period", PAIRS)
def test_golden_indicators_by_symbol(routine, period, hp_period):
    result = tavrel.indicators(long_table(), by="Symbol", period=period,
                               hp_period=hp_period if routine == "oscillator" else 48,
                               nan_policy="propagate")
    digests_of(routine, period, hp_period, by_symbol(result, routine))


@pytest.mark.parametrize("layout", ["one shuffle", "no shuffle", "there and back"])
def test_golden_dask_by_symbol(dask_client, layout):
    dd = pytest.importorskip("dask.dataframe")
    table = long_table()
    if layout == "no shuffle":
        grouped = table.sort_values("Symbol", kind="stable").set_index("Symbol")
        source = dd.from_pandas(grouped, npartitions=4)
        assert source.known_divisions
    else:
        source = dd.from_pandas(table, npartitions=4, sort=False)
    for routine, period, hp_period in [("filter", 10, 0), ("oscillator", 20, 30),
                                       ("oscillator", 100000, 100000)]:
        lazy = tavrel.indicators(source, by="Symbol", period=period,
                                 hp_period=hp_period if routine == "oscillator" else 48,
                                 nan_policy="propagate",
                                 keep_partitions=layout == "there and back",
                                 # set_index keeps no row order: the steps give it
                                 dates="Step" if layout == "no shuffle" else None)
        result = lazy.compute().reset_index()
        digests_of(routine, period, hp_period, by_symbol(result, routine))
