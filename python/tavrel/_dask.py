"""indicators on a Dask DataFrame, as a graph of tasks for Dask's workers.

The library starts every call from zero history, so a series can only be
computed by one call over all of it.

- Without by, the whole column is one series: each partition's task rounds
  its part of the column to singles, one task joins them and runs both
  routines, and each partition's task takes back its slice.
- With by, and each group already in one partition (by is the index and its
  divisions are known, or the caller says so), every partition computes its
  groups where it is: no shuffle.
- Otherwise only the keys, prices and dates are shuffled, once, so that
  each group lies in one partition; each row carries its partition and row
  number, so each group is taken in the frame's order, and each value goes
  back to its row: every computed partition is cut by the rows' home
  partitions, and each home partition takes its piece of every one. The
  wide rows never move, and the result keeps the frame's partitions.
"""
from __future__ import annotations

from typing import TYPE_CHECKING, Any, List, Optional, Tuple

import numpy as np

if TYPE_CHECKING:
    from numpy.typing import NDArray
import pandas as pd  # type: ignore[import]
from dask.dataframe.io.io import from_delayed
from dask.delayed import delayed

from ._batch import run_policy
from ._frame_routines import (check_columns, frame_dates, frame_indicators, grouped_routines,
                              index_names, with_results)
from ._order import dates_of, instants, newest_first, source_name, unordered_message
from ._series import as_singles

_PRICE, _PART, _ROW, _DATE = ("__tavrel_price", "__tavrel_partition", "__tavrel_row",
                              "__tavrel_date")
_KEY = "__tavrel_key{}"


def _result_meta(meta: pd.DataFrame, warn: bool = False) -> pd.DataFrame:
    empty = np.empty(0, dtype=np.float32)
    return with_results(meta, empty, empty, warn)


def _column_singles(part: pd.DataFrame, column: Any,
                    dates: Any) -> Tuple[NDArray[Any], Optional[NDArray[Any]]]:
    when = None if dates is None else instants(dates_of(part, dates), source_name(dates))
    return as_singles(part[column])[0], when


def _whole_series(pieces: List[Tuple[NDArray[Any], Optional[NDArray[Any]]]], column: Any,
                  period: int, hp_period: int, nan_policy: str, mask_rows: int,
                  dates: Any) -> List[Tuple[NDArray[Any], NDArray[Any]]]:
    singles = np.ascontiguousarray(np.concatenate([piece[0] for piece in pieces]))
    backwards = False
    if dates is not None:
        when = np.concatenate([piece[1] for piece in pieces if piece[1] is not None])

        def unordered(_: int, row: int, repeated: bool) -> str:
            return unordered_message(f"{source_name(dates)} (counting the rows of all "
                                     "partitions)", row, pd.Timestamp(when[row]),
                                     pd.Timestamp(when[row - 1]), repeated)

        backwards = bool(newest_first(when, np.zeros(1, dtype=np.int64),
                                      np.array([when.shape[0]], np.int64), unordered)[0])
        if backwards:
            singles = singles[::-1].copy()
    smoothed, swings = np.empty_like(singles), np.empty_like(singles)
    run_policy(singles, np.zeros(1, dtype=np.int64), np.array([singles.shape[0]], np.int64),
               period, hp_period, smoothed, swings, nan_policy=nan_policy, mask_rows=mask_rows,
               nan_error=lambda _, row: f"{column}[{row}] (counting the rows of all partitions)")
    if backwards:
        smoothed, swings = smoothed[::-1].copy(), swings[::-1].copy()
    bounds = np.cumsum([piece[0].shape[0] for piece in pieces])[:-1]
    return list(zip(np.split(smoothed, bounds), np.split(swings, bounds)))


def _placed(part: pd.DataFrame, values: Tuple[NDArray[Any], NDArray[Any]],
            copy: bool) -> pd.DataFrame:
    return with_results(part, values[0], values[1], warn=False, copy=copy)


def _one_series(frame: Any, column: Any, period: int, hp_period: int, nan_policy: str,
                mask_rows: int, dates: Any, copy: bool) -> Any:
    parts = frame.to_delayed()
    pieces = [delayed(_column_singles, pure=True)(part, column, dates) for part in parts]
    results = delayed(_whole_series, pure=True, nout=len(parts))(
        pieces, column, period, hp_period, nan_policy, mask_rows, dates)
    placed = [delayed(_placed, pure=True)(part, results[number], copy)
              for number, part in enumerate(parts)]
    divisions = frame.divisions if frame.known_divisions else None
    return from_delayed(placed, meta=_result_meta(frame._meta), divisions=divisions,
                        verify_meta=False)


def _partition_keys(part: pd.DataFrame, by: List[Any], dropna: bool) -> pd.DataFrame:
    """The distinct keys of a partition's rows."""
    keys = pd.DataFrame({place: (part[name] if name in part.columns
                                 else part.index.get_level_values(name)).to_numpy()
                         for place, name in enumerate(by)})
    return keys.dropna().drop_duplicates() if dropna else keys.drop_duplicates()


def _no_group_spans_partitions(keys: List[pd.DataFrame], by: List[Any]) -> bool:
    """partitioned=True, verified: no key in two partitions."""
    numbered = pd.concat([part.assign(__part=number) for number, part in enumerate(keys)],
                         ignore_index=True)
    places = list(range(len(by)))
    repeated = numbered[numbered.duplicated(places, keep=False)]
    if len(repeated):
        first = repeated.iloc[0]
        key = tuple(first[place] for place in places)
        where = sorted(set(repeated[(repeated[places] == first[places]).all(axis=1)]["__part"]))
        raise ValueError(f"tavrel: partitioned=True, but the group "
                         f"{key[0] if len(key) == 1 else key!r} has rows in partitions "
                         f"{where[0]} and {where[1]}: leave partitioned out to have the "
                         "groups shuffled into one partition each")
    return True


def _verified_groups(frame: Any, column: Any, period: int, hp_period: int, by: List[Any],
                     nan_policy: str, mask_rows: int, dates: Any, dropna: bool,
                     copy: bool) -> Any:
    """Each partition computed where it is; each result then waits for the
    check of every partition's keys (small), not the computing."""
    computed = frame.map_partitions(frame_indicators, column, period, hp_period, by, nan_policy,
                                    mask_rows, dates, dropna, copy, False,
                                    meta=_result_meta(frame._meta))
    keys = [delayed(_partition_keys, pure=True)(part, by, dropna)
            for part in computed.to_delayed(optimize_graph=False)]
    verified = delayed(_no_group_spans_partitions, pure=True)(keys, by)
    return computed.map_partitions(_after_check, verified, meta=computed._meta)


def _after_check(part: pd.DataFrame, verified: bool) -> pd.DataFrame:
    assert verified
    return part


def _sorted_by_date(part: pd.DataFrame, column: Any, period: int, hp_period: int,
                    by: List[Any], nan_policy: str, mask_rows: int, dates: Any, dropna: bool,
                    copy: bool) -> pd.DataFrame:
    """A partition from set_index: its rows' order is the shuffle's, so
    each group is taken in the order of its dates, and put back."""
    when = instants(dates_of(part, dates), source_name(dates))
    order = np.argsort(when, kind="stable")
    computed = frame_indicators(part.iloc[order], column, period, hp_period, by, nan_policy,
                                mask_rows, dates, dropna, copy, False)
    back = np.empty_like(order)
    back[order] = np.arange(order.shape[0])
    return computed.iloc[back]


def _groups_within_partitions(frame: Any, by: List[Any]) -> bool:
    return len(by) == 1 and by[0] == frame.index.name and by[0] not in frame.columns \
        and bool(frame.known_divisions)


def _key_rows(part: pd.DataFrame, number: int, column: Any, by: List[Any],
              dates: Any) -> pd.DataFrame:
    """The keys and prices of a partition's rows, with where each row lives."""
    keys = [part[name] if name in part.columns else part.index.get_level_values(name)
            for name in by]
    rows = pd.DataFrame({_KEY.format(place): np.asarray(key) for place, key in enumerate(keys)},
                        index=part.index)
    rows[_PRICE] = as_singles(part[column])[0]
    if dates is not None:
        rows[_DATE] = dates_of(part, dates)
    rows[_PART] = np.int64(number)
    rows[_ROW] = np.arange(len(part), dtype=np.int64)
    return rows


def _groups_of_partition(rows: pd.DataFrame, keys: List[str], column: Any, period: int,
                         hp_period: int, nan_policy: str, mask_rows: int, dates: Any,
                         dropna: bool) -> pd.DataFrame:
    rows = rows.iloc[np.lexsort((rows[_ROW].to_numpy(), rows[_PART].to_numpy()))]
    smoothed, swings = grouped_routines(rows, rows[_PRICE].to_numpy(), keys, period,
                                        hp_period, nan_policy, mask_rows, column,
                                        None if dates is None else ("column", _DATE), dropna)
    return pd.DataFrame({_PART: rows[_PART].to_numpy(), _ROW: rows[_ROW].to_numpy(),
                         "filter": smoothed, "oscillator": swings})


def _cut_by_home(computed: pd.DataFrame,
                 count: int) -> List[Tuple[NDArray[Any], NDArray[Any], NDArray[Any]]]:
    """A shuffled partition's values cut by the partition their rows came
    from (its rows are in that order): each piece's row numbers and values."""
    bounds = np.searchsorted(computed[_PART].to_numpy(), np.arange(count + 1))
    rows = computed[_ROW].to_numpy()
    smoothed, swings = computed["filter"].to_numpy(), computed["oscillator"].to_numpy()
    return [(rows[first:stop], smoothed[first:stop], swings[first:stop])
            for first, stop in zip(bounds, bounds[1:])]


def _placed_from_pieces(part: pd.DataFrame,
                        pieces: List[Tuple[NDArray[Any], NDArray[Any], NDArray[Any]]],
                        copy: bool) -> pd.DataFrame:
    smoothed = np.full(len(part), np.nan, dtype=np.float32)
    swings = np.full(len(part), np.nan, dtype=np.float32)
    for rows, piece_smoothed, piece_swings in pieces:
        smoothed[rows] = piece_smoothed
        swings[rows] = piece_swings
    return with_results(part, smoothed, swings, warn=False, copy=copy)


def _shuffled_narrow(frame: Any, column: Any, period: int, hp_period: int, by: List[Any],
                     nan_policy: str, mask_rows: int, dates: Any, dropna: bool,
                     copy: bool) -> Any:
    """Only the keys, prices and dates shuffled (with each row's partition
    and row number); the values then come home partition by partition, each
    partition taking its piece of every computed one, and the wide rows
    never leave their partition."""
    parts = frame.to_delayed()
    count = len(parts)
    rows_meta = _key_rows(frame._meta, 0, column, by, dates)
    rows = from_delayed([delayed(_key_rows, pure=True)(part, number, column, by, dates)
                         for number, part in enumerate(parts)], meta=rows_meta,
                        verify_meta=False)
    keys = [_KEY.format(place) for place in range(len(by))]
    arguments = (keys, column, period, hp_period, nan_policy, mask_rows, dates, dropna)
    shuffled = rows.shuffle(on=keys, npartitions=count)  # type: ignore[no-untyped-call]
    computed = shuffled.map_partitions(
        _groups_of_partition, *arguments, meta=_groups_of_partition(rows_meta, *arguments))
    cut = [delayed(_cut_by_home, pure=True, nout=count)(piece, count)
           for piece in computed.to_delayed()]
    placed = [delayed(_placed_from_pieces, pure=True)(part, [pieces[number] for pieces in cut],
                                                      copy)
              for number, part in enumerate(parts)]
    divisions = frame.divisions if frame.known_divisions else None
    return from_delayed(placed, meta=_result_meta(frame._meta), divisions=divisions,
                        verify_meta=False)


def dask_indicators(frame: Any, column: Any, period: int, hp_period: int, by: List[Any],
                    nan_policy: str, mask_rows: int, partitioned: bool,
                    dates: Any, order: str, dropna: bool, copy: bool) -> Any:
    check_columns(frame.columns, index_names(frame._meta.index), column, by)
    as_singles(frame._meta[column])  # the dtype's errors now, not at compute time
    _result_meta(frame._meta, warn=True)  # and the warning on replaced columns
    source = frame_dates(frame._meta, dates, order)
    if source is not None:
        instants(dates_of(frame._meta, source), source_name(source))  # strings: an error now
    if not by:
        return _one_series(frame, column, period, hp_period, nan_policy, mask_rows, source,
                           copy)
    arguments = (column, period, hp_period, by, nan_policy, mask_rows, source, dropna, copy)
    if partitioned:
        return _verified_groups(frame, *arguments)
    if _groups_within_partitions(frame, by):
        if source is None and order == "time":
            raise ValueError(f"tavrel: by={by[0]!r} names the index, whose partitions keep each "
                             "group whole, but not its rows' order (set_index sorts by the key "
                             "alone): name the dates with dates= to have each group taken in "
                             "their order, or pass order='file' to take each partition's rows "
                             "as they stand")
        if source is None:
            return frame.map_partitions(frame_indicators, column, period, hp_period, by,
                                        nan_policy, mask_rows, None, dropna, copy, False,
                                        meta=_result_meta(frame._meta))
        return frame.map_partitions(_sorted_by_date, *arguments,
                                    meta=_result_meta(frame._meta))
    return _shuffled_narrow(frame, *arguments)
