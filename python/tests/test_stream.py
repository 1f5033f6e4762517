"""tavrel.Stream and tavrel.StreamPanel against the library's batch: every
value written one price at a time, in batches of random sizes, across
pickles taken at random points, is the batch's value at that index, bit for
bit; a panel is one Stream per series."""
import pickle

import numpy as np
import pytest

import tavrel
from conftest import bits
from test_golden import read_cases


def same(a, b):
    a, b = np.asarray(a, dtype=np.float32), np.asarray(b, dtype=np.float32)
    return np.array_equal(bits(a), bits(b)) or np.array_equal(np.isnan(a), np.isnan(b)) and \
        np.array_equal(bits(a)[~np.isnan(a)], bits(b)[~np.isnan(b)])


def random_series(rng, kind, length):
    return np.ascontiguousarray(_random_values(rng, kind, length), dtype=np.float32)


def _random_values(rng, kind, length):
    walk = (1000 + np.cumsum(rng.integers(-1000, 1001, length) / 100)).astype(np.float32)
    if kind == "walk":
        return walk
    if kind == "constant":
        return np.full(length, 100, dtype=np.float32)
    if kind == "ties":  # small integers and zeros of both signs
        return np.where(rng.integers(0, 2, length) == 0, np.float32(-0.0),
                        rng.integers(-2, 3, length).astype(np.float32) * rng.integers(0, 2, length))
    if kind == "spikes":
        spikes = np.array([np.inf, -np.inf, 3.4e38, -3.4e38, 1e10, -1e10], dtype=np.float32)
        return np.where(rng.integers(0, 7, length) == 0, spikes[rng.integers(0, 6, length)], walk)
    if kind == "subnormals":
        words = rng.integers(0, 2**32, length, dtype=np.uint64).astype(np.uint32)
        return (words & np.uint32(0x807FFFFF)).view(np.float32)
    raise AssertionError(kind)


def cases():
    rng = np.random.default_rng(2027)
    periods = [4, 10, 48, 2**31 - 1]
    hp_periods = [3, 4, 48, 2**31 - 1]
    found = []
    for k in range(60):
        kind = ["walk", "constant", "ties", "spikes", "subnormals"][k % 5]
        period = periods[k % 4] if k % 3 else int(rng.integers(4, 200))
        hp_period = hp_periods[(k // 4) % 4] if k % 2 else int(rng.integers(3, 200))
        found.append((f"{kind} #{k}", random_series(rng, kind, int(rng.integers(0, 160))), period,
                      hp_period))
    series, _ = read_cases()
    for name, values in series.items():
        if not np.isnan(values).any():
            found.append((f"golden {name}", values, 10, 48))
    return found


CASES = cases()


@pytest.mark.parametrize("name, prices, period, hp_period", CASES, ids=[c[0] for c in CASES])
def test_every_update_is_the_batch_value_at_its_index(raw, name, prices, period, hp_period):
    expected_filter = raw.filter(prices, period)
    expected_oscillator = raw.oscillator(prices, period, hp_period)
    rng = np.random.default_rng(len(prices) * 7919 + period % 1000)
    stream = tavrel.Stream(period, hp_period)
    filters, oscillators = [], []
    i = 0
    while i < len(prices):
        how = rng.integers(0, 4)
        if how == 0:  # continue from a pickled copy
            stream = pickle.loads(pickle.dumps(stream))
        if how == 1:  # a batch of random size, to catch up
            count = int(rng.integers(0, 12))
            f, o = stream.update_many(prices[i:i + count])
            assert f.dtype == np.float32 and o.dtype == np.float32
            filters.extend(f)
            oscillators.extend(o)
            i += len(f)
            continue
        f, o = stream.update(float(prices[i]))
        filters.append(f)
        oscillators.append(o)
        i += 1
    filters = np.array(filters, dtype=np.float32)
    oscillators = np.array(oscillators, dtype=np.float32)
    assert np.isnan(filters[:4]).all() and np.isnan(oscillators[:4]).all()
    assert same(filters[4:], expected_filter[4:]), name
    assert same(oscillators[4:], expected_oscillator[4:]), name


def test_a_panel_is_one_stream_per_series_with_halted_symbols_skipped():
    rng = np.random.default_rng(5)
    n_series, bars = 37, 60
    prices = (100 + np.cumsum(rng.normal(size=(bars, n_series)), axis=0)).astype(np.float32)
    prices[rng.random((bars, n_series)) < 0.1] = np.nan  # halted
    panel = tavrel.StreamPanel(n_series, period=12, hp_period=30, nan_policy="omit")
    streams = [tavrel.Stream(12, 30, nan_policy="omit") for _ in range(n_series)]
    for bar in range(bars):
        if bar == bars // 2:
            panel = pickle.loads(pickle.dumps(panel))
        filters, oscillators = panel.update(prices[bar])
        for k, stream in enumerate(streams):
            f, o = stream.update(float(prices[bar, k]))
            assert same([filters[k], oscillators[k]], [f, o]), (bar, k)
        assert np.isnan(filters[np.isnan(prices[bar])]).all()


@pytest.mark.parametrize("nan_policy", ["omit", "propagate"])
@pytest.mark.parametrize("period, hp_period", [(10, 48), (4, 3), (2**31 - 1, 4), (37, 2**31 - 1)])
def test_a_panel_of_every_kind_of_series_is_one_stream_per_series(nan_policy, period, hp_period):
    # Walks, constants, ties with both zeros, spikes, subnormals and the golden
    # inputs side by side, 4 to a vector and a few more; one series NaN at
    # some bars.
    bars = 70
    columns = [np.resize(c[1], bars) for c in CASES if len(c[1])][:39]
    prices = np.ascontiguousarray(np.stack(columns, axis=1), dtype=np.float32)
    prices[[5, 6, 30, 31, 32, 33, 34, 50], 7] = np.nan
    n_series = prices.shape[1]
    rng = np.random.default_rng(period % 977 + hp_period % 89)
    panel = tavrel.StreamPanel(n_series, period, hp_period, nan_policy=nan_policy)
    streams = [tavrel.Stream(period, hp_period, nan_policy=nan_policy) for _ in range(n_series)]
    for bar in range(bars):
        if rng.integers(0, 9) == 0:
            panel = pickle.loads(pickle.dumps(panel))
        filters, oscillators = panel.update(prices[bar])
        expected = np.array([stream.update(float(prices[bar, k])) for k, stream in enumerate(streams)],
                            dtype=np.float32)
        assert same(filters, expected[:, 0]), (bar, np.flatnonzero(bits(filters) != bits(expected[:, 0])))
        assert same(oscillators, expected[:, 1]), (
            bar, np.flatnonzero(bits(oscillators) != bits(expected[:, 1])))


def test_a_nan_price_is_an_error_naming_the_policy_and_changes_nothing():
    stream = tavrel.Stream()
    panel = tavrel.StreamPanel(3)
    for price in [1.0, 2.0, 3.0, 4.0]:
        stream.update(price)
        panel.update([price, price, price])
    before = pickle.dumps((stream, panel))
    with pytest.raises(ValueError, match="nan_policy='omit'"):
        stream.update(float("nan"))
    with pytest.raises(ValueError, match=r"prices\[1\].*nan_policy"):
        stream.update_many([5.0, float("nan")])
    with pytest.raises(ValueError, match="series 2.*nan_policy"):
        panel.update([5.0, 5.0, float("nan")])
    assert pickle.dumps((stream, panel)) == before
