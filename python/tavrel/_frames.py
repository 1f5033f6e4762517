"""indicators: both routines over one column of a pandas or Dask frame, per
group with by; the arguments checked here, the computing in
_frame_routines (pandas) and _dask."""
from __future__ import annotations

from typing import Any, List, Protocol, Sequence, TypeVar, Union

from ._arguments import FIRST_WRITTEN, checked_nan_policy, checked_period
from ._batch import checked_threads
from ._columns import price_column
from ._frame_routines import check_columns, frame_dates, frame_indicators, index_names
from ._kinds import is_dask_frame, is_pandas_frame
from ._order import checked_order
from ._settling import settling_span
from ._types import NanPolicy, Order, Warmup

Columns = Union[str, Sequence[Any], None]


class FrameLike(Protocol):
    """What a pandas or a Dask DataFrame has and an array has not (without
    their stubs both are Any, which this takes too)."""

    @property
    def columns(self) -> Any: ...

    @property
    def index(self) -> Any: ...


# A pandas or Dask DataFrame in, the same kind out.
Frame = TypeVar("Frame", bound=FrameLike)


def by_names(by: Columns) -> List[Any]:
    if by is None:
        return []
    return list(by) if isinstance(by, (list, tuple)) else [by]


def checked_warmup(warmup: Any, period: int, hp_period: int) -> int:
    """The rows masked as NaN at the start of each series."""
    if warmup == "keep":
        return FIRST_WRITTEN
    if warmup == "nan":
        return int(settling_span(period, hp_period))
    raise ValueError(f"tavrel: warmup must be 'keep' or 'nan', not {warmup!r}")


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

    A Dask DataFrame gives a lazy Dask DataFrame with the same values, in
    the frame's partitions and divisions, each row in its place. With
    ``by`` only the keys, prices and dates are shuffled, once, so that each
    group lies in one partition; the values come back to their rows' own
    partitions without a second shuffle. ``partitioned=True`` says each
    group already lies in one partition: no shuffle, and the graph checks
    it (every partition's keys), so computing raises a ``ValueError``
    naming a group found in two partitions. When ``by`` names the index and
    its divisions are known (``set_index``) no shuffle is needed either,
    but ``set_index`` keeps no row order: each group is then taken in the
    order of its dates, and without dates it is an error unless
    ``order="file"``. ``keep_partitions`` is what every route does now and
    changes nothing. Without ``by`` the column is one series across all
    partitions, in order.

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
                                        mask_rows, partitioned, dates,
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
