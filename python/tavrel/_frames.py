"""indicators: both routines over one column of a frame, per group with by."""
from typing import Any, Iterable, List, Optional, Tuple, Union

import numpy as np

from ._routines import filter_singles, oscillator_singles
from ._series import as_singles, checked_period, is_dask_frame, is_pandas_frame

Columns = Union[str, List[str], None]


def by_columns(by: Columns) -> List[Any]:
    if by is None:
        return []
    return list(by) if isinstance(by, (list, tuple)) else [by]


def check_columns(available: Iterable[Any], column: Any, by: List[Any]) -> None:
    present = list(available)
    for name in [column] + by:
        if name not in present:
            raise KeyError(f"tavrel: the frame has no column {name!r} "
                           f"(its columns: {', '.join(map(str, present))})")


def both_routines(singles: np.ndarray, period: int, hp_period: int) -> Tuple[np.ndarray, np.ndarray]:
    """filter and oscillator of one series, entries 0 to 3 NaN."""
    smoothed = np.full(singles.shape[0], np.nan, dtype=np.float32)
    swings = np.full(singles.shape[0], np.nan, dtype=np.float32)
    filter_singles(singles, period, smoothed)
    oscillator_singles(singles, period, hp_period, swings)
    return smoothed, swings


def group_positions(frame: Any, by: List[Any]) -> Iterable[np.ndarray]:
    """The row positions of each group, in the frame's row order."""
    if not by:
        return [np.arange(len(frame))]
    return frame.groupby(by if len(by) > 1 else by[0], sort=False, dropna=False).indices.values()


def grouped_routines(frame: Any, singles: np.ndarray, by: List[Any], period: int,
                     hp_period: int) -> Tuple[np.ndarray, np.ndarray]:
    smoothed = np.full(singles.shape[0], np.nan, dtype=np.float32)
    swings = np.full(singles.shape[0], np.nan, dtype=np.float32)
    for positions in group_positions(frame, by):
        smoothed[positions], swings[positions] = both_routines(singles[positions], period,
                                                               hp_period)
    return smoothed, swings


def indicators(frame: Any, column: Any = "Close", *, period: int = 10, hp_period: int = 48,
               by: Columns = None) -> Any:
    """A copy of ``frame`` with the columns ``filter`` and ``oscillator`` added.

    Both are computed over ``frame[column]`` with the rules of
    :func:`tavrel.filter` and :func:`tavrel.oscillator`; rows, index and the
    other columns stay as they are (existing ``filter``/``oscillator``
    columns are replaced). With ``by`` (a column name, or a list of them)
    each group is a series of its own, its rows taken in the frame's order:
    one table of many instruments' bars gives each instrument's indicators.

    A Dask DataFrame gives a lazy Dask DataFrame with the same values, run
    on Dask's scheduler and workers. Without ``by`` its column is one series
    across all partitions, in order.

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
    by_list = by_columns(by)
    if is_dask_frame(frame):
        from ._dask import dask_indicators

        return dask_indicators(frame, column, period, hp_period, by_list)
    if not is_pandas_frame(frame):
        raise TypeError(f"tavrel: indicators takes a pandas or Dask DataFrame, not "
                        f"{type(frame).__name__}; tavrel.filter takes a single series")
    check_columns(frame.columns, column, by_list)
    singles, _ = as_singles(frame[column])
    smoothed, swings = grouped_routines(frame, singles, by_list, period, hp_period)
    result = frame.copy()
    result["filter"] = smoothed
    result["oscillator"] = swings
    return result
