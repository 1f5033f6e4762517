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


def per_group_loop(frame, column, by, period=10, hp_period=48, dropna=True):
    """Each group's rows, found by comparing keys, through filter and
    oscillator; rows without a key are NaN, or with dropna=False a group."""
    smoothed = np.full(len(frame), np.nan, dtype=np.float32)
    swings = np.full(len(frame), np.nan, dtype=np.float32)
    keys = frame[by].to_numpy() if by else np.zeros(len(frame))
    for key in pd.unique(keys):
        if pd.isna(key) and dropna:
            continue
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


@pytest.mark.parametrize("objects", [6_000, 120_000], ids=["two of each name", "one a row"])
def test_many_object_keys_grouped_by_value_not_by_object(objects):
    """3,000 names as string objects: two of each, each in many rows (the
    rows numbered by object, past any table size), or one in every row."""
    rows, symbols = 120_000, 3_000
    names = ["S%04d" % (number % symbols) for number in range(objects)]
    keys = np.array([names[row * 7 % objects] for row in range(rows)], dtype=object)
    frame = pd.DataFrame({"Symbol": keys,
                          "Close": 100.0 + np.cumsum(np.random.default_rng(4).normal(size=rows))})
    result = tavrel.indicators(frame, by="Symbol")
    smoothed = np.full(rows, np.nan, dtype=np.float32)
    for group in frame.groupby("Symbol").indices.values():
        smoothed[group] = tavrel.filter(np.ascontiguousarray(frame["Close"].to_numpy()[group],
                                                             dtype=np.float32))
    assert (bits(result["filter"].to_numpy()) == bits(smoothed)).all()


def test_pandas_indicators_by_several_columns_and_another_column():
    frame = bars().assign(Venue=lambda f: np.where(f["Volume"] % 2 == 0, "X", "Y"))
    result = tavrel.indicators(frame, "Volume", by=["Symbol", "Venue"])
    combined = frame.assign(Key=(frame["Symbol"] + "/" + frame["Venue"]).where(
        frame["Symbol"].notna()))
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
    both = tavrel.indicators(frame, by=["Ticker", "Symbol"], dropna=False)
    assert (bits(both["oscillator"].to_numpy()) == bits(expected["oscillator"].to_numpy())).all()
    with pytest.raises(KeyError, match="no column or index level 'Date'.*index levels: Ticker, Day"):
        tavrel.indicators(frame, by="Date")


@pytest.mark.parametrize("by", [None, "Symbol"])
def test_editing_the_result_leaves_the_frame_as_it_was(by):
    frame = bars(1000).reset_index(drop=True)
    before = frame.copy()
    result = tavrel.indicators(frame, by=by)
    result["Close"] *= 2
    result.iloc[0, 2] = -1
    pd.testing.assert_frame_equal(frame, before)
    for name in frame.columns:
        assert not np.shares_memory(result[name].to_numpy(), frame[name].to_numpy()), name
    shallow = tavrel.indicators(frame, by=by, copy=False)  # asked for: the frame's columns
    assert np.shares_memory(shallow["Close"].to_numpy(), frame["Close"].to_numpy())


def test_replacing_filter_and_oscillator_columns_warns():
    frame = tavrel.indicators(bars(100))
    with pytest.warns(tavrel.TavrelWarning,
                      match="columns 'filter', 'oscillator' are replaced") as said:
        again = tavrel.indicators(frame, period=20)
    assert said[0].filename == __file__ and issubclass(tavrel.TavrelWarning, UserWarning)
    assert list(again.columns) == list(frame.columns)
    assert not (again["filter"] == frame["filter"]).all()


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
    (None, {}, 0), ("Symbol", {}, 1), ("Symbol", {"keep_partitions": True}, 1)],
    ids=["no by", "by, one shuffle", "by, keep_partitions"])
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
    # every route: each row in its own partition and place, as in the frame
    assert_indicators(result.drop(columns="Row"), frame, by)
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
        lazy = [tavrel.indicators(on_index, by="Symbol", order="file"),
                tavrel.indicators(in_columns, by="Symbol", partitioned=True)]
    assert [shuffles(result) for result in lazy] == [0, 0]
    assert lazy[0].divisions == on_index.divisions
    expected = tavrel.indicators(frame, by="Symbol")
    for result in (lazy[0].compute().reset_index(), lazy[1].compute()):
        result = in_row_order(result).set_index(expected.index)
        assert_indicators(result[expected.columns.drop("Row")], frame.drop(columns="Row"),
                          "Symbol")


@pytest.mark.parametrize("options", [{}, {"keep_partitions": True}])
def test_dask_frame_with_known_divisions_keeps_them(dask_client, dd, options):
    frame = bars(3000).reset_index(drop=True)
    source = dd.from_pandas(frame, npartitions=3)
    lazy = tavrel.indicators(source, by="Symbol", **options)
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


def test_rows_without_a_key_get_nan_or_with_dropna_false_a_group():
    frame = pd.DataFrame({"Symbol": ["A", None, "A", np.nan] * 10,
                          "Close": 100.0 + np.arange(40.0) % 7})
    result = tavrel.indicators(frame, by="Symbol")
    missing = frame["Symbol"].isna().to_numpy()
    assert result["filter"][missing].isna().all()
    assert (bits(result["filter"][~missing].to_numpy())
            == bits(tavrel.filter(np.ascontiguousarray(frame["Close"][~missing],
                                                       dtype=np.float32)))).all()
    grouped = tavrel.indicators(frame, by="Symbol", dropna=False)
    assert (bits(grouped["filter"][missing].to_numpy())
            == bits(tavrel.filter(np.ascontiguousarray(frame["Close"][missing],
                                                       dtype=np.float32)))).all()


def test_dask_partitioned_is_verified_when_computed(dask_client, dd):
    frame = bars(3000).reset_index(drop=True)  # every symbol in every partition
    lazy = tavrel.indicators(dd.from_pandas(frame, npartitions=3, sort=False), by="Symbol",
                             partitioned=True)
    with pytest.raises(ValueError, match=r"partitioned=True, but the group '\w+' has rows in "
                                         r"partitions 0 and 1"):
        lazy.compute()
    whole = frame.dropna().sort_values("Symbol", kind="stable")
    pieces = [piece for _, piece in whole.groupby("Symbol")]
    import dask

    source = dd.from_delayed([dask.delayed(piece) for piece in pieces], meta=frame.iloc[:0])
    result = tavrel.indicators(source, by="Symbol", partitioned=True).compute()
    assert_indicators(result.sort_index(), whole.sort_index(), "Symbol")


def test_dask_without_by_keeps_known_divisions(dd):
    days = pd.date_range("2024-01-01", periods=366, freq="D", name="Date")
    frame = pd.DataFrame({"Close": 100.0 + np.arange(366.0) % 11}, index=days)
    source = dd.from_pandas(frame, npartitions=12)
    result = tavrel.indicators(source)
    assert result.divisions == source.divisions
    assert result.loc["2024-06-10":"2024-06-12"].npartitions == 1
    assert_indicators(result.compute(), frame, None)


@pytest.mark.parametrize("columns, chosen", [
    (["Open", "close"], "close"),
    (["Adj Close", "Close"], "Close"),
    (["Open", "Adj Close"], "Adj Close"),
    (["Price", "Volume"], "Price"),
    (["LAST"], "LAST"),
    (["<CLOSE>", "Price"], "<CLOSE>"),
])
def test_without_column_the_close_is_found_as_the_tool_finds_it(columns, chosen):
    prices = 100.0 + np.arange(20.0) % 3
    frame = pd.DataFrame({name: prices * (place + 1) for place, name in enumerate(columns)})
    result = tavrel.indicators(frame)
    assert (bits(result["filter"].to_numpy()) == bits(tavrel.filter(frame[chosen]).to_numpy())).all()


def test_two_columns_that_could_be_the_close_need_column():
    frame = pd.DataFrame({"Price": np.ones(8), "Last": np.ones(8)})
    with pytest.raises(KeyError, match="several columns could be the close.*column="):
        tavrel.indicators(frame)
    with pytest.raises(KeyError, match="no column 'Close'.*column="):
        tavrel.indicators(frame[["Price"]].rename(columns={"Price": "Open"}))


def test_strings_under_dask_are_named_with_a_hint(dd):
    source = dd.from_pandas(pd.DataFrame({"Close": ["1.0"] * 8}), npartitions=2)
    with pytest.raises(TypeError, match="pandas.to_numeric"):
        tavrel.indicators(source)


@pytest.mark.parametrize("code_bytes", [1, 2, 4])
def test_categorical_keys_group_as_their_values_do(code_bytes):
    frame = bars(600).assign(Date=pd.date_range("2024-01-01", periods=600)[::-1])
    # Unused categories, as many as make pandas' codes that wide.
    unused = {1: ["ZZZ", "YYY"], 2: [f"U{n}" for n in range(300)],
              4: [f"U{n}" for n in range(40000)]}[code_bytes]
    categories = pd.CategoricalDtype(unused[:1] + ["CCC", "AAA", "BBB", "EEE"] + unused[1:])
    as_category = frame.assign(Symbol=frame["Symbol"].astype(categories))
    assert as_category["Symbol"].cat.codes.dtype.itemsize == code_bytes
    for dropna in (True, False):
        expected = tavrel.indicators(frame, by="Symbol", dropna=dropna)
        result = tavrel.indicators(as_category, by="Symbol", dropna=dropna)
        assert (bits(result["oscillator"].to_numpy())
                == bits(expected["oscillator"].to_numpy())).all()
    two = tavrel.indicators(as_category.assign(Venue=frame["Volume"] % 2), by=["Symbol", "Venue"])
    assert two["filter"][frame["Symbol"].isna()].isna().all()


@pytest.mark.parametrize("dated", [False, True], ids=["no dates", "a Date column"])
@pytest.mark.parametrize("row", [2, 5], ids=["a grouped row", "a row without a key"])
@pytest.mark.parametrize("value", [3.4028235677973366e38, -1e300])
def test_a_price_too_large_for_a_single_is_an_error_naming_its_row(value, row, dated):
    frame = pd.DataFrame({"Symbol": ["A", "B", "A", "B", "A", None, "A", "B"],
                          "Close": np.linspace(1.0, 8.0, 8)}, index=np.arange(10, 18))
    if dated:
        frame["Date"] = pd.date_range("2024-01-01", periods=8)
    largest = frame.assign(Close=np.where(frame.index == 10 + row,
                                          float(np.finfo(np.float32).max), frame["Close"]))
    tavrel.indicators(largest, by="Symbol")  # the largest single itself is taken
    frame.loc[10 + row, "Close"] = value
    with pytest.raises(ValueError, match=rf"prices\[{row}\] \(label {10 + row}\) = .* is too "
                                         "large for a single"):
        tavrel.indicators(frame, by="Symbol")
