"""indicators on pandas and on Dask, against a plain loop over the groups."""
import numpy as np
import pandas as pd
import pytest

import tavrel
from conftest import bits

SYMBOLS = ["AAA", "BBB", "CCC", None, "EEE"]


def bars(rows=2000, seed=3):
    """Interleaved bars of several symbols (one without a name), with an
    unsorted index that repeats labels."""
    random = np.random.default_rng(seed)
    symbol = random.choice(np.array(SYMBOLS, dtype=object), rows, p=[0.4, 0.3, 0.2, 0.05, 0.05])
    index = random.permutation(rows) // 2
    return pd.DataFrame({"Symbol": symbol,
                         "Close": 100.0 + np.cumsum(random.normal(0.0, 1.0, rows)),
                         "Volume": random.integers(0, 1000, rows)}, index=index)


def per_group_loop(frame, column, by, period=10, hp_period=48):
    """Each group's rows, found by comparing keys, through filter and oscillator."""
    smoothed = np.full(len(frame), np.nan, dtype=np.float32)
    swings = np.full(len(frame), np.nan, dtype=np.float32)
    keys = frame[by].to_numpy() if by else np.zeros(len(frame))
    for key in pd.unique(keys):
        rows = np.flatnonzero(pd.isna(keys) if pd.isna(key) else keys == key)
        prices = frame[column].to_numpy()[rows]
        smoothed[rows] = tavrel.filter(prices, period)
        swings[rows] = tavrel.oscillator(prices, period, hp_period)
    return smoothed, swings


def assert_indicators(result, frame, by, period=10, hp_period=48, column="Close"):
    assert list(result.columns) == list(frame.columns) + ["filter", "oscillator"]
    assert result.index.equals(frame.index)
    pd.testing.assert_frame_equal(result[frame.columns], frame)
    smoothed, swings = per_group_loop(frame, column, by, period, hp_period)
    assert (bits(result["filter"].to_numpy()) == bits(smoothed)).all()
    assert (bits(result["oscillator"].to_numpy()) == bits(swings)).all()


@pytest.mark.parametrize("by", [None, "Symbol"])
def test_pandas_indicators_equal_a_per_group_loop(by):
    frame = bars()
    result = tavrel.indicators(frame, by=by, period=12, hp_period=30)
    assert_indicators(result, frame, by, 12, 30)
    assert "filter" not in frame.columns  # a copy, the frame as it was


def test_pandas_indicators_by_several_columns_and_another_column():
    frame = bars().assign(Venue=lambda f: np.where(f["Volume"] % 2 == 0, "X", "Y"))
    result = tavrel.indicators(frame, "Volume", by=["Symbol", "Venue"])
    combined = frame.assign(Key=frame["Symbol"].fillna("-") + "/" + frame["Venue"])
    smoothed, swings = per_group_loop(combined, "Volume", "Key")
    assert (bits(result["filter"].to_numpy()) == bits(smoothed)).all()
    assert (bits(result["oscillator"].to_numpy()) == bits(swings)).all()


def test_short_groups_are_all_nan():
    frame = pd.DataFrame({"Symbol": list("AABBBBBB"), "Close": np.arange(8.0)})
    result = tavrel.indicators(frame, by="Symbol")
    assert result["filter"].isna().tolist() == [True] * 6 + [False] * 2


@pytest.mark.parametrize("call, error, message", [
    (lambda f: tavrel.indicators(f, "Price"), KeyError, "no column 'Price'.*Close"),
    (lambda f: tavrel.indicators(f, by="Ticker"), KeyError, "no column 'Ticker'"),
    (lambda f: tavrel.indicators(f, "Symbol"), TypeError, "real numbers"),
    (lambda f: tavrel.indicators(f["Close"]), TypeError, "pandas or Dask DataFrame"),
    (lambda f: tavrel.indicators(f, period=0), ValueError, "period must lie between"),
    (lambda f: tavrel.indicators(f, hp_period=4.5), TypeError, "hp_period must be a whole"),
], ids=["column", "by", "strings", "a Series", "period", "hp_period"])
def test_indicators_errors(call, error, message):
    with pytest.raises(error, match=message):
        call(bars(20))


@pytest.fixture(scope="module")
def dd():
    return pytest.importorskip("dask.dataframe")


def partitioned(dd, frame, layout):
    if layout == "with empty partitions":
        import dask

        cuts = [0, 1500, 1500, 4000, len(frame), len(frame)]
        pieces = [dask.delayed(frame.iloc[start:stop]) for start, stop in zip(cuts, cuts[1:])]
        return dd.from_delayed(pieces, meta=frame.iloc[:0])
    return dd.from_pandas(frame, npartitions=int(layout.split()[0]), sort=False)


@pytest.mark.parametrize("layout", ["4 partitions", "1 partition", "with empty partitions"])
@pytest.mark.parametrize("by", [None, "Symbol"])
def test_dask_indicators_on_worker_processes_equal_pandas(dask_client, dd, by, layout):
    from distributed import get_task_stream

    frame = bars(5000)
    source = partitioned(dd, frame, layout)
    lazy = tavrel.indicators(source, by=by)
    assert lazy.npartitions == source.npartitions
    with get_task_stream(dask_client) as tasks:
        result = lazy.compute()
    assert_indicators(result, frame, by)
    ran_on = {task["worker"] for task in tasks.data if "_placed_home" in task["key"]
              or "_with_results" in task["key"]}
    workers = set(dask_client.scheduler_info()["workers"])
    assert ran_on and ran_on <= workers


def test_dask_frame_with_known_divisions_keeps_them(dask_client, dd):
    frame = bars(3000).reset_index(drop=True)
    source = dd.from_pandas(frame, npartitions=3)
    lazy = tavrel.indicators(source, by="Symbol")
    assert lazy.divisions == source.divisions
    assert_indicators(lazy.compute(), frame, "Symbol")


def test_dask_errors_come_before_computing(dd):
    source = dd.from_pandas(bars(20), npartitions=2)
    with pytest.raises(KeyError, match="no column 'Price'"):
        tavrel.indicators(source, "Price")
    with pytest.raises(TypeError, match="real numbers"):
        tavrel.indicators(source, "Symbol")
    with pytest.raises(TypeError, match="Dask Series"):
        tavrel.filter(source["Close"])
