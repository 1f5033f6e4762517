"""Wide input: 2-D arrays and DataFrames, each column (or row) a series,
against the one-series call column by column."""
import numpy as np
import pandas as pd
import pytest

import tavrel
from conftest import bits


def walks(length=60, count=5, seed=11):
    random = np.random.default_rng(seed)
    panel = 100.0 + np.cumsum(random.normal(0.0, 1.0, (length, count)), axis=0)
    panel[:7, 1] = np.nan   # listed late
    panel[50:, 3] = np.nan  # delisted early
    return panel


def column_by_column(routine, panel, *periods):
    return np.column_stack([routine(panel[:, column], *periods)
                            for column in range(panel.shape[1])])


@pytest.mark.parametrize("routine, periods", [(tavrel.filter, (10,)),
                                              (tavrel.oscillator, (12, 30))])
@pytest.mark.parametrize("layout", ["columns float64", "columns float32 C", "columns float32 F",
                                    "rows (axis=1)", "list of lists"])
def test_a_panel_equals_its_series_one_by_one(routine, periods, layout):
    panel = walks()
    expected = column_by_column(routine, panel, *periods)
    if layout == "rows (axis=1)":
        result = routine(np.ascontiguousarray(panel.T), *periods, axis=1).T
    elif layout == "list of lists":
        result = routine(panel.tolist(), *periods)
    else:
        order = "F" if layout.endswith(" F") else "C"
        dtype = np.float64 if "float64" in layout else np.float32
        result = routine(np.asarray(panel, dtype=dtype, order=order), *periods)
    assert result.shape == panel.shape and result.dtype == np.float32
    assert (bits(result) == bits(expected)).all()


@pytest.mark.parametrize("routine", [tavrel.filter, tavrel.oscillator])
def test_a_wide_c_ordered_panel_is_computed_block_by_block(routine):
    # More columns than one gather of the batch entry takes, the last block partial.
    panel = np.ascontiguousarray(walks(length=40, count=300, seed=3), dtype=np.float32)
    assert (bits(routine(panel)) == bits(column_by_column(routine, panel))).all()
    panel[20, 281] = np.nan
    with pytest.raises(ValueError, match=r"prices\[20, 281\] is NaN"):
        routine(panel)


def test_a_dataframe_gives_a_dataframe_with_its_index_and_columns():
    panel = walks()
    index = pd.date_range("2024-01-01", periods=len(panel), freq="B", name="Date")
    frame = pd.DataFrame(panel, index=index, columns=pd.Index(list("ABCDE"), name="Symbol"))
    frame["C"] = frame["C"].round().astype("Int64")
    frame.loc[index[55:], "C"] = pd.NA
    frame["E"] = frame["E"].astype(np.float32)
    result = tavrel.oscillator(frame)
    assert isinstance(result, pd.DataFrame)
    assert result.index.equals(frame.index) and result.columns.equals(frame.columns)
    assert (result.dtypes == np.float32).all()
    for name in frame.columns:
        expected = tavrel.oscillator(frame[name])
        assert (bits(result[name].to_numpy()) == bits(expected.to_numpy())).all(), name


def test_mixed_columns_round_each_from_its_own_dtype():
    large = 2**60 + 2**36 + 1  # float64 would round it down to 2**60 + 2**36, then to 2**60
    frame = pd.DataFrame({"ints": np.full(8, large, dtype=np.int64), "floats": np.ones(8)})
    result = tavrel.filter(frame, 4)
    expected = tavrel.filter(np.full(8, 2.0**60 + 2.0**37, dtype=np.float32), 4)
    ints = np.full(8, large, dtype=np.int64)
    assert ints.astype(np.float32)[0] != ints.astype(np.float64).astype(np.float32)[0]
    assert (bits(result["ints"].to_numpy()) == bits(expected)).all()


@pytest.mark.parametrize("shape", [(0, 3), (3, 0), (4, 2), (5, 1)])
def test_small_panels(shape):
    result = tavrel.filter(np.ones(shape))
    assert result.shape == shape
    assert np.isnan(result[:4]).all() and (result[4:] != 0).all()


def test_a_single_too_large_is_named_by_row_and_column():
    panel = walks()
    panel[30, 2] = 1e39
    with pytest.raises(ValueError, match=r"prices\[30, 2\] = 1e\+39 is too large"):
        tavrel.filter(panel)
    frame = pd.DataFrame(panel, columns=list("ABCDE"))
    with pytest.raises(ValueError, match=r"prices\[30, 2\] \(row 30, column 'C'\)"):
        tavrel.filter(frame)


def test_a_panel_from_a_memmap_comes_back_as_a_plain_array(tmp_path):
    panel = np.lib.format.open_memmap(tmp_path / "panel.npy", mode="w+", dtype=np.float32,
                                      shape=(60, 5))
    panel[:] = walks()
    for result in (tavrel.filter(panel), tavrel.filter(panel, nan_policy="omit")):
        assert type(result) is np.ndarray
        assert (bits(result) == bits(column_by_column(tavrel.filter, np.asarray(panel)))).all()
