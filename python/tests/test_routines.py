"""filter and oscillator against the library called directly, and every rule
of what they take and give back."""
import threading
import time
from fractions import Fraction

import numpy as np
import pandas as pd
import pytest

import tavrel
from tavrel._series import as_singles
from conftest import bits

PERIODS = [(4, 3), (4, 4), (5, 30), (10, 48), (48, 10), (1000, 3), (2**31 - 1, 2**31 - 1)]


def generated_series(seed, length):
    """Random walks with the awkward values the library has rules for."""
    random = np.random.default_rng(seed)
    walk = 1000.0 + np.cumsum(random.normal(0.0, 5.0, length))
    if length == 0:
        return walk
    spots = random.integers(0, length, size=max(1, length // 50))
    kinds = random.integers(0, 6, size=spots.size)
    awkward = np.array([np.nan, np.inf, -np.inf, 3.4e38, -3.4e38, 0.0])
    walk[spots] = awkward[kinds]
    if seed % 3 == 0:
        walk = np.round(walk / 10.0) * 10.0  # many ties in a window
    return walk


def over_span(raw_routine, singles, *periods):
    """The library over the span from the first to the last number, NaN
    around it and in the span's first four entries."""
    result = np.full(len(singles), np.nan, dtype=np.float32)
    numbers = np.flatnonzero(~np.isnan(singles))
    if numbers.size:
        start, stop = numbers[0], numbers[-1] + 1
        result[start:stop] = raw_routine(np.ascontiguousarray(singles[start:stop]), *periods)
    return result


@pytest.mark.parametrize("seed, length", [(seed, length) for seed in range(6)
                                          for length in (0, 3, 4, 5, 6, 9, 257, 5000)])
def test_generated_series_match_the_library_over_their_span(raw, seed, length):
    prices = generated_series(seed, length)
    singles = prices.astype(np.float32)
    for period, hp_period in PERIODS:
        assert (bits(tavrel.filter(prices, period, nan_policy="propagate"))
                == bits(over_span(raw.filter, singles, period))).all()
        assert (bits(tavrel.oscillator(prices, period, hp_period, nan_policy="propagate"))
                == bits(over_span(raw.oscillator, singles, period, hp_period))).all()


def test_defaults_are_the_tools(raw):
    singles = generated_series(1, 300).astype(np.float32)
    assert (bits(tavrel.filter(singles, nan_policy="propagate"))
            == bits(over_span(raw.filter, singles, 10))).all()
    assert (bits(tavrel.oscillator(singles, nan_policy="propagate"))
            == bits(over_span(raw.oscillator, singles, 10, 48))).all()


@np.errstate(over="ignore")
def nearest_single(value):
    """The single nearest to value, ties to the even significand, from exact
    rational arithmetic: a model of the rounding apart from numpy's casts."""
    def exactly(single):  # the step after the largest single is 2**128
        return Fraction(2**128) if np.isinf(single) else Fraction(float(single))

    exact = Fraction(value)
    below = np.float32(value)
    while exactly(below) > exact:
        below = np.nextafter(below, np.float32(-np.inf))
    while exactly(np.nextafter(below, np.float32(np.inf))) <= exact:
        below = np.nextafter(below, np.float32(np.inf))
    above = np.nextafter(below, np.float32(np.inf))
    low, high = exact - exactly(below), exactly(above) - exact
    if low != high:
        return below if low < high else above
    return below if below.view(np.uint32) % 2 == 0 else above


TRICKY_DOUBLES = [1 + 2**-24, 1 + 2**-24 + 2**-52, 1 + 3 * 2**-24, 1 - 2**-25, 0.1, 1e-45,
                  1e-46, -2.5e-45, 3.4028234663852886e38, 3.40282356779733e38, 1234.5678,
                  -0.0, 16777217.0, 1e30]


def test_float64_rounds_to_the_nearest_single(raw):
    expected = np.array([nearest_single(value) for value in TRICKY_DOUBLES], dtype=np.float32)
    singles, _ = as_singles(np.array(TRICKY_DOUBLES))
    assert (bits(singles) == bits(expected)).all()
    assert (bits(tavrel.filter(TRICKY_DOUBLES, 4)) == bits(raw.filter(expected, 4))).all()


def walk32(length=40):
    return generated_series(5, length).astype(np.float32)


CONVERSIONS = [
    ("float32", lambda w: w, lambda w: w),
    ("list of floats", lambda w: [float(x) for x in w], lambda w: w),
    ("tuple", lambda w: tuple(float(x) for x in w), lambda w: w),
    ("float64", lambda w: w.astype(np.float64), lambda w: w),
    ("float16", lambda w: w.astype(np.float16), lambda w: w.astype(np.float16).astype(np.float32)),
    ("long double", lambda w: w.astype(np.longdouble), lambda w: w),
    ("strided", lambda w: np.repeat(w, 2)[::2], lambda w: w),
    ("reversed view", lambda w: w[::-1].copy()[::-1], lambda w: w),
    ("big-endian float32", lambda w: w.astype(">f4"), lambda w: w),
    ("big-endian float64", lambda w: w.astype(">f8"), lambda w: w),
    ("read-only", lambda w: _read_only(w.copy()), lambda w: w),
    ("int64", lambda w: np.arange(w.size, dtype=np.int64) * 2**33 + 2**40 + 1,
     lambda w: (np.arange(w.size, dtype=np.int64) * 2**33 + 2**40 + 1).astype(np.float32)),
    ("uint64", lambda w: np.full(w.size, 2**64 - 1, dtype=np.uint64),
     lambda w: np.full(w.size, 2.0**64, dtype=np.float32)),
    ("int8 list", lambda w: [int(x) % 100 for x in range(w.size)],
     lambda w: np.array([x % 100 for x in range(w.size)], dtype=np.float32)),
    ("16777217 and 16777219 as ints", lambda w: [16777217, 16777219] * (w.size // 2),
     lambda w: np.array([16777216.0, 16777220.0] * (w.size // 2), dtype=np.float32)),
    ("pandas float64", lambda w: pd.Series(w.astype(np.float64)), lambda w: w),
    ("pandas Int64 with NA", lambda w: pd.Series([None, 5, 7] + list(range(w.size - 3)),
                                                 dtype="Int64"),
     lambda w: np.array([np.nan, 5, 7] + list(range(w.size - 3)), dtype=np.float32)),
    ("pandas Float64 with NA", lambda w: pd.Series(list(w[:10]) + [None] + list(w[11:]),
                                                   dtype="Float64"),
     lambda w: np.concatenate([w[:10], [np.nan], w[11:]]).astype(np.float32)),
    ("bare pandas Float64 array", lambda w: pd.array(list(w[:10]) + [None] + list(w[11:]),
                                                     dtype="Float64"),
     lambda w: np.concatenate([w[:10], [np.nan], w[11:]]).astype(np.float32)),
    ("pandas UInt8", lambda w: pd.Series(np.arange(w.size) % 200, dtype="UInt8"),
     lambda w: (np.arange(w.size) % 200).astype(np.float32)),
    ("pandas sparse", lambda w: pd.Series(pd.arrays.SparseArray(w.astype(np.float64))),
     lambda w: w),
]


def _read_only(array):
    array.setflags(write=False)
    return array


@pytest.mark.parametrize("make_input, make_expected",
                         [case[1:] for case in CONVERSIONS], ids=[case[0] for case in CONVERSIONS])
def test_conversions_match_their_float32_equivalent(raw, make_input, make_expected):
    walk = walk32()
    expected = np.ascontiguousarray(make_expected(walk), dtype=np.float32)
    result = tavrel.filter(make_input(walk), 10, nan_policy="propagate")
    assert np.asarray(result).dtype == np.float32
    assert (bits(result) == bits(over_span(raw.filter, expected, 10))).all()
    oscillation = tavrel.oscillator(make_input(walk), nan_policy="propagate")
    assert (bits(oscillation) == bits(over_span(raw.oscillator, expected, 10, 48))).all()


def test_float32_input_is_used_without_a_copy():
    walk = walk32()
    assert as_singles(walk)[0] is walk
    series = pd.Series(walk)
    assert np.shares_memory(as_singles(series)[0], walk)


@pytest.mark.parametrize("value", [3.4028235677973366e38, 1e39, -1e300, np.finfo(np.longdouble).max])
def test_finite_values_beyond_a_single_are_refused_by_index(value):
    prices = np.array([1.0, 2.0, np.inf, np.nan, value, 3.0], dtype=np.result_type(value, 1.0))
    with pytest.raises(ValueError, match=r"prices\[4\].*too large for a single"):
        tavrel.filter(prices)
    with pytest.raises(ValueError, match=r"prices\[4\] \(label 'e'\)"):
        tavrel.oscillator(pd.Series(prices, index=list("abcdef")))


@pytest.mark.parametrize("index", [
    pd.date_range("2024-01-01", periods=12, freq="B"),
    pd.Index([5, 3, 9, 1, 0, 2, 7, 8, 11, 4, 6, 10]),
    pd.Index([1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4]),
    pd.Index(list("lkjihgfedcba")),
], ids=["dates", "unsorted", "duplicates", "strings"])
def test_a_series_keeps_its_index_and_takes_the_routines_name(raw, index):
    prices = pd.Series(walk32(12).astype(np.float64), index=index, name="Close")
    for routine, name, expected in [
            (tavrel.filter, "filter", raw.filter(walk32(12), 10)),
            (tavrel.oscillator, "oscillator", raw.oscillator(walk32(12), 10, 48))]:
        result = routine(prices)
        assert isinstance(result, pd.Series)
        assert result.name == name and result.dtype == np.float32
        assert result.index.equals(index)
        assert (bits(result.to_numpy()) == bits(expected)).all()


@pytest.mark.parametrize("routine", [tavrel.filter, tavrel.oscillator])
def test_out_receives_entries_from_4_and_keeps_0_to_3(routine):
    prices = walk32(30)
    out = np.arange(30, dtype=np.float32) - 777.25
    returned = routine(pd.Series(prices), out=out)
    assert returned is out
    assert (out[:4] == np.arange(4, dtype=np.float32) - 777.25).all()
    assert (bits(out[4:]) == bits(routine(prices)[4:])).all()


@pytest.mark.parametrize("routine", [tavrel.filter, tavrel.oscillator])
@pytest.mark.parametrize("overlap", ["the input itself", "a view of it"])
def test_out_overlapping_the_input_gives_the_values_of_separate_arrays(routine, overlap):
    prices = walk32(30) + 100.0
    expected = routine(prices.copy())
    source = prices.copy()
    out = source if overlap == "the input itself" else source.view(np.float32)[:]
    assert routine(source, out=out) is out
    assert (out[:4] == prices[:4]).all()
    assert (bits(out[4:]) == bits(expected[4:])).all()


@pytest.mark.parametrize("length", [0, 1, 4])
def test_four_samples_or_fewer_give_all_nan(length):
    assert tavrel.filter(np.ones(length)).shape == (length,)
    assert np.isnan(tavrel.oscillator([1.0] * length)).all()
    out = np.full(length, 5.0, dtype=np.float32)
    assert (tavrel.filter(np.ones(length), out=out) == 5.0).all()


class Strange:
    pass


TYPE_ERRORS = [
    ("strings", lambda: tavrel.filter(["1.0", "2.0", "3.0", "4.0", "5.0"]), "strings"),
    ("objects", lambda: tavrel.filter([1.0, None, 3.0, 4.0, 5.0]),
     r"objects \(object\): \.astype\(float\)"),
    ("datetimes", lambda: tavrel.filter(pd.date_range("2024-01-01", periods=6)), "datetimes"),
    ("datetime64 array", lambda: tavrel.filter(np.arange(6).astype("M8[D]")), "datetimes"),
    ("complex", lambda: tavrel.filter(np.ones(6, dtype=complex)), "complex"),
    ("bool", lambda: tavrel.filter(np.ones(6, dtype=bool)), "booleans"),
    ("nullable boolean", lambda: tavrel.filter(pd.Series([True] * 6, dtype="boolean")),
     "real numbers"),
    ("string Series", lambda: tavrel.filter(pd.Series(list("abcdef"))),
     r"strings \(object\): pandas.to_numeric"),
    ("string dtype", lambda: tavrel.filter(pd.Series(list("abcdef"), dtype="string")),
     r"strings \(string\)"),
    ("categorical", lambda: tavrel.filter(pd.Series([1.0] * 6, dtype="category")),
     r"categories \(category\): if they hold numbers, .astype\(float\)"),
    ("a custom object", lambda: tavrel.filter(Strange()), r"objects \(object\)"),
    ("DataFrame of strings", lambda: tavrel.filter(pd.DataFrame({"Close": [1.0] * 6,
                                                                 "Name": list("abcdef")})),
     r"column 'Name' must be real numbers, not strings"),
    ("float period", lambda: tavrel.filter([1.0] * 6, 10.0), "period must be a whole number"),
    ("string period", lambda: tavrel.filter([1.0] * 6, "10"), "period must be a whole number"),
    ("bool period", lambda: tavrel.filter([1.0] * 6, True), "period must be a whole number"),
    ("None hp_period", lambda: tavrel.oscillator([1.0] * 6, 10, None),
     "hp_period must be a whole number"),
    ("out a list", lambda: tavrel.filter([1.0] * 6, out=[0.0] * 6), "out must be a numpy array"),
]

VALUE_ERRORS = [
    ("3-D", lambda: tavrel.filter(np.ones((3, 6, 2))), r"one series \(1-D\) or a panel"),
    ("scalar", lambda: tavrel.filter(5.0), r"one series \(1-D\)"),
    ("period 0", lambda: tavrel.filter([1.0] * 6, 0), "period must be at least 4, not 0"),
    ("period 3", lambda: tavrel.filter([1.0] * 6, 3),
     r"period must be at least 4, not 3: below 4 the recursions' coefficients leave \(0, 1\] "
     "and nothing is smoothed"),
    ("period -10", lambda: tavrel.filter([1.0] * 6, -10), "at least 4, not -10"),
    ("period 2**31", lambda: tavrel.filter([1.0] * 6, 2**31), "at most 2147483647, not 2147483648"),
    ("hp_period 2", lambda: tavrel.oscillator([1.0] * 6, 10, np.int64(2)),
     "hp_period must be at least 3, not 2: below 3"),
    ("nan_policy", lambda: tavrel.filter([1.0] * 6, nan_policy="skip"),
     "nan_policy must be 'raise', 'propagate' or 'omit', not 'skip'"),
    ("axis", lambda: tavrel.filter(np.ones((6, 2)), axis=2), "axis must be 0"),
    ("out for a panel", lambda: tavrel.filter(np.ones((6, 2)), out=np.zeros(6, np.float32)),
     "out takes one series"),
    ("2**31 samples", lambda: tavrel.filter(np.broadcast_to(np.float32(1), (2**31,))),
     "at most 2147483647 samples"),
    ("out too short", lambda: tavrel.filter([1.0] * 6, out=np.zeros(5, np.float32)),
     "input's length 6"),
    ("out 2-D", lambda: tavrel.filter([1.0] * 6, out=np.zeros((1, 6), np.float32)),
     "one-dimensional"),
    ("out float64", lambda: tavrel.filter([1.0] * 6, out=np.zeros(6)), "float32"),
    ("out big-endian", lambda: tavrel.filter([1.0] * 6, out=np.zeros(6, ">f4")), "byte order"),
    ("out strided", lambda: tavrel.filter([1.0] * 6, out=np.zeros(12, np.float32)[::2]),
     "C-contiguous"),
    ("out read-only", lambda: tavrel.filter([1.0] * 6, out=_read_only(np.zeros(6, np.float32))),
     "read-only"),
]


@pytest.mark.parametrize("error, call, message",
                         [(TypeError,) + case[1:] for case in TYPE_ERRORS]
                         + [(ValueError,) + case[1:] for case in VALUE_ERRORS],
                         ids=[case[0] for case in TYPE_ERRORS + VALUE_ERRORS])
def test_errors_name_what_is_wrong(error, call, message):
    with pytest.raises(error, match=message):
        call()


def test_threads_give_identical_results_on_distinct_outputs():
    prices = generated_series(7, 200_000).astype(np.float32)
    expected = tavrel.oscillator(prices, nan_policy="propagate")
    outs = [np.empty_like(prices) for _ in range(8)]
    threads = [threading.Thread(target=tavrel.oscillator, args=(prices,),
                                kwargs={"out": out, "nan_policy": "propagate"})
               for out in outs]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for out in outs:
        assert (bits(out[4:]) == bits(expected[4:])).all()


def test_the_gil_is_released_during_a_call():
    """While one thread is inside the library, another runs Python code. A
    call holding the GIL would let no other Python code run in the middle
    of it, whatever the machine's load."""
    prices = np.ones(20_000_000, dtype=np.float32)
    out = np.empty_like(prices)
    call_span = []
    started = threading.Event()

    def long_call():
        started.set()
        begin = time.perf_counter()
        tavrel.oscillator(prices, out=out)
        call_span.extend((begin, time.perf_counter()))

    worker = threading.Thread(target=long_call)
    worker.start()
    started.wait()
    ticks = []
    while worker.is_alive():
        ticks.append(time.perf_counter())
    worker.join()
    begin, end = call_span
    middle = [tick for tick in ticks
              if begin + 0.25 * (end - begin) < tick < begin + 0.75 * (end - begin)]
    assert end - begin > 0.02, "the call was too short to tell"
    assert len(middle) > 100
