"""Many series share vectors in the batch entry: every panel path gives each
series the bits the library gives it alone (called straight, one series at
a time), whichever lane it lands in."""
import numpy as np
import pandas as pd
import pytest

import tavrel
from conftest import bits
from test_golden import NAMES, PAIRS, SERIES, digests_of, padded_panel

ROUTINES = [("filter", (10,)), ("oscillator", (12, 30))]


def alone(raw, routine, series, periods):
    """What the library gives a series by itself: its span from its first to
    its last number, NaN outside it and over the first four of it."""
    result = np.full(series.shape[0], np.nan, dtype=np.float32)
    numbers = np.flatnonzero(~np.isnan(series))
    if numbers.size:
        start, stop = numbers[0], numbers[-1] + 1
        span = np.ascontiguousarray(series[start:stop], dtype=np.float32)
        result[start:stop] = getattr(raw, routine)(span, *periods)
    return result


def ragged_panel(count=70, length=300, seed=5):
    """Walks listed late and delisted early by different amounts, so that
    lanes of one vector end at different samples; one is too short for a value."""
    random = np.random.default_rng(seed)
    panel = (100.0 + np.cumsum(random.normal(0.0, 1.0, (length, count)), axis=0)) \
        .astype(np.float32)
    for column in range(count):
        panel[:int(random.integers(0, 40)), column] = np.nan
        panel[length - int(random.integers(0, 120)):, column] = np.nan
    panel[:length - 3, 7] = np.nan
    return panel


@pytest.mark.parametrize("routine, periods", ROUTINES)
@pytest.mark.parametrize("layout", ["rows", "columns", "frame", "groups"])
def test_ragged_series_in_lanes_equal_each_alone(raw, routine, periods, layout):
    panel = ragged_panel()
    expected = np.column_stack([alone(raw, routine, panel[:, column], periods)
                                for column in range(panel.shape[1])])
    call = getattr(tavrel, routine)
    if layout == "rows":
        result = call(np.ascontiguousarray(panel.T), *periods, axis=1).T
    elif layout == "columns":
        result = call(panel, *periods)
    elif layout == "frame":
        result = call(pd.DataFrame(panel), *periods).to_numpy()
    else:
        long = pd.DataFrame(panel).stack(dropna=False).rename("Close").reset_index()
        long.columns = ["Step", "Symbol", "Close"]
        spans = long.groupby("Symbol")["Close"].transform(
            lambda close: close.notna().cummax() & close[::-1].notna().cummax()[::-1])
        long = long[spans.astype(bool)]  # each group its span only, as by= takes it
        done = tavrel.indicators(long, by="Symbol", period=periods[0],
                                 hp_period=periods[-1] if routine == "oscillator" else 48)
        result = np.full(panel.shape, np.nan, dtype=np.float32)
        result[done["Step"].to_numpy(), done["Symbol"].to_numpy()] = done[routine].to_numpy()
    assert (bits(result) == bits(expected)).all()


@pytest.mark.parametrize("routine, periods", ROUTINES)
def test_a_nan_in_one_lane_stays_in_that_lane(raw, routine, periods):
    panel = ragged_panel(count=16, length=200)
    panel[:, :] = np.where(np.isnan(panel), 100.0, panel)
    panel[120, 5] = np.nan
    expected = np.column_stack([getattr(raw, routine)(np.ascontiguousarray(panel[:, column]),
                                                      *periods)
                                for column in range(panel.shape[1])])
    result = getattr(tavrel, routine)(panel, *periods, nan_policy="propagate")
    assert np.isnan(result[121:, 5]).all()
    assert (bits(result) == bits(expected)).all()


@pytest.mark.parametrize("routine, period, hp_period",
                         [PAIRS[0], PAIRS[len(PAIRS) // 2], PAIRS[-1]])
def test_golden_cases_in_every_lane(routine, period, hp_period):
    """The golden series rotated through the columns: each lies in each lane."""
    panel = padded_panel()
    call = getattr(tavrel, routine)
    periods = (period,) if routine == "filter" else (period, hp_period)
    for shift in range(8):
        order = np.roll(np.arange(len(NAMES)), shift)
        for results in (call(panel[:, order], *periods, nan_policy="propagate"),
                        call(np.ascontiguousarray(panel[:, order].T), *periods, axis=1,
                             nan_policy="propagate").T):
            digests_of(routine, period, hp_period,
                       {NAMES[column]: results[:len(SERIES[NAMES[column]]), place]
                        for place, column in enumerate(order)})


@pytest.mark.parametrize("routine, periods", ROUTINES)
@pytest.mark.parametrize("nan_policy", ["raise", "propagate"])
def test_columns_of_one_span_equal_each_alone(raw, routine, periods, nan_policy):
    """Blocks whose columns all span the same rows, listed late and delisted
    early together, are computed where they lie: a block of 128 and one of
    13 (not a multiple of the lanes); between them a block with one column
    delisted earlier; a NaN inside one column only."""
    panel = ragged_panel(count=269, length=150)
    panel[:, :] = np.where(np.isnan(panel), 100.0, panel)
    panel[:9] = np.nan
    panel[-5:] = np.nan
    panel[-20:, 140] = np.nan
    if nan_policy == "propagate":
        panel[60, 262] = np.nan
    expected = np.column_stack([alone(raw, routine, panel[:, column], periods)
                                for column in range(panel.shape[1])])
    result = getattr(tavrel, routine)(panel, *periods, nan_policy=nan_policy)
    assert (bits(result) == bits(expected)).all()


TOWARD_ZERO = {"x86_64": 0xC00, "aarch64": 0xC00000}.get(__import__("platform").machine())


@pytest.mark.skipif(TOWARD_ZERO is None, reason="no rounding-mode constant for this machine")
def test_the_callers_rounding_mode_changes_no_bit():
    import ctypes

    libc = ctypes.CDLL(None)
    panel = ragged_panel(count=24, length=120).astype(np.float64) + 1.0 / 3.0
    calls = [lambda: tavrel.filter(panel), lambda: tavrel.oscillator(panel.T.copy(), axis=1)]
    expected = [bits(call()) for call in calls]
    before = libc.fegetround()
    assert libc.fesetround(TOWARD_ZERO) == 0
    try:
        results = [bits(call()) for call in calls]
    finally:
        libc.fesetround(before)
    for result, wanted in zip(results, expected):
        assert (result == wanted).all()
