"""indicators: both routines over one column of a frame, per group with by,
all groups in one call of the batch entry."""
from __future__ import annotations

from typing import TYPE_CHECKING, Any, Iterable, List, Sequence, Tuple, Union

import numpy as np

if TYPE_CHECKING:
    from numpy.typing import NDArray

from ._batch import run_series
from ._library import batch_group_order
from ._series import (FIRST_WRITTEN, as_singles, checked_nan_policy, checked_period,
                      is_dask_frame, is_pandas_frame, position_name, warn_from_caller)
from ._settling import settling_span

Columns = Union[str, Sequence[Any], None]
RESULT_COLUMNS = ("filter", "oscillator")


def by_names(by: Columns) -> List[Any]:
    if by is None:
        return []
    return list(by) if isinstance(by, (list, tuple)) else [by]


def index_names(index: Any) -> List[Any]:
    return [name for name in getattr(index, "names", []) if name is not None]


def check_columns(columns: Iterable[Any], levels: Iterable[Any], column: Any,
                  by: List[Any]) -> None:
    present, level_names = list(columns), list(levels)
    if column not in present:
        raise KeyError(f"tavrel: the frame has no column {column!r} "
                       f"(its columns: {', '.join(map(str, present))})")
    for name in by:
        if name not in present and name not in level_names:
            levels_said = f"; its index levels: {', '.join(map(str, level_names))}" \
                if level_names else ""
            raise KeyError(f"tavrel: the frame has no column or index level {name!r} "
                           f"(its columns: {', '.join(map(str, present))}{levels_said})")


def checked_warmup(warmup: Any, period: int, hp_period: int) -> int:
    """The rows masked as NaN at the start of each series."""
    if warmup == "keep":
        return FIRST_WRITTEN
    if warmup == "nan":
        return int(settling_span(period, hp_period))
    raise ValueError(f"tavrel: warmup must be 'keep' or 'nan', not {warmup!r}")


def _keys(frame: Any, by: List[Any]) -> List[Any]:
    """Each key as an array, indexed by row position."""
    return [frame[name].array if name in frame.columns
            else frame.index.get_level_values(name).array for name in by]


def group_codes(keys: List[Any]) -> Tuple[NDArray[Any], int]:
    """Each row's group number, 0 up in order of first appearance (missing
    keys are a group of their own), and the number of groups."""
    import pandas as pd  # type: ignore[import]

    codes, groups = np.zeros(len(keys[0]), dtype=np.int64), 1
    for key in keys:
        key_codes, uniques = pd.factorize(key, use_na_sentinel=False)
        codes, combined = pd.factorize(codes * len(uniques) + key_codes, use_na_sentinel=False)
        groups = len(combined)
    return codes.astype(np.int64, copy=False), groups


def group_layout(frame: Any, by: List[Any]) -> Tuple[NDArray[Any], NDArray[Any], List[Any]]:
    """The rows in group order (each group's rows in the frame's order), each
    group's length, and the keys (columns or index levels) of the rows."""
    if not by:
        return np.arange(len(frame)), np.array([len(frame)], dtype=np.int64), []
    keys = _keys(frame, by)
    if len(frame) == 0:
        return np.zeros(0, dtype=np.int64), np.zeros(0, dtype=np.int64), keys
    codes, groups = group_codes(keys)
    rows = np.empty(len(frame), dtype=np.int64)
    lengths = np.empty(groups, dtype=np.int64)
    starts = np.empty(groups, dtype=np.int64)
    batch_group_order(codes.ctypes.data, len(frame), groups, rows.ctypes.data,
                      lengths.ctypes.data, starts.ctypes.data)
    return rows, lengths, keys


def grouped_routines(frame: Any, singles: NDArray[Any], by: List[Any], period: int,
                     hp_period: int, carry_nan: bool = False, mask_rows: int = FIRST_WRITTEN,
                     column: Any = "prices") -> Tuple[NDArray[Any], NDArray[Any]]:
    """filter and oscillator of every group of frame, in the frame's rows."""
    rows, lengths, keys = group_layout(frame, by)
    offsets = (np.cumsum(lengths) - lengths).astype(np.int64)
    grouped = singles if not by else singles[rows]
    smoothed = np.empty(grouped.shape[0], dtype=np.float32)
    swings = np.empty(grouped.shape[0], dtype=np.float32)

    def nan_error(group: int, position: int) -> str:
        row = int(rows[offsets[group] + position])
        where = position_name(frame.index, row, str(column))
        if not by:
            return where
        key = tuple(values[row] for values in keys)
        return f"{where}, row {position} of group {key[0] if len(key) == 1 else key!r},"

    run_series(np.ascontiguousarray(grouped), offsets, lengths, period, hp_period, smoothed,
               swings, carry_nan=carry_nan, mask_rows=mask_rows, nan_error=nan_error)
    if not by:
        return smoothed, swings
    in_rows = np.empty_like(smoothed), np.empty_like(swings)
    in_rows[0][rows], in_rows[1][rows] = smoothed, swings
    return in_rows


def with_results(frame: Any, smoothed: NDArray[Any], swings: NDArray[Any],
                 warn: bool = True) -> Any:
    """frame with the two columns: a shallow copy, the frame's own columns
    not copied (where pandas' blocks allow it)."""
    replaced = [name for name in RESULT_COLUMNS if name in frame.columns]
    if replaced and warn:
        warn_from_caller(f"tavrel: the frame's columns {', '.join(map(repr, replaced))} are "
                         "replaced in the result (the frame itself is left as it is)")
    result = frame.copy(deep=False)
    result["filter"] = smoothed
    result["oscillator"] = swings
    return result


def indicators(frame: Any, column: Any = "Close", *, period: int = 10, hp_period: int = 48,
               by: Columns = None, nan_policy: str = "raise", warmup: str = "keep",
               partitioned: bool = False, keep_partitions: bool = False) -> Any:
    """``frame`` with the columns ``filter`` and ``oscillator`` added.

    Both are computed over ``frame[column]`` with the rules of
    :func:`tavrel.filter` and :func:`tavrel.oscillator` (``nan_policy`` and
    the NaN spans included); rows, index and the other columns stay as they
    are. The result is a shallow copy: the frame's columns are shared, not
    copied. Existing ``filter``/``oscillator`` columns are replaced in the
    result, with a warning. With ``by`` (a column or index level name, or a
    list of them) each group is a series of its own, its rows taken in the
    frame's order: one table of many instruments' bars gives each
    instrument's indicators.

    ``warmup="nan"`` masks the first :func:`tavrel.settling_span` rows of
    each series (each group's span) as NaN, where the start-up swing from
    zero history is not yet gone; ``"keep"`` (the default) masks only the
    first four, which have no value.

    A Dask DataFrame gives a lazy Dask DataFrame with the same values. With
    ``by`` its groups are shuffled once, so that each lies in one partition,
    and the result keeps that layout (rows of a group in the frame's order);
    no shuffle at all when each group already lies in one partition: ``by``
    names the index and its divisions are known, or ``partitioned=True``
    says so; each group's rows are then taken in their partition's order.
    ``keep_partitions=True`` brings each value back to its row's own
    partition, at the price of a second shuffle. Without ``by`` the
    column is one series across all partitions, in order.

    >>> import pandas as pd, tavrel
    >>> bars = pd.DataFrame({"Symbol": ["A", "B"] * 6, "Close": [10.0, 20.0] * 6})
    >>> tavrel.indicators(bars, by="Symbol").tail(3)
       Symbol  Close     filter  oscillator
    9       B   20.0   9.809491    8.960432
    10      A   10.0   7.403838    5.969881
    11      B   20.0  14.807676   11.939762
    """
    period = checked_period(period, "period")
    hp_period = checked_period(hp_period, "hp_period")
    carry_nan = checked_nan_policy(nan_policy)
    mask_rows = checked_warmup(warmup, period, hp_period)
    by_list = by_names(by)
    if is_dask_frame(frame):
        from ._dask import dask_indicators

        return dask_indicators(frame, column, period, hp_period, by_list, carry_nan, mask_rows,
                               partitioned, keep_partitions)
    if not is_pandas_frame(frame):
        raise TypeError(f"tavrel: indicators takes a pandas or Dask DataFrame, not "
                        f"{type(frame).__name__}; tavrel.filter takes a single series or a "
                        "panel")
    check_columns(frame.columns, index_names(frame.index), column, by_list)
    return frame_indicators(frame, column, period, hp_period, by_list, carry_nan, mask_rows)


def frame_indicators(frame: Any, column: Any, period: int, hp_period: int, by: List[Any],
                     carry_nan: bool, mask_rows: int, warn: bool = True) -> Any:
    """indicators on a pandas frame, arguments already checked (for Dask's tasks)."""
    singles, _ = as_singles(frame[column])
    smoothed, swings = grouped_routines(frame, singles, by, period, hp_period, carry_nan,
                                        mask_rows, column)
    return with_results(frame, smoothed, swings, warn)

