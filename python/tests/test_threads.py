"""threads=: a panel's series shared among threads, the same bits at every
count; float64 rounded to singles without the GIL, to nearest."""
import numpy as np
import pandas as pd
import pytest

import tavrel
from conftest import bits
from test_lanes import ROUTINES, alone, ragged_panel

COUNTS = (1, 2, 3, 7, 64)


@pytest.mark.parametrize("routine, periods", ROUTINES)
def test_panels_are_the_same_bits_at_every_thread_count(raw, routine, periods):
    panel = ragged_panel(count=45, length=260).astype(np.float64)
    expected = np.column_stack([alone(raw, routine, panel[:, column].astype(np.float32),
                                      periods) for column in range(panel.shape[1])])
    call = getattr(tavrel, routine)
    for threads in COUNTS:
        for result in (call(panel, *periods, threads=threads),
                       call(np.ascontiguousarray(panel.T), *periods, axis=1,
                            threads=threads).T,
                       call(pd.DataFrame(panel), *periods, threads=threads).to_numpy(),
                       call(panel, *periods, threads=threads, nan_policy="omit")):
            assert (bits(result) == bits(expected)).all(), threads


def test_groups_are_the_same_bits_at_every_thread_count():
    random = np.random.default_rng(3)
    lengths = random.integers(1, 90, 41)
    long = pd.DataFrame({"Symbol": np.repeat(np.arange(41), lengths),
                         "Close": 100.0 + np.cumsum(random.normal(0, 1, lengths.sum()))})
    long = long.sample(frac=1.0, random_state=1).sort_index(kind="stable")
    long.loc[long.index[200], "Close"] = np.nan
    expected = tavrel.indicators(long, by="Symbol", nan_policy="omit")
    truth = pd.concat([tavrel.indicators(rows, nan_policy="omit")
                       for _, rows in long.groupby("Symbol")]).sort_index()
    for name in ("filter", "oscillator"):
        assert (bits(expected[name]) == bits(truth[name])).all()
    for threads in COUNTS:
        result = tavrel.indicators(long, by="Symbol", nan_policy="omit", threads=threads)
        for name in ("filter", "oscillator"):
            assert (bits(result[name]) == bits(expected[name])).all(), threads


def test_the_first_nan_is_named_at_every_thread_count():
    panel = ragged_panel(count=40, length=100)
    panel = np.where(np.isnan(panel), 1.0, panel)
    panel[50, 33] = panel[60, 35] = np.nan
    for threads in COUNTS:
        with pytest.raises(ValueError, match=r"prices\[50, 33\] is NaN inside"):
            tavrel.filter(panel, threads=threads)


def test_doubles_round_to_nearest_singles_in_any_part():
    tiny = np.float64(np.finfo(np.float32).smallest_subnormal)
    ties = np.array([1.0 + 2.0**-24, 1.0 + 3 * 2.0**-24, -(1.0 + 2.0**-24), 2.0**-149 * 1.5,
                     tiny * 0.5, tiny * 0.50001, 3.4028235e38, -3.40282356e38,
                     np.inf, -np.inf, np.nan, 0.0, -0.0, 1e-320, 0.1, 1e38])
    doubles = np.tile(ties, 40)
    for threads in COUNTS:
        singles, _ = tavrel._series.as_singles(doubles, threads)
        assert (bits(singles) == bits(doubles.astype(np.float32))).all(), threads


@pytest.mark.parametrize("threads", COUNTS)
def test_a_double_too_large_is_named_in_any_part(threads):
    prices = np.full(1000, 100.0)
    prices[700] = np.inf  # an infinity of its own is not too large
    prices[800] = 3.5e38
    with pytest.raises(ValueError, match=r"prices\[800\] = 3\.5e\+38 is too large"):
        tavrel.filter(prices, threads=threads)


@pytest.mark.parametrize("threads", [0, -1, 1.5, True, "2"])
def test_threads_must_be_a_count(threads):
    with pytest.raises(ValueError, match="threads must be a whole number of at least 1"):
        tavrel.filter(np.ones(10), threads=threads)
