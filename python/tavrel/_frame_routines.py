"""Both routines over one column of a pandas frame, per group, all groups in
one call of the batch entry, the results as two new columns: what a pandas
frame and each of a Dask frame's partitions compute."""
from __future__ import annotations

from typing import TYPE_CHECKING, Any, Iterable, List, Optional, Tuple

import numpy as np

from ._arguments import FIRST_WRITTEN, LARGEST_INT32
from ._batch import run_policy
from ._grouping import Groups, Layout, frame_groups, group_name, grouped, rows_of_group, scattered
from ._order import (date_numbers, dates_of, first_unordered, found_dates, source_name,
                     unordered_message)
from ._positions import position_name
from ._kinds import is_instance_of
from ._series import as_singles
from ._singles import too_large
from ._warning import warn_from_caller

if TYPE_CHECKING:
    from numpy.typing import NDArray

RESULT_COLUMNS = ("filter", "oscillator")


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


def frame_dates(frame: Any, dates: Any, order: str) -> Any:
    """What gives the rows' dates (found_dates), None when order='file'."""
    if order == "file":
        return None
    return found_dates(list(frame.columns), index_names(frame.index), frame.index, dates)


def grouped_routines(frame: Any, singles: NDArray[Any], by: List[Any], period: int,
                     hp_period: int, nan_policy: str = "raise", mask_rows: int = FIRST_WRITTEN,
                     column: Any = "prices", dates: Any = None, dropna: bool = True,
                     threads: int = 1) -> Tuple[NDArray[Any], NDArray[Any]]:
    """filter and oscillator of every group of frame, in the frame's rows;
    with dates (found_dates' source), each group oldest first. singles may
    be float64 with by or dates: rounded as the groups are gathered."""
    groups, keys = frame_groups(frame, by, dropna)
    date_values = None if dates is None else dates_of(frame, dates)
    if not by and dates is None:  # one series, as it stands
        layout = Layout(singles, np.zeros(1, dtype=np.int64),
                        np.array([singles.shape[0]], dtype=np.int64), np.zeros(1, dtype=np.uint8))
    else:
        numbers = None if dates is None else date_numbers(date_values, source_name(dates))
        layout, bad, overflow = grouped(groups, singles, numbers)
        if overflow >= 0:
            raise too_large(position_name(frame.index, overflow), singles[overflow])
        if bad >= 0:
            raise ValueError(_unordered(frame, groups, keys, bad, numbers, date_values, dates))
    smoothed = np.empty(layout.singles.shape[0], dtype=np.float32)
    swings = np.empty(layout.singles.shape[0], dtype=np.float32)

    def nan_error(group: int, position: int) -> str:
        rows = rows_of_group(groups, singles.shape[0], group)
        row = int(rows[-1 - position if layout.backwards[group] else position])
        where = position_name(frame.index, row, str(column))
        if date_values is not None and dates[0] != "index":
            where += f" on {date_values[row]}"
        if not by:
            return where
        return f"{where}, row {position} of group {group_name(keys, row)},"

    run_policy(layout.singles, layout.offsets, layout.lengths, period, hp_period, smoothed,
               swings, nan_policy=nan_policy, mask_rows=mask_rows, nan_error=nan_error,
               threads=threads)
    if not by and dates is None:
        return smoothed, swings
    return scattered(groups, layout, smoothed, swings)


def _unordered(frame: Any, groups: Groups, keys: List[Any], group: int, numbers: Any,
               values: Any, dates: Any) -> str:
    """The error for a group whose dates neither rise nor fall strictly."""
    rows = rows_of_group(groups, len(frame), group)
    position, repeated = first_unordered(numbers[rows])
    row, previous = int(rows[position]), int(rows[position - 1])
    what = f"{source_name(dates)}" + (f" of group {group_name(keys, row)}" if keys else "")
    return unordered_message(what, frame.index[row], values[row], values[previous], repeated)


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


def _plain_doubles(prices: Any) -> Optional[NDArray[Any]]:
    """A Series' own float64 numbers, when the grouping can round them as it
    gathers them (no NA to mask, one buffer): else None."""
    if not is_instance_of(prices, "pandas", "Series") or prices.dtype != np.float64 \
            or len(prices) > LARGEST_INT32:
        return None
    values = prices.to_numpy()
    if not (values.dtype.isnative and values.flags.c_contiguous and values.flags.aligned):
        return None
    plain: NDArray[Any] = values
    return plain


def frame_indicators(frame: Any, column: Any, period: int, hp_period: int, by: List[Any],
                     nan_policy: str, mask_rows: int, dates: Any = None, dropna: bool = True,
                     copy: bool = True, warn: bool = True, threads: int = 1) -> Any:
    """indicators on a pandas frame, arguments already checked (for Dask's tasks)."""
    prices = frame[column]
    doubles = _plain_doubles(prices) if by or dates is not None else None
    singles = as_singles(prices, threads)[0] if doubles is None else doubles
    smoothed, swings = grouped_routines(frame, singles, by, period, hp_period, nan_policy,
                                        mask_rows, column, dates, dropna, threads)
    return with_results(frame, smoothed, swings, warn, copy)
