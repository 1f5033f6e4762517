"""indicators on a Dask DataFrame, as a graph of tasks for Dask's workers.

The library starts every call from zero history, so a series can only be
computed by one call over all of it. Without by, the whole column is one
series: each partition's task rounds its part of the column to singles, one
task joins them and runs both routines, and each partition's task takes back
its slice. With by, the groups are shuffled so that each lies in one
partition (rows keep their partition and row number, so each group is put
back in the frame's order), every partition's groups are computed there, and
a second shuffle by partition number brings the values home.
"""
from typing import Any, List, Tuple

import numpy as np
import pandas as pd
import dask.dataframe as dd
from dask import delayed

from ._frames import both_routines, check_columns, grouped_routines
from ._series import as_singles

_PRICE, _PART, _ROW = "__tavrel_price", "__tavrel_partition", "__tavrel_row"
_RESULTS = ["filter", "oscillator"]


def _with_results(part: pd.DataFrame, smoothed: np.ndarray, swings: np.ndarray) -> pd.DataFrame:
    result = part.copy()
    result["filter"] = smoothed
    result["oscillator"] = swings
    return result


def _result_meta(frame: Any) -> pd.DataFrame:
    empty = np.empty(0, dtype=np.float32)
    return _with_results(frame._meta, empty, empty)


def _column_singles(part: pd.DataFrame, column: Any) -> np.ndarray:
    return as_singles(part[column])[0]


def _whole_series(pieces: List[np.ndarray], period: int, hp_period: int) -> List[Tuple]:
    smoothed, swings = both_routines(np.concatenate(pieces), period, hp_period)
    bounds = np.cumsum([piece.shape[0] for piece in pieces])[:-1]
    return list(zip(np.split(smoothed, bounds), np.split(swings, bounds)))


def _one_series(frame: Any, column: Any, period: int, hp_period: int) -> List[Any]:
    parts = frame.to_delayed()
    pieces = [delayed(_column_singles, pure=True)(part, column) for part in parts]
    results = delayed(_whole_series, pure=True)(pieces, period, hp_period)
    return [delayed(_with_results, pure=True)(part, results[number][0], results[number][1])
            for number, part in enumerate(parts)]


def _numbered_rows(part: pd.DataFrame, number: int, column: Any, by: List[Any]) -> pd.DataFrame:
    rows = part[by].reset_index(drop=True)
    rows[_PRICE] = as_singles(part[column])[0]
    rows[_PART] = np.int64(number)
    rows[_ROW] = np.arange(len(part), dtype=np.int64)
    return rows


def _groups_of_partition(rows: pd.DataFrame, by: List[Any], period: int,
                         hp_period: int) -> pd.DataFrame:
    rows = rows.sort_values([_PART, _ROW], kind="stable").reset_index(drop=True)
    smoothed, swings = grouped_routines(rows, rows[_PRICE].to_numpy(), by, period, hp_period)
    return pd.DataFrame({_PART: rows[_PART].to_numpy(), _ROW: rows[_ROW].to_numpy(),
                         "filter": smoothed, "oscillator": swings})


def _placed_home(part: pd.DataFrame, computed: pd.DataFrame) -> pd.DataFrame:
    smoothed = np.full(len(part), np.nan, dtype=np.float32)
    swings = np.full(len(part), np.nan, dtype=np.float32)
    rows = computed[_ROW].to_numpy()
    smoothed[rows] = computed["filter"].to_numpy()
    swings[rows] = computed["oscillator"].to_numpy()
    return _with_results(part, smoothed, swings)


def _per_group(frame: Any, column: Any, by: List[Any], period: int, hp_period: int) -> List[Any]:
    parts = frame.to_delayed()
    count = len(parts)
    rows_meta = _numbered_rows(frame._meta, 0, column, by)
    rows = dd.from_delayed([delayed(_numbered_rows, pure=True)(part, number, column, by)
                            for number, part in enumerate(parts)], meta=rows_meta,
                           verify_meta=False)
    computed_meta = _groups_of_partition(rows_meta, by, period, hp_period)
    computed = rows.shuffle(on=by, npartitions=count).map_partitions(
        _groups_of_partition, by, period, hp_period, meta=computed_meta)
    # Partition n of the result holds exactly the rows of partition n.
    home = computed.set_index(_PART, divisions=list(range(count)) + [count - 1])
    return [delayed(_placed_home, pure=True)(part, values)
            for part, values in zip(parts, home.to_delayed())]


def dask_indicators(frame: Any, column: Any, period: int, hp_period: int, by: List[Any]) -> Any:
    check_columns(frame.columns, column, by)
    as_singles(frame._meta[column])  # the dtype's errors now, not at compute time
    if by:
        parts = _per_group(frame, column, by, period, hp_period)
    else:
        parts = _one_series(frame, column, period, hp_period)
    divisions = frame.divisions if frame.known_divisions else None
    return dd.from_delayed(parts, meta=_result_meta(frame), divisions=divisions,
                           verify_meta=False)
