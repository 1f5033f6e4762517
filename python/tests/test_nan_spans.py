"""NaN at the edges: each series is computed over its span, from its first
number to its last; a NaN inside it is an error naming it, unless asked to
be carried on as the library does."""
import numpy as np
import pandas as pd
import pytest

import tavrel
from conftest import bits

NAN = np.nan


def ramp(length=40):
    return 100.0 + np.arange(length, dtype=np.float64) * 0.5


EDGES = [
    ("listed late", slice(10, None)),
    ("delisted early", slice(None, 30)),
    ("both", slice(3, 33)),
    ("no numbers", slice(0, 0)),
    ("four numbers", slice(20, 24)),
    ("five numbers", slice(20, 25)),
]


@pytest.mark.parametrize("span", [case[1] for case in EDGES], ids=[case[0] for case in EDGES])
@pytest.mark.parametrize("routine", [tavrel.filter, tavrel.oscillator])
def test_a_series_is_computed_over_its_span_of_numbers(raw, routine, span):
    prices = np.full(40, NAN)
    prices[span] = ramp()[span]
    numbers = np.flatnonzero(~np.isnan(prices))
    expected = np.full(40, NAN, dtype=np.float32)
    if numbers.size:
        start, stop = numbers[0], numbers[-1] + 1
        expected[start:stop] = routine(prices[start:stop])
    result = routine(prices)
    assert (bits(result) == bits(expected)).all()
    assert np.isnan(result[:numbers[0] + 4 if numbers.size else 40]).all()


def test_a_late_listing_in_a_wide_panel_keeps_its_values():
    panel = pd.DataFrame({"early": ramp(), "late": ramp()})
    panel.iloc[:10, 1] = NAN
    result = tavrel.filter(panel)
    assert result["late"].notna().sum() == 40 - 10 - 4
    assert (bits(result["late"].to_numpy()[10:]) == bits(tavrel.filter(ramp()[10:]))).all()


INTERIOR = [
    ("array", lambda p: p, 0, r"prices\[20\] is NaN inside the series"),
    ("Series", lambda p: pd.Series(p, index=pd.date_range("2024-01-01", periods=40)), 0,
     r"prices\[20\] \(label Timestamp\('2024-01-21"),
    ("Int64 NA", lambda p: pd.Series(pd.array(np.where(np.isnan(p), None, p.round()),
                                              dtype="Int64"), index=list(range(100, 140))), 0,
     r"prices\[20\] \(label 120\)"),
    ("masked array", lambda p: np.ma.masked_array(np.nan_to_num(p), mask=np.isnan(p)), 0,
     r"prices\[20\] is NaN"),
    ("2-D, columns", lambda p: np.column_stack([ramp(), p]), 0, r"prices\[20, 1\] is NaN"),
    ("2-D, rows", lambda p: np.vstack([ramp(), p]), 1, r"prices\[1, 20\] is NaN"),
    ("DataFrame", lambda p: pd.DataFrame({"A": ramp(), "B": p}), 0,
     r"prices\[20, 1\] \(row 20, column 'B'\) is NaN"),
]


@pytest.mark.parametrize("make, axis, message", [case[1:] for case in INTERIOR],
                         ids=[case[0] for case in INTERIOR])
def test_a_nan_inside_the_span_is_an_error_naming_it(make, axis, message):
    prices = ramp()
    prices[[0, 20, 39]] = NAN
    with pytest.raises(ValueError, match=message + r".*nan_policy='omit'.*"
                                                   r"nan_policy='propagate'") as raised:
        tavrel.oscillator(make(prices), axis=axis)
    assert "dropna" not in str(raised.value)  # on a panel it drops whole dates


def test_nan_policy_propagate_carries_the_nan_on_as_the_library_does(raw):
    prices = ramp()
    prices[[0, 20]] = NAN
    result = tavrel.filter(prices, nan_policy="propagate")
    expected = np.full(40, NAN, dtype=np.float32)
    expected[1:] = raw.filter(prices[1:].astype(np.float32), 10)
    assert (bits(result) == bits(expected)).all()
    assert np.isnan(result[20:]).all()


def test_a_nan_inside_any_column_fails_the_call_before_anything_is_written():
    prices = ramp()
    out = np.full(40, 7.0, dtype=np.float32)
    prices[20] = NAN
    with pytest.raises(ValueError, match=r"prices\[20\]"):
        tavrel.filter(prices, out=out)
    assert (out == 7.0).all()


@pytest.mark.parametrize("routine", [tavrel.filter, tavrel.oscillator])
def test_infinities_that_end_the_line_in_nan_are_no_nan_of_the_input(raw, routine):
    prices = np.full(40, 100.0)
    prices[10:13], prices[20:23] = np.inf, -np.inf  # inf - inf in the recursion
    result = routine(prices)
    assert np.isnan(result[-1])
    assert (bits(result) == bits(routine(prices, nan_policy="propagate"))).all()
    prices[30] = NAN
    for values in (prices, np.column_stack([np.full(40, 1.0), prices])):
        with pytest.raises(ValueError, match=r"prices\[30"):
            routine(values)


def test_a_nan_inside_a_groups_span_names_the_row_and_the_group():
    bars = pd.DataFrame({"Symbol": ["A", "B"] * 20, "Close": np.r_[ramp(), NAN][1:]},
                        index=[f"day {number}" for number in range(40)])
    bars.loc["day 21", "Close"] = NAN
    with pytest.raises(ValueError, match=r"Close\[21\] \(label 'day 21'\), row 10 of group 'B'"):
        tavrel.indicators(bars, by="Symbol")
    by_two = bars.assign(Venue="X")
    with pytest.raises(ValueError, match=r"row 10 of group \('B', 'X'\)"):
        tavrel.indicators(by_two, by=["Symbol", "Venue"])
    result = tavrel.indicators(bars, by="Symbol", nan_policy="propagate")
    assert result["filter"].iloc[0::2].notna().sum() == 16  # A: its last NaN is outside its span
