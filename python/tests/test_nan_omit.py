"""nan_policy="omit": each series computed without its NaN rows (a halted
day, a gap in a panel), which stay NaN in the result; and the NaN checks
at the edges of the batch entry's blocks and spans."""
import numpy as np
import pandas as pd
import pytest

import tavrel
from conftest import bits

NAN = np.nan
HALTED = [0, 9, 10, 23, 38]  # first row, two days running, one inside, the last but one


def walk(length=40, seed=0, halted=HALTED):
    prices = 100.0 + np.cumsum(np.random.default_rng(seed).normal(0.0, 1.0, length))
    prices[halted] = NAN
    return prices


def without_nan(routine, prices, *periods):
    """The truth: the series' numbers as plain singles, their results put
    back in their rows, NaN in the others."""
    kept = np.flatnonzero(~np.isnan(prices))
    expected = np.full(len(prices), NAN, dtype=np.float32)
    expected[kept] = routine(np.ascontiguousarray(prices[kept], dtype=np.float32), *periods)
    return expected


@pytest.mark.parametrize("routine, periods", [(tavrel.filter, (10,)),
                                              (tavrel.oscillator, (12, 30))])
def test_omit_on_one_series_and_on_a_panel(routine, periods):
    series = walk()
    expected = without_nan(routine, series, *periods)
    for given in (series, pd.Series(series), series.astype(np.float32)):
        result = np.asarray(routine(given, *periods, nan_policy="omit"))
        assert (bits(result) == bits(expected)).all()
    panel = np.column_stack([walk(seed=1, halted=[]), series, walk(seed=2, halted=[5, 30])])
    panel[:12, 0] = NAN  # listed late
    truths = [without_nan(routine, panel[:, column], *periods) for column in range(3)]
    for layout in ("columns", "rows", "DataFrame"):
        if layout == "rows":
            result = routine(np.ascontiguousarray(panel.T), *periods, axis=1,
                             nan_policy="omit").T
        elif layout == "DataFrame":
            result = routine(pd.DataFrame(panel), *periods, nan_policy="omit").to_numpy()
        else:
            result = routine(panel, *periods, nan_policy="omit")
        for column in range(3):
            assert (bits(result[:, column]) == bits(truths[column])).all(), (layout, column)


def test_omit_on_a_long_table_by_symbol():
    days = pd.date_range("2024-01-01", periods=40, freq="B")
    frame = pd.concat([pd.DataFrame({"Date": days, "Symbol": name, "Close": walk(seed=seed,
                                                                                 halted=halted)})
                       for seed, (name, halted) in enumerate([("A", HALTED), ("B", []),
                                                              ("C", [17])])])
    frame = frame.sort_values(["Date", "Symbol"], kind="stable").reset_index(drop=True)
    result = tavrel.indicators(frame, by="Symbol", nan_policy="omit")
    for name, rows in frame.groupby("Symbol"):
        expected = without_nan(tavrel.oscillator, rows["Close"].to_numpy())
        assert (bits(result["oscillator"].to_numpy()[rows.index]) == bits(expected)).all(), name
    with pytest.raises(ValueError, match=r"Close\[\d+\] \(label \d+\) on 2024-01-12 00:00:00, "
                                         r"row 9 of group 'A',.*nan_policy='omit'"):
        tavrel.indicators(frame, by="Symbol")


BLOCK = 256  # the samples the batch entry checks for NaN at once


@pytest.mark.parametrize("position", [1, BLOCK - 1, BLOCK, BLOCK + 1, 2 * BLOCK - 1, 2 * BLOCK,
                                      3 * BLOCK - 2])
@pytest.mark.parametrize("layout", ["one series", "into out", "panel columns", "panel rows",
                                    "by groups"])
def test_a_nan_is_found_wherever_it_lies_in_a_block(position, layout):
    prices = 100.0 + np.arange(3 * BLOCK, dtype=np.float64)
    prices[position] = NAN
    with pytest.raises(ValueError, match=rf"\[(1, )?{position}(, 1)?\]"):
        if layout == "one series":
            tavrel.oscillator(prices)
        elif layout == "into out":
            tavrel.filter(prices, out=np.zeros(len(prices), dtype=np.float32))
        elif layout == "panel columns":
            tavrel.filter(np.column_stack([np.ones(len(prices)), prices]))
        elif layout == "panel rows":
            tavrel.filter(np.vstack([np.ones(len(prices)), prices]), axis=1)
        else:
            tavrel.indicators(pd.DataFrame({"Symbol": "A", "Close": prices}), by="Symbol")


@pytest.mark.parametrize("routine", [tavrel.filter, tavrel.oscillator])
def test_a_four_sample_span_with_a_nan_inside_is_an_error(routine):
    prices = np.array([NAN, 101.0, NAN, 103.0, 104.0, NAN, NAN])  # a span of four samples
    with pytest.raises(ValueError, match=r"prices\[2\] is NaN inside"):
        routine(prices)
    with pytest.raises(ValueError, match=r"prices\[2, 0\]"):
        routine(np.column_stack([prices, np.ones(7)]))


def test_the_callers_masked_data_is_left_as_it_was():
    data = np.linspace(100.0, 110.0, 20).astype(np.float32)
    masked = np.ma.masked_array(data.copy(), mask=np.zeros(20, dtype=bool))
    masked.mask[[0, 19]] = True
    result = tavrel.filter(masked)
    assert (masked.data == data).all()
    assert (bits(result[1:19]) == bits(tavrel.filter(data[1:19]))).all()


@pytest.mark.parametrize("by", [None, "Symbol"])
def test_omit_under_dask_equals_pandas(dask_client, by):
    dd = pytest.importorskip("dask.dataframe")
    frame = pd.DataFrame({"Symbol": np.tile(["A", "B"], 40),
                          "Close": np.concatenate([walk(seed=3), walk(seed=4, halted=[2, 3])])})
    expected = tavrel.indicators(frame, by=by, nan_policy="omit")
    source = dd.from_pandas(frame, npartitions=3, sort=False)
    result = tavrel.indicators(source, by=by, nan_policy="omit").compute().sort_index()
    assert (bits(result["filter"].to_numpy()) == bits(expected["filter"].to_numpy())).all()
    assert result["filter"].isna().sum() > 4 * (1 if by is None else 2)
