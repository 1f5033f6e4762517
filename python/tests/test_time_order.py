"""Time order: each series is computed oldest first, by its dates, with every
row kept in its place; rows out of order or a repeated date are an error
naming the series and the row, unless order="file" takes them as they stand."""
import numpy as np
import pandas as pd
import pytest

import tavrel
from conftest import bits

DAYS = pd.date_range("2024-01-01", periods=40, freq="B")


def long_bars(newest_first, symbols=("AAA", "BBB", "CCC")):
    """Every symbol on every day, interleaved; each symbol's own walk."""
    random = np.random.default_rng(5)
    rows = [(day, symbol, 100.0 + 10 * place + random.normal())
            for day in DAYS for place, symbol in enumerate(symbols)]
    frame = pd.DataFrame(rows, columns=["Date", "Symbol", "Close"])
    return frame.iloc[::-1].reset_index(drop=True) if newest_first else frame


def truth(frame, by="Symbol", dates="Date"):
    """Each series' prices oldest first as plain singles, through the
    batch functions, put back in the frame's rows."""
    smoothed = np.full(len(frame), np.nan, dtype=np.float32)
    swings = np.full(len(frame), np.nan, dtype=np.float32)
    keys = frame[by] if by else pd.Series(0, index=frame.index)
    when = frame[dates] if dates in frame.columns else pd.Series(frame.index, index=frame.index)
    for key in pd.unique(keys):
        rows = np.flatnonzero((keys == key).to_numpy())
        rows = rows[np.argsort(when.to_numpy()[rows], kind="stable")]
        prices = np.ascontiguousarray(frame["Close"].to_numpy()[rows], dtype=np.float32)
        smoothed[rows] = tavrel.filter(prices)
        swings[rows] = tavrel.oscillator(prices)
    return smoothed, swings


def assert_truth(result, expected):
    assert (bits(result["filter"].to_numpy()) == bits(expected[0])).all()
    assert (bits(result["oscillator"].to_numpy()) == bits(expected[1])).all()


@pytest.mark.parametrize("newest_first", [False, True], ids=["oldest first", "newest first"])
@pytest.mark.parametrize("layout", ["Date column", "dates= names it", "date index",
                                    "each group sorted by symbol"])
def test_each_group_is_computed_oldest_first_in_its_rows(layout, newest_first):
    frame = long_bars(newest_first)
    options = {}
    if layout == "dates= names it":
        frame = frame.rename(columns={"Date": "Session"})
        options["dates"] = "Session"
    if layout == "each group sorted by symbol":  # the whole index is no date order
        frame = frame.sort_values(["Symbol", "Date"], ascending=[True, not newest_first],
                                  kind="stable").reset_index(drop=True)
    expected = truth(frame, dates=options.get("dates", "Date"))
    if layout == "date index":
        frame = frame.set_index("Date")
    result = tavrel.indicators(frame, by="Symbol", **options)
    assert_truth(result, expected)
    assert result.index.equals(frame.index)


# Numbers named by dates=, each kind as it compares: negative floats (whose
# bits fall as they rise), and unsigned ones on both sides of 2**63.
NUMBERED_DAYS = {
    "float64": lambda day: day * 0.5 - 100.25,
    "float32": lambda day: (day * 0.5 - 100.25).astype(np.float32),
    "int32": lambda day: (day - 1000).astype(np.int32),
    "uint64": lambda day: day.astype(np.uint64) + np.uint64(2**63 - 20),
}


@pytest.mark.parametrize("newest_first", [False, True], ids=["oldest first", "newest first"])
@pytest.mark.parametrize("kind", list(NUMBERED_DAYS))
def test_numbers_named_by_dates_order_each_group(kind, newest_first):
    frame = long_bars(newest_first)
    day = (frame["Date"] - frame["Date"].min()).dt.days.to_numpy()
    numbered = frame.drop(columns="Date").assign(Step=NUMBERED_DAYS[kind](day))
    assert_truth(tavrel.indicators(numbered, by="Symbol", dates="Step"), truth(frame))
    with pytest.raises(ValueError, match=r"column 'Step' of group 'BBB' has .* out of time order"):
        tavrel.indicators(swapped(numbered, 31, 34), by="Symbol", dates="Step")


def test_order_file_takes_the_rows_as_they_stand():
    frame = long_bars(newest_first=True)
    result = tavrel.indicators(frame, by="Symbol", order="file")
    as_they_stand = truth(frame.assign(Row=np.arange(len(frame))), dates="Row")
    assert_truth(result, as_they_stand)


def test_a_series_or_wide_frame_newest_first_is_computed_oldest_first():
    frame = long_bars(newest_first=False).pivot(index="Date", columns="Symbol", values="Close")
    backwards = frame.iloc[::-1]
    for routine in (tavrel.filter, tavrel.oscillator):
        wide = routine(backwards)
        assert wide.index.equals(backwards.index)
        one = routine(backwards["BBB"])
        for name in frame.columns:
            expected = routine(np.ascontiguousarray(frame[name].to_numpy(), dtype=np.float32))
            assert (bits(wide[name].to_numpy()[::-1]) == bits(expected)).all(), name
        assert (bits(one.to_numpy()[::-1]) == bits(routine(
            np.ascontiguousarray(frame["BBB"].to_numpy(), dtype=np.float32)))).all()
        as_given = routine(backwards["BBB"], order="file")
        assert (bits(as_given.to_numpy()) == bits(routine(backwards["BBB"].to_numpy()))).all()


def swapped(frame, first, second):
    order = np.arange(len(frame))
    order[[first, second]] = order[[second, first]]
    return frame.iloc[order].reset_index(drop=True)


def one_after_another(frame):
    """A symbol delisted, then one listed after it: no pair of rows across
    the two is out of order, only pairs inside a group can be."""
    return pd.DataFrame({"Date": DAYS, "Symbol": ["AAA"] * 20 + ["BBB"] * 20,
                         "Close": np.linspace(100.0, 140.0, 40)})


UNORDERED = [
    ("a group's last two swapped", lambda f: swapped(one_after_another(f), 18, 19),
     r"group 'AAA' has 2024-01-25.* after"),
    ("a group's first two swapped", lambda f: swapped(one_after_another(f), 20, 21),
     r"group 'BBB' has 2024-01-31.* after 2024-01-29"),
    ("two rows swapped", lambda f: swapped(f, 31, 34), r"group 'BBB' has 2024-01-1\d.* after"),
    ("a date twice", lambda f: f.drop(index=[34]).assign(
        Date=lambda g: g["Date"].where(g.index != 37, g["Date"][31])),
     r"group 'BBB' repeats the date 2024-01-1\d.*label 37"),
    ("shuffled", lambda f: f.sample(frac=1.0, random_state=2), r"out of time order"),
]


@pytest.mark.parametrize("make, message", [case[1:] for case in UNORDERED],
                         ids=[case[0] for case in UNORDERED])
def test_rows_out_of_time_order_are_an_error_naming_the_group_and_row(make, message):
    frame = make(long_bars(newest_first=False))
    with pytest.raises(ValueError, match=message + r".*order='file'"):
        tavrel.indicators(frame, by="Symbol")
    tavrel.indicators(frame, by="Symbol", order="file")


@pytest.mark.parametrize("make, message", [
    (lambda s: s.iloc[[0, 2, 1] + list(range(3, 40))], r"has 2024-01-02.* after 2024-01-03"),
    (lambda s: s.set_axis(s.index[[0, 1, 1] + list(range(3, 40))]), r"repeats the date"),
], ids=["two swapped", "a date twice"])
def test_a_date_index_out_of_order_is_an_error(make, message):
    prices = make(pd.Series(np.linspace(100.0, 140.0, 40), index=DAYS))
    with pytest.raises(ValueError, match=r"index " + message + r".*order='file'"):
        tavrel.filter(prices)
    with pytest.raises(ValueError, match=message):
        tavrel.filter(prices.to_frame())
    tavrel.filter(prices, order="file")


def test_dates_that_are_no_dates_need_parsing_or_order_file():
    frame = long_bars(newest_first=False).assign(Date=lambda f: f["Date"].dt.strftime("%d.%m."))
    with pytest.raises(TypeError, match=r"column 'Date' holds object, not dates.*to_datetime"):
        tavrel.indicators(frame, by="Symbol")
    with pytest.raises(KeyError, match="dates names no column"):
        tavrel.indicators(frame, by="Symbol", dates="When")
    tavrel.indicators(frame, by="Symbol", order="file")


@pytest.fixture(scope="module")
def dd():
    return pytest.importorskip("dask.dataframe")


@pytest.mark.parametrize("by, options", [(None, {}), ("Symbol", {}),
                                         ("Symbol", {"keep_partitions": True})],
                         ids=["no by", "one shuffle", "there and back"])
def test_dask_computes_newest_first_oldest_first(dd, by, options):
    frame = long_bars(newest_first=True)
    if by is None:
        frame = frame[frame["Symbol"] == "BBB"].reset_index(drop=True)
    source = dd.from_pandas(frame.assign(Row=np.arange(len(frame))), npartitions=3, sort=False)
    result = tavrel.indicators(source, by=by, **options).compute()
    result = result.sort_values("Row").reset_index(drop=True)
    assert_truth(result, truth(frame, by=by))


def test_dask_set_index_groups_are_taken_in_their_dates_order(dd):
    frame = long_bars(newest_first=False)
    source = dd.from_pandas(frame, npartitions=3, sort=False).set_index("Symbol")
    with pytest.raises(ValueError, match="set_index.*dates=.*order='file'"):
        tavrel.indicators(source.drop(columns="Date").rename(columns={}), by="Symbol")
    result = tavrel.indicators(source, by="Symbol").compute().reset_index()
    expected = tavrel.indicators(frame, by="Symbol")
    merged = result.merge(expected, on=["Symbol", "Date"], suffixes=("", "_expected"))
    assert len(merged) == len(frame)
    assert (bits(merged["filter"].to_numpy()) == bits(merged["filter_expected"].to_numpy())).all()
