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


def test_by_takes_index_levels():
    frame = bars(600)
    frame.index = pd.MultiIndex.from_arrays(
        [frame["Symbol"].fillna("-"), np.arange(600) // 3], names=["Ticker", "Day"])
    result = tavrel.indicators(frame.drop(columns="Symbol"), by="Ticker")
    expected = tavrel.indicators(frame.reset_index(), by="Ticker")
    assert result.index.equals(frame.index)
    assert (bits(result["filter"].to_numpy()) == bits(expected["filter"].to_numpy())).all()
    both = tavrel.indicators(frame, by=["Ticker", "Symbol"])
    assert (bits(both["oscillator"].to_numpy()) == bits(expected["oscillator"].to_numpy())).all()
    with pytest.raises(KeyError, match="no column or index level 'Date'.*index levels: Ticker, Day"):
        tavrel.indicators(frame, by="Date")


def test_the_result_shares_the_frames_columns_and_adds_two():
    frame = bars(1000)
    result = tavrel.indicators(frame, by="Symbol")
    for name in frame.columns:
        assert np.shares_memory(result[name].to_numpy(), frame[name].to_numpy()), name
    result["Close"] = 0.0  # the result's own columns: the frame stays as it was
    assert (frame["Close"] != 0.0).all()


def test_replacing_filter_and_oscillator_columns_warns():
    frame = tavrel.indicators(bars(100))
    with pytest.warns(UserWarning, match="columns 'filter', 'oscillator' are replaced") as said:
        again = tavrel.indicators(frame, period=20)
    assert said[0].filename == __file__
    assert list(again.columns) == list(frame.columns)
    assert not (again["filter"] == frame["filter"]).all()


def test_dates_newest_first_warn():
    frame = bars(100).set_index(pd.date_range("2024-01-01", periods=100)[::-1])
    with pytest.warns(UserWarning, match="dates run newest first.*sort_index") as said:
        tavrel.indicators(frame)
    assert said[0].filename == __file__
    with pytest.warns(UserWarning, match="newest first"):
        tavrel.filter(frame["Close"])
    with pytest.warns(UserWarning, match="newest first"):
        tavrel.filter(frame[["Close", "Volume"]])


def test_short_groups_are_all_nan():
    frame = pd.DataFrame({"Symbol": list("AABBBBBB"), "Close": np.arange(8.0)})
    result = tavrel.indicators(frame, by="Symbol")
    assert result["filter"].isna().tolist() == [True] * 6 + [False] * 2


@pytest.mark.parametrize("call, error, message", [
    (lambda f: tavrel.indicators(f, "Price"), KeyError, "no column 'Price'.*Close"),
    (lambda f: tavrel.indicators(f, by="Ticker"), KeyError,
     "no column or index level 'Ticker'"),
    (lambda f: tavrel.indicators(f, "Symbol"), TypeError, "real numbers"),
    (lambda f: tavrel.indicators(f["Close"]), TypeError, "pandas or Dask DataFrame"),
    (lambda f: tavrel.indicators(f, period=3), ValueError, "period must be at least 4"),
    (lambda f: tavrel.indicators(f, nan_policy="skip"), ValueError, "nan_policy must be"),
    (lambda f: tavrel.indicators(f, hp_period=4.5), TypeError, "hp_period must be a whole"),
], ids=["column", "by", "strings", "a Series", "period", "nan_policy", "hp_period"])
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


def shuffles(lazy):
    """How many times the graph moves rows between partitions."""
    return len({key[0] if isinstance(key, tuple) else key for key in dict(lazy.dask)
                if str(key[0] if isinstance(key, tuple) else key).startswith("simple-shuffle-")})


def in_row_order(result):
    return result.sort_values("Row", kind="stable").drop(columns="Row")


@pytest.mark.parametrize("layout", ["4 partitions", "1 partition", "with empty partitions"])
@pytest.mark.parametrize("by, options, moves", [
    (None, {}, 0), ("Symbol", {}, 1), ("Symbol", {"keep_partitions": True}, 2)],
    ids=["no by", "by, one shuffle", "by, there and back"])
def test_dask_indicators_on_worker_processes_equal_pandas(dask_client, dd, by, options, moves,
                                                          layout):
    import dask
    from distributed import get_task_stream

    frame = bars(5000)
    source = partitioned(dd, frame.assign(Row=np.arange(len(frame))), layout)
    with dask.config.set(shuffle="tasks"):
        lazy = tavrel.indicators(source, by=by, **options)
    assert lazy.npartitions == source.npartitions
    assert shuffles(lazy) == moves
    with get_task_stream(dask_client) as tasks:
        result = lazy.compute()
    if moves == 1:
        result = in_row_order(result)
        assert not result.equals(lazy.compute())  # the groups' layout, not the frame's
    else:
        result = result.drop(columns="Row")
    assert_indicators(result, frame, by)
    ran_on = {task["worker"] for task in tasks.data}
    workers = set(dask_client.scheduler_info()["workers"])
    assert ran_on and ran_on <= workers


def test_dask_groups_already_in_their_partitions_are_not_shuffled(dask_client, dd):
    import dask

    frame = bars(3000).assign(Row=np.arange(3000)).dropna()
    frame["Symbol"] = frame["Symbol"].astype(str)
    by_symbol = frame.sort_values("Symbol", kind="stable").set_index("Symbol")
    on_index = dd.from_pandas(by_symbol, npartitions=3)
    in_columns = on_index.reset_index()
    with dask.config.set(shuffle="tasks"):
        lazy = [tavrel.indicators(on_index, by="Symbol"),
                tavrel.indicators(in_columns, by="Symbol", partitioned=True)]
    assert [shuffles(result) for result in lazy] == [0, 0]
    assert lazy[0].divisions == on_index.divisions
    expected = tavrel.indicators(frame, by="Symbol")
    for result in (lazy[0].compute().reset_index(), lazy[1].compute()):
        result = in_row_order(result).set_index(expected.index)
        assert_indicators(result[expected.columns.drop("Row")], frame.drop(columns="Row"),
                          "Symbol")


def test_dask_frame_with_known_divisions_keeps_them_when_asked(dask_client, dd):
    frame = bars(3000).reset_index(drop=True)
    source = dd.from_pandas(frame, npartitions=3)
    lazy = tavrel.indicators(source, by="Symbol", keep_partitions=True)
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
