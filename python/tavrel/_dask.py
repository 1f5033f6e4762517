"""indicators on a Dask DataFrame, as a graph of tasks for Dask's workers.

The library starts every call from zero history, so a series can only be
computed by one call over all of it.

- Without by, the whole column is one series: each partition's task rounds
  its part of the column to singles, one task joins them and runs both
  routines, and each partition's task takes back its slice.
- With by, and each group already in one partition (by is the index and its
  divisions are known, or the caller says so), every partition computes its
  groups where it is: no shuffle.
- Otherwise the rows are shuffled once so that each group lies in one
  partition; they carry their partition and row number, so each group is
  taken in the frame's order. The result stays in that layout.
- Asked to keep the rows' partitions, only the keys and prices are shuffled,
  and a second shuffle by partition number brings the values home.
"""
from __future__ import annotations

from typing import TYPE_CHECKING, Any, Dict, List, Optional, Tuple

import numpy as np

if TYPE_CHECKING:
    from numpy.typing import NDArray
import pandas as pd  # type: ignore[import]
from dask.dataframe.io.io import from_delayed
from dask.delayed import delayed

from ._batch import run_series
from ._frames import (check_columns, frame_indicators, grouped_routines, index_names,
                      with_results)
from ._series import as_singles

_PRICE, _PART, _ROW = "__tavrel_price", "__tavrel_partition", "__tavrel_row"
_KEY = "__tavrel_key{}"


def _result_meta(meta: pd.DataFrame, warn: bool = False) -> pd.DataFrame:
    empty = np.empty(0, dtype=np.float32)
    return with_results(meta, empty, empty, warn)


def _column_singles(part: pd.DataFrame, column: Any) -> NDArray[Any]:
    return as_singles(part[column])[0]


def _whole_series(pieces: List[NDArray[Any]], column: Any, period: int, hp_period: int,
                  carry_nan: bool, mask_rows: int) -> List[Tuple[NDArray[Any], NDArray[Any]]]:
    singles = np.ascontiguousarray(np.concatenate(pieces))
    smoothed, swings = np.empty_like(singles), np.empty_like(singles)
    run_series(singles, np.zeros(1, dtype=np.int64), np.array([singles.shape[0]], np.int64),
               period, hp_period, smoothed, swings, carry_nan=carry_nan, mask_rows=mask_rows,
               nan_error=lambda _, row: f"{column}[{row}] (counting the rows of all partitions)")
    bounds = np.cumsum([piece.shape[0] for piece in pieces])[:-1]
    return list(zip(np.split(smoothed, bounds), np.split(swings, bounds)))


def _placed(part: pd.DataFrame, values: Tuple[NDArray[Any], NDArray[Any]]) -> pd.DataFrame:
    return with_results(part, values[0], values[1], warn=False)


def _one_series(frame: Any, column: Any, period: int, hp_period: int, carry_nan: bool,
                mask_rows: int) -> Any:
    parts = frame.to_delayed()
    pieces = [delayed(_column_singles, pure=True)(part, column) for part in parts]
    results = delayed(_whole_series, pure=True, nout=len(parts))(
        pieces, column, period, hp_period, carry_nan, mask_rows)
    placed = [delayed(_placed, pure=True)(part, results[number])
              for number, part in enumerate(parts)]
    divisions = frame.divisions if frame.known_divisions else None
    return from_delayed(placed, meta=_result_meta(frame._meta), divisions=divisions,
                           verify_meta=False)


def _groups_within_partitions(frame: Any, by: List[Any]) -> bool:
    return len(by) == 1 and by[0] == frame.index.name and by[0] not in frame.columns \
        and bool(frame.known_divisions)


def _shuffle_keys(frame: Any, by: List[Any]) -> List[Any]:
    return [name if name in frame.columns else _KEY.format(place)
            for place, name in enumerate(by)]


def _numbered(part: pd.DataFrame, by: List[Any],
              partition_info: Optional[Dict[str, Any]] = None) -> pd.DataFrame:
    """The partition's rows with their partition and row number, and the
    index as a column where by names it (a shuffle takes only columns)."""
    number = 0 if partition_info is None else int(partition_info["number"])
    extra: Dict[str, Any] = {_PART: np.int64(number),
                             _ROW: np.arange(len(part), dtype=np.int64)}
    for place, name in enumerate(by):
        if name not in part.columns:
            extra[_KEY.format(place)] = part.index.get_level_values(name)
    return part.assign(**extra)


def _in_frame_order(part: pd.DataFrame, helpers: List[str]) -> pd.DataFrame:
    order = np.lexsort((part[_ROW].to_numpy(), part[_PART].to_numpy()))
    return part.iloc[order].drop(columns=helpers)


def _shuffled_once(frame: Any, column: Any, period: int, hp_period: int, by: List[Any],
                   carry_nan: bool, mask_rows: int) -> Any:
    numbered = frame.map_partitions(_numbered, by, meta=_numbered(frame._meta, by))
    keys = _shuffle_keys(frame, by)
    helpers = [_PART, _ROW] + [key for key in keys if key not in frame.columns]
    shuffled = numbered.shuffle(keys, npartitions=frame.npartitions)
    return shuffled.map_partitions(_computed_in_order, helpers, column, period, hp_period, by,
                                   carry_nan, mask_rows, meta=_result_meta(frame._meta))


def _computed_in_order(part: pd.DataFrame, helpers: List[str], column: Any, period: int,
                       hp_period: int, by: List[Any], carry_nan: bool,
                       mask_rows: int) -> pd.DataFrame:
    return frame_indicators(_in_frame_order(part, helpers), column, period, hp_period, by,
                            carry_nan, mask_rows, warn=False)


def _key_rows(part: pd.DataFrame, number: int, column: Any, by: List[Any]) -> pd.DataFrame:
    """The keys and prices of a partition's rows, with where each row lives."""
    keys = [part[name] if name in part.columns else part.index.get_level_values(name)
            for name in by]
    rows = pd.DataFrame({_KEY.format(place): np.asarray(key) for place, key in enumerate(keys)},
                        index=part.index)
    rows[_PRICE] = as_singles(part[column])[0]
    rows[_PART] = np.int64(number)
    rows[_ROW] = np.arange(len(part), dtype=np.int64)
    return rows


def _groups_of_partition(rows: pd.DataFrame, keys: List[str], column: Any, period: int,
                         hp_period: int, carry_nan: bool, mask_rows: int) -> pd.DataFrame:
    rows = rows.iloc[np.lexsort((rows[_ROW].to_numpy(), rows[_PART].to_numpy()))]
    smoothed, swings = grouped_routines(rows, rows[_PRICE].to_numpy(), keys, period,
                                        hp_period, carry_nan, mask_rows, column)
    return pd.DataFrame({_PART: rows[_PART].to_numpy(), _ROW: rows[_ROW].to_numpy(),
                         "filter": smoothed, "oscillator": swings})


def _placed_home(part: pd.DataFrame, computed: pd.DataFrame) -> pd.DataFrame:
    smoothed = np.full(len(part), np.nan, dtype=np.float32)
    swings = np.full(len(part), np.nan, dtype=np.float32)
    rows = computed[_ROW].to_numpy()
    smoothed[rows] = computed["filter"].to_numpy()
    swings[rows] = computed["oscillator"].to_numpy()
    return with_results(part, smoothed, swings, warn=False)


def _shuffled_there_and_back(frame: Any, column: Any, period: int, hp_period: int,
                             by: List[Any], carry_nan: bool, mask_rows: int) -> Any:
    parts = frame.to_delayed()
    count = len(parts)
    rows_meta = _key_rows(frame._meta, 0, column, by)
    rows = from_delayed([delayed(_key_rows, pure=True)(part, number, column, by)
                            for number, part in enumerate(parts)], meta=rows_meta,
                           verify_meta=False)
    keys = [_KEY.format(place) for place in range(len(by))]
    arguments = (keys, column, period, hp_period, carry_nan, mask_rows)
    shuffled = rows.shuffle(on=keys, npartitions=count)  # type: ignore[no-untyped-call]
    computed = shuffled.map_partitions(
        _groups_of_partition, *arguments, meta=_groups_of_partition(rows_meta, *arguments))
    # Partition n of the result holds exactly the rows of partition n.
    home = computed.set_index(_PART, divisions=list(range(count)) + [count - 1])
    placed = [delayed(_placed_home, pure=True)(part, values)
              for part, values in zip(parts, home.to_delayed())]
    divisions = frame.divisions if frame.known_divisions else None
    return from_delayed(placed, meta=_result_meta(frame._meta), divisions=divisions,
                           verify_meta=False)


def dask_indicators(frame: Any, column: Any, period: int, hp_period: int, by: List[Any],
                    carry_nan: bool, mask_rows: int, partitioned: bool,
                    keep_partitions: bool) -> Any:
    check_columns(frame.columns, index_names(frame._meta.index), column, by)
    as_singles(frame._meta[column])  # the dtype's errors now, not at compute time
    _result_meta(frame._meta, warn=True)  # and the warning on replaced columns
    if not by:
        return _one_series(frame, column, period, hp_period, carry_nan, mask_rows)
    if partitioned or _groups_within_partitions(frame, by):
        return frame.map_partitions(frame_indicators, column, period, hp_period, by, carry_nan,
                                    mask_rows, False, meta=_result_meta(frame._meta))
    if keep_partitions:
        return _shuffled_there_and_back(frame, column, period, hp_period, by, carry_nan,
                                        mask_rows)
    return _shuffled_once(frame, column, period, hp_period, by, carry_nan, mask_rows)
