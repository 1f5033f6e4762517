"""indicators: both routines over one column of a frame, per group with by,
all groups in one call of the batch entry."""
from __future__ import annotations

from typing import TYPE_CHECKING, Any, Iterable, List, Sequence, Tuple, TypeVar, Union

import numpy as np

if TYPE_CHECKING:
    from numpy.typing import NDArray

from ._batch import checked_threads, run_policy
from ._columns import price_column
from ._library import batch_group_order
from ._order import (checked_order, dates_of, found_dates, instants, newest_first,
                     reversed_within, source_name, unordered_message)
from ._series import (FIRST_WRITTEN, as_singles, checked_nan_policy, checked_period,
                      is_dask_frame, is_pandas_frame, position_name, warn_from_caller)
from ._settling import settling_span
from ._types import NanPolicy, Order, Warmup

Columns = Union[str, Sequence[Any], None]
# A pandas or Dask DataFrame in, the same kind out.
Frame = TypeVar("Frame")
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


def _key_codes(key: Any, dropna: bool) -> Tuple[NDArray[Any], int]:
    """A key's code for each row (-1: missing, with dropna) and how many
    codes there are; a categorical's own codes, without hashing."""
    import pandas as pd  # type: ignore[import]

    if isinstance(getattr(key, "dtype", None), pd.CategoricalDtype):
        codes = np.asarray(key.codes, dtype=np.int64)
        count = len(key.dtype.categories)
        if not dropna and (codes < 0).any():
            codes, count = np.where(codes < 0, count, codes), count + 1
        return codes, count
    codes, uniques = pd.factorize(key, use_na_sentinel=dropna)
    return codes.astype(np.int64, copy=False), len(uniques)


def group_codes(keys: List[Any], dropna: bool = True) -> Tuple[NDArray[Any], int]:
    """Each row's group number and the number of groups (some may have no
    rows). A row with a missing key is -1 (no group), or with dropna=False
    in a group of its own."""
    import pandas as pd

    codes, groups = _key_codes(keys[0], dropna)
    missing = codes < 0
    for key in keys[1:]:
        key_codes, count = _key_codes(key, dropna)
        missing |= key_codes < 0
        codes, combined = pd.factorize(codes * count + key_codes, use_na_sentinel=False)
        groups = len(combined)
    if len(keys) > 1 and missing.any():
        codes = np.where(missing, -1, codes)
    return codes.astype(np.int64, copy=False), groups


def group_layout(frame: Any, by: List[Any], dropna: bool = True
                 ) -> Tuple[NDArray[Any], NDArray[Any], List[Any]]:
    """The rows in group order (each group's rows in the frame's order;
    rows without a group left out), each group's length, and the keys
    (columns or index levels) of the rows."""
    if not by:
        return np.arange(len(frame)), np.array([len(frame)], dtype=np.int64), []
    keys = _keys(frame, by)
    if len(frame) == 0:
        return np.zeros(0, dtype=np.int64), np.zeros(0, dtype=np.int64), keys
    codes, groups = group_codes(keys, dropna)
    grouped = np.flatnonzero(codes >= 0) if (codes < 0).any() else None
    if grouped is not None:
        codes = np.ascontiguousarray(codes[grouped])
    rows = np.empty(codes.shape[0], dtype=np.int64)
    lengths = np.empty(groups, dtype=np.int64)
    starts = np.empty(groups, dtype=np.int64)
    if codes.shape[0]:
        batch_group_order(codes.ctypes.data, codes.shape[0], groups, rows.ctypes.data,
                          lengths.ctypes.data, starts.ctypes.data)
    return (rows if grouped is None else grouped[rows]), lengths, keys


def _group_name(keys: List[Any], row: int) -> str:
    key = tuple(values[row] for values in keys)
    return repr(key[0]) if len(key) == 1 else repr(key)


def grouped_routines(frame: Any, singles: NDArray[Any], by: List[Any], period: int,
                     hp_period: int, nan_policy: str = "raise", mask_rows: int = FIRST_WRITTEN,
                     column: Any = "prices", dates: Any = None, dropna: bool = True,
                     threads: int = 1) -> Tuple[NDArray[Any], NDArray[Any]]:
    """filter and oscillator of every group of frame, in the frame's rows;
    with dates (found_dates' source), each group oldest first."""
    rows, lengths, keys = group_layout(frame, by, dropna)
    offsets = (np.cumsum(lengths) - lengths).astype(np.int64)
    if dates is not None:
        rows = _in_time_order(frame, rows, offsets, lengths, keys, dates)
    grouped = singles if rows.shape[0] == singles.shape[0] and not by else singles[rows]
    smoothed = np.empty(grouped.shape[0], dtype=np.float32)
    swings = np.empty(grouped.shape[0], dtype=np.float32)
    date_values = None if dates is None or dates[0] == "index" else dates_of(frame, dates)

    def nan_error(group: int, position: int) -> str:
        row = int(rows[offsets[group] + position])
        where = position_name(frame.index, row, str(column))
        if date_values is not None:
            where += f" on {date_values[row]}"
        if not by:
            return where
        return f"{where}, row {position} of group {_group_name(keys, row)},"

    run_policy(np.ascontiguousarray(grouped), offsets, lengths, period, hp_period, smoothed,
               swings, nan_policy=nan_policy, mask_rows=mask_rows, nan_error=nan_error,
               threads=threads)
    if not by and dates is None:
        return smoothed, swings
    in_rows = (np.full(singles.shape[0], np.nan, dtype=np.float32),
               np.full(singles.shape[0], np.nan, dtype=np.float32))
    in_rows[0][rows], in_rows[1][rows] = smoothed, swings
    return in_rows


def _in_time_order(frame: Any, rows: NDArray[Any], offsets: NDArray[Any],
                   lengths: NDArray[Any], keys: List[Any], dates: Any) -> NDArray[Any]:
    """rows with each group that runs newest first reversed."""
    values = dates_of(frame, dates)
    when = instants(values, source_name(dates))[rows]

    def unordered(group: int, position: int, repeated: bool) -> str:
        row, previous = int(rows[offsets[group] + position]), \
            int(rows[offsets[group] + position - 1])
        what = f"{source_name(dates)}" + (f" of group {_group_name(keys, row)}" if keys
                                          else "")
        return unordered_message(what, frame.index[row], values[row], values[previous],
                                 repeated)

    reverse = newest_first(when, offsets, lengths, unordered)
    if not reverse.any():
        return rows
    reordered: NDArray[Any] = rows[reversed_within(offsets, lengths, reverse)]
    return reordered


def with_results(frame: Any, smoothed: NDArray[Any], swings: NDArray[Any],
                 warn: bool = True, copy: bool = True) -> Any:
    """frame with the two columns: a deep copy (as DataFrame.assign gives),
    or with copy=False a shallow one sharing the frame's columns."""
    replaced = [name for name in RESULT_COLUMNS if name in frame.columns]
    if replaced and warn:
        warn_from_caller(f"tavrel: the frame's columns {', '.join(map(repr, replaced))} are "
                         "replaced in the result (the frame itself is left as it is)")
    result = frame.copy(deep=copy)
    result["filter"] = smoothed
    result["oscillator"] = swings
    return result


def indicators(frame: Frame, column: Any = None, *, period: int = 10, hp_period: int = 48,
               by: Columns = None, nan_policy: NanPolicy = "raise", warmup: Warmup = "keep",
               dates: Any = None, order: Order = "time", dropna: bool = True, copy: bool = True,
               partitioned: bool = False, keep_partitions: bool = False,
               threads: int = 1) -> Frame:
    """``frame`` with the columns ``filter`` and ``oscillator`` added.

    Both are computed over ``frame[column]``: without ``column``, the
    close as the tool finds it (``Close``, then ``close`` in any case, then
    ``Adj Close``, then ``Price`` or ``Last``), with the rules of
    :func:`tavrel.filter` and :func:`tavrel.oscillator` (``nan_policy``,
    ``"omit"`` included, and the NaN spans); rows, index and the other
    columns stay as they are. The result is a new frame that shares no
    data with ``frame`` (as ``DataFrame.assign`` gives); ``copy=False``
    opts out: the result then shares the frame's columns, and editing one
    edits the other. Existing ``filter``/``oscillator`` columns are
    replaced in the result, with a warning. With ``by`` (a column or index
    level name, or a list of them) each group is a series of its own: one
    table of many instruments' bars gives each instrument's indicators.
    Rows with a missing key get NaN (pandas' groupby default);
    ``dropna=False`` makes them a group of their own.

    Time order: each series (each group) is computed oldest first, as the
    tool does. Its dates are the column or index level named by ``dates``,
    else the first column, then index level, named ``Date``, ``Datetime``,
    ``Time`` or ``Timestamp`` (any case), else a ``DatetimeIndex``. Rising
    dates are taken as they stand; newest first is computed from the oldest
    row, every value in its own row; any other order (rows out of order, a
    repeated date, a missing one) is a ``ValueError`` naming the group and
    the row. ``order="file"`` takes the rows as they stand, unchecked.
    Without dates the rows are taken in the frame's order.

    ``threads`` shares the groups among that many threads (each group
    whole in one of them), with the same bits at every count; a Dask
    frame's partitions are already computed in parallel, so it takes 1.

    ``warmup="nan"`` masks the first :func:`tavrel.settling_span` rows of
    each series (each group's span) as NaN, where the start-up swing from
    zero history is not yet gone; ``"keep"`` (the default) masks only the
    first four, which have no value.

    A Dask DataFrame gives a lazy Dask DataFrame with the same values. With
    ``by`` its groups are shuffled once, so that each lies in one partition,
    and the result keeps that layout (rows of a group in the frame's order).
    ``partitioned=True`` says each group already lies in one partition: no
    shuffle, and the graph checks it (every partition's keys), so computing
    raises a ``ValueError`` naming a group found in two partitions. When
    ``by`` names the index and its divisions are known (``set_index``) no
    shuffle is needed either, but ``set_index`` keeps no row order: each
    group is then taken in the order of its dates, and without dates it is
    an error unless ``order="file"``. ``keep_partitions=True`` brings each
    value back to its row's own partition, at the price of a second
    shuffle. Without ``by`` the column is one series across all partitions,
    in order, and the result keeps the frame's divisions.

    >>> import pandas as pd, tavrel
    >>> bars = pd.DataFrame({"Symbol": ["A", "B"] * 6, "Close": [10.0, 20.0] * 6})
    >>> tavrel.indicators(bars, by="Symbol").tail(3)
       Symbol  Close     filter  oscillator
    9       B   20.0   9.809491    8.960432
    10      A   10.0   7.403838    5.969881
    11      B   20.0  14.807676   11.939762
    """
    data: Any = frame  # a pandas or Dask DataFrame (pandas is not typed here)
    period = checked_period(period, "period")
    hp_period = checked_period(hp_period, "hp_period")
    policy = checked_nan_policy(nan_policy)
    mask_rows = checked_warmup(warmup, period, hp_period)
    rows_order = checked_order(order)
    threads = checked_threads(threads)
    by_list = by_names(by)
    if column is None and (is_dask_frame(data) or is_pandas_frame(data)):
        column = price_column(list(data.columns))
    if is_dask_frame(data):
        if threads != 1:
            raise ValueError("tavrel: threads is for a pandas frame; Dask runs the partitions "
                             "in parallel itself (leave threads at 1)")
        from ._dask import dask_indicators

        result: Frame = dask_indicators(data, column, period, hp_period, by_list, policy,
                                        mask_rows, partitioned, keep_partitions, dates,
                                        rows_order, dropna, copy)
        return result
    if not is_pandas_frame(data):
        raise TypeError(f"tavrel: indicators takes a pandas or Dask DataFrame, not "
                        f"{type(data).__name__}; tavrel.filter takes a single series or a "
                        "panel")
    check_columns(data.columns, index_names(data.index), column, by_list)
    source = frame_dates(data, dates, rows_order)
    result = frame_indicators(data, column, period, hp_period, by_list, policy, mask_rows,
                              source, dropna, copy, threads=threads)
    return result


def frame_dates(frame: Any, dates: Any, order: str) -> Any:
    """What gives the rows' dates (found_dates), None when order='file'."""
    if order == "file":
        return None
    return found_dates(list(frame.columns), index_names(frame.index), frame.index, dates)


def frame_indicators(frame: Any, column: Any, period: int, hp_period: int, by: List[Any],
                     nan_policy: str, mask_rows: int, dates: Any = None, dropna: bool = True,
                     copy: bool = True, warn: bool = True, threads: int = 1) -> Any:
    """indicators on a pandas frame, arguments already checked (for Dask's tasks)."""
    singles, _ = as_singles(frame[column], threads)
    smoothed, swings = grouped_routines(frame, singles, by, period, hp_period, nan_policy,
                                        mask_rows, column, dates, dropna, threads)
    return with_results(frame, smoothed, swings, warn, copy)
